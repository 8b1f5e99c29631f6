// main.cpp -- snufflewick-bot: plays stages of the real game headless and reports how each went.
//
//   snufflewick-bot --all                          every stage, Easy and Normal
//   snufflewick-bot --stage 7 --difficulty normal  one stage (--stage takes N or N-M; repeatable)
//   snufflewick-bot --all --markdown               the table for docs/campaign.md
//   snufflewick-bot --tutorial                     the two tutorial stages
//   snufflewick-bot --stage 7 --difficulty easy --replay 7.snreplay   and the replay of the stage played
//   snufflewick-bot --all --bonus-seconds --jobs 6 each stage's bonus seconds, proposed from eight runs
//   snufflewick-bot --stage 6-50 --reaction 300    with human hands: one line per stage played
//   snufflewick-bot --stage 6 --campaign --reaction 300 --difficulty normal
//                                                  a whole game from stage 6, as a person plays it
//   snufflewick-bot --level mine.level [--difficulty normal --replay mine.snreplay]
//                                                  a level file, as a game of its own (status 2: a file
//                                                  that does not read)
// Other options: --jobs N (games played at once, default 1), --trace (each change of the bot's mind on standard
// error), --skip-absent (a stage past the last one exits with 77, a skip for ctest), --frame-ms N (the fake clock's
// frame, default 16), --data DIR (the game's data folder; default the source tree's). Human hands: --reaction MS,
// --key-interval MS (default 120), --jitter MS (default 40), --seed N (default 1); any of them, or --campaign, plays
// with human hands, and the ants' pace is then learnt by watching them. Exit status 0 when every stage played was
// won, 1 when one was lost, 2 for a bad command line.
#include <getopt.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bot/bonus_seconds.h"
#include "bot/human_run.h"
#include "bot/level_proving.h"
#include "bot/parallel_runs.h"
#include "bot/report.h"
#include "rules/stages.h"

namespace {
constexpr int kDefaultFrameMs = 16;
constexpr int kSkipStatus = 77;
constexpr int kPlayLimitMs = 10 * 60 * 1000;  // a stage not won in ten minutes counts as lost

struct Options {
    std::vector<int> stages;
    std::vector<GameType> types = {GameEasy, GameNormal};
    bool tutorial = false;
    bool markdown = false;
    bool bonusSeconds = false;  // propose each stage's bonus seconds from many runs
    int jobs = 1;
    bool trace = false;       // every change of the bot's decision on standard error
    bool skipAbsent = false;  // a stage past the campaign's end is a skip (status 77), for the test command
    int frameMs = kDefaultFrameMs;
    std::string dataDir = SNUFFLEWICK_DATA_DIR;
    bool hands = false;     // play with a person's limits (human_hands.h)
    bool campaign = false;  // one whole game from the first stage given
    HandsSettings handSettings;
    std::string replayPath;  // one stage at one difficulty: its replay is written here
    std::string levelPath;   // a level file to play instead of the campaign's stages
};

int Usage(const char* problem) {
    std::fprintf(stderr,
                 "snufflewick-bot: %s\n"
                 "usage: snufflewick-bot (--all | --stage N[-M] ... | --tutorial) [--difficulty easy|normal|both]\n"
                 "                       [--markdown] [--bonus-seconds] [--jobs N] [--trace] [--frame-ms N] [--data DIR]\n"
                 "                       [--reaction MS] [--key-interval MS] [--jitter MS] [--seed N] [--campaign]\n"
                 "                       [--replay FILE]\n"
                 "       snufflewick-bot --level FILE [--difficulty easy|normal|both] [--replay FILE] [--frame-ms N]\n",
                 problem);
    return 2;
}

bool ParseNumber(const char* text, int& value, long least = 1) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < least || v > 100000) return false;
    value = static_cast<int>(v);
    return true;
}

// "N" or "N-M", each within the campaign.
bool ParseStages(const char* text, std::vector<int>& stages) {
    std::string s = text;
    size_t dash = s.find('-');
    int first = 0, last = 0;
    if (dash == std::string::npos) {
        if (!ParseNumber(s.c_str(), first)) return false;
        last = first;
    } else if (!ParseNumber(s.substr(0, dash).c_str(), first) || !ParseNumber(s.substr(dash + 1).c_str(), last)) {
        return false;
    }
    if (first > last) return false;
    for (int n = first; n <= last; ++n) stages.push_back(n);
    return true;
}

enum LongOnly { kReaction = 1000, kKeyInterval, kJitter, kSeed, kCampaign, kBonusSeconds, kSkipAbsent, kFrameMs, kReplay, kLevel };

const option kLongOptions[] = {
    {"all", no_argument, nullptr, 'a'},
    {"tutorial", no_argument, nullptr, 't'},
    {"bonus-seconds", no_argument, nullptr, kBonusSeconds},
    {"jobs", required_argument, nullptr, 'j'},
    {"trace", no_argument, nullptr, 'v'},
    {"skip-absent", no_argument, nullptr, kSkipAbsent},
    {"markdown", no_argument, nullptr, 'm'},
    {"stage", required_argument, nullptr, 's'},
    {"difficulty", required_argument, nullptr, 'd'},
    {"frame-ms", required_argument, nullptr, kFrameMs},
    {"data", required_argument, nullptr, 'D'},
    {"replay", required_argument, nullptr, kReplay},
    {"level", required_argument, nullptr, kLevel},
    {"reaction", required_argument, nullptr, kReaction},
    {"key-interval", required_argument, nullptr, kKeyInterval},
    {"jitter", required_argument, nullptr, kJitter},
    {"seed", required_argument, nullptr, kSeed},
    {"campaign", no_argument, nullptr, kCampaign},
    {nullptr, 0, nullptr, 0},
};

// The hand's times, in the order of their option codes from kReaction on.
struct HandTime {
    int HandsSettings::*field;
    const char* problem;
};
constexpr int kLongestHandMs = 2000;
const HandTime kHandTimes[] = {
    {&HandsSettings::reactionMs, "--reaction needs 0 to 2000 ms"},
    {&HandsSettings::keyIntervalMs, "--key-interval needs 0 to 2000 ms"},
    {&HandsSettings::jitterMs, "--jitter needs 0 to 2000 ms"},
};

// Returns 0 to go on, or the exit status of a bad command line.
int ParseOptions(int argc, char** argv, Options& o) {
    opterr = 0;  // our own messages, with the usage
    optind = 1;
    int seed = 1;
    for (int c; (c = getopt_long(argc, argv, ":", kLongOptions, nullptr)) != -1;) {
        const char* value = optarg;
        switch (c) {
        case 'a':
            for (int n = 1; n <= LastStage; ++n) o.stages.push_back(n);
            break;
        case 't': o.tutorial = true; break;
        case kBonusSeconds: o.bonusSeconds = true; break;
        case 'j':
            if (!ParseNumber(value, o.jobs) || o.jobs > 64) return Usage("--jobs needs 1 to 64");
            break;
        case 'v': o.trace = true; break;
        case kSkipAbsent: o.skipAbsent = true; break;
        case 'm': o.markdown = true; break;
        case 's':
            if (!ParseStages(value, o.stages))
                return Usage(("--stage needs a stage from 1 to " + std::to_string(LastStage) + " or a range").c_str());
            break;
        case 'd':
            if (!std::strcmp(value, "easy")) o.types = {GameEasy};
            else if (!std::strcmp(value, "normal")) o.types = {GameNormal};
            else if (!std::strcmp(value, "both")) o.types = {GameEasy, GameNormal};
            else return Usage("--difficulty needs easy, normal or both");
            break;
        case kFrameMs:
            if (!ParseNumber(value, o.frameMs) || o.frameMs > 150) return Usage("--frame-ms needs 1 to 150");
            break;
        case 'D': o.dataDir = value; break;
        case kReplay: o.replayPath = value; break;
        case kLevel: o.levelPath = value; break;
        case kReaction:
        case kKeyInterval:
        case kJitter: {
            const HandTime& t = kHandTimes[c - kReaction];
            if (!ParseNumber(value, o.handSettings.*t.field, 0) || o.handSettings.*t.field > kLongestHandMs)
                return Usage(t.problem);
            o.hands = true;
            break;
        }
        case kSeed:
            if (!ParseNumber(value, seed, 0)) return Usage("--seed needs 0 to 100000");
            o.handSettings.seed = static_cast<unsigned>(seed);
            o.hands = true;
            break;
        case kCampaign: o.campaign = o.hands = true; break;
        case ':':
            return Usage((std::string(argv[optind - 1]) + " needs a value").c_str());
        default:
            return Usage((std::string("unknown option ") + argv[optind - 1]).c_str());
        }
    }
    if (optind < argc) return Usage((std::string("unexpected ") + argv[optind]).c_str());
    if (o.handSettings.jitterMs > o.handSettings.keyIntervalMs)
        return Usage("--jitter must not be longer than --key-interval");
    if (o.hands && (o.tutorial || o.bonusSeconds || o.markdown))
        return Usage("human hands play stages or a campaign, not --tutorial, --bonus-seconds or --markdown");
    if (!o.levelPath.empty()) {
        if (!o.stages.empty() || o.tutorial || o.bonusSeconds || o.hands || o.markdown)
            return Usage("--level plays the level alone: no stages, tutorial, table or human hands");
        if (!o.replayPath.empty() && o.types.size() != 1) return Usage("--replay needs one --difficulty");
        return 0;
    }
    if (o.stages.empty() && !o.tutorial) return Usage("nothing to play");
    if (!o.replayPath.empty() &&
        (o.stages.size() != 1 || o.types.size() != 1 || o.tutorial || o.bonusSeconds || o.hands))
        return Usage("--replay needs one --stage N and one --difficulty");
    for (int n : o.stages) {
        if (n <= LastStage) continue;
        if (o.skipAbsent) return kSkipStatus;
        return Usage(("the campaign has stages 1 to " + std::to_string(LastStage)).c_str());
    }
    return 0;
}

const char* TypeName(GameType type) { return type == GameEasy ? "easy" : "normal"; }

// One line of key=value pairs per stage played by hand, for scripts.
void PrintHandRun(const HandRun& run, const Options& o) {
    const StageResult& r = run.result;
    std::printf("run stage=%d difficulty=%s reaction=%d frame=%d seed=%u won=%d lost=%d time=%.2f bonus=%d left=%d "
                "points=%d lives=%d score=%d\n",
                r.stage, TypeName(r.type), o.handSettings.reactionMs, o.frameMs, o.handSettings.seed, r.won ? 1 : 0,
                r.livesLost, r.playMs / 1000.0, run.bonusSeconds, r.bonusSecondsLeft, r.points, run.livesAfter,
                run.score);
}

// Plays with a fresh game of its own: a game is a value, so nothing one play
// leaves behind reaches the next.
std::vector<HandRun> PlayWithHands(const Options& o, int stage, GameType type) {
    HeadlessGame game;
    std::vector<HandRun> runs;
    if (o.campaign) runs = PlayCampaignByHand(game, stage, type, o.frameMs, kPlayLimitMs, o.handSettings, o.trace);
    else runs.push_back(PlayStageByHand(game, stage, type, o.frameMs, kPlayLimitMs, o.handSettings, o.trace));
    return runs;
}

// Each stage on its own, or one whole game per difficulty from the first stage given.
bool PlayByHand(const Options& o) {
    bool allWon = true;
    for (GameType type : o.types) {
        std::vector<int> starts = o.campaign ? std::vector<int>{o.stages.front()} : o.stages;
        for (int stage : starts) {
            std::vector<HandRun> runs = PlayWithHands(o, stage, type);
            allWon = allWon && !runs.empty();
            for (const HandRun& run : runs) {
                PrintHandRun(run, o);
                allWon = allWon && run.result.won;
            }
            std::fflush(stdout);
        }
    }
    return allWon;
}

// The level file played by the precise bot at each difficulty asked for.
int PlayLevelFile(const Options& o, const LevelFile& level) {
    bool allWon = true;
    for (GameType type : o.types) {
        LevelProving proving = ProveLevel(level, type, o.frameMs);
        const StageResult& r = proving.result;
        std::printf("%s %s: %s, %d lives lost, %.1f s, %d points", o.levelPath.c_str(), TypeName(type),
                    r.won ? "won" : "LOST", r.livesLost, r.playMs / 1000.0, r.points);
        if (r.won) std::printf("; bonus seconds %d suggested (now %d)", proving.suggestedBonusSeconds, level.bonusSeconds);
        std::printf("\n");
        allWon = allWon && r.won;
        std::string error;
        if (!o.replayPath.empty() && proving.haveReplay && !SaveReplayFile(o.replayPath, proving.replay, error)) {
            std::fprintf(stderr, "snufflewick-bot: %s\n", error.c_str());
            return 2;
        }
    }
    return allWon ? 0 : 1;
}

void PrintTutorial(const StageResult& r) {
    std::printf("tutorial %d: %s, %d lives lost, %.1f s, %d points\n", r.stage, r.won ? "won" : "LOST", r.livesLost,
                r.playMs / 1000.0, r.points);
}
}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (int status = ParseOptions(argc, argv, options)) {
        if (status == kSkipStatus) std::printf("stage not in the campaign: skipped\n");
        return status;
    }
    if (!options.replayPath.empty() && options.replayPath[0] != '/') {
        char here[4096];  // the replay goes where the command was given, not into the data folder
        if (getcwd(here, sizeof here)) options.replayPath = std::string(here) + "/" + options.replayPath;
    }
    LevelFile level;
    if (!options.levelPath.empty()) {
        std::string error;
        if (!LoadLevelFile(options.levelPath, &level, &error)) {
            std::fprintf(stderr, "snufflewick-bot: %s\n", error.c_str());
            return 2;
        }
    }
    if (chdir(options.dataDir.c_str()) != 0) {
        std::fprintf(stderr, "snufflewick-bot: cannot enter the data folder %s\n", options.dataDir.c_str());
        return 2;
    }
    if (!options.levelPath.empty()) return PlayLevelFile(options, level);
    if (options.hands) return PlayByHand(options) ? 0 : 1;
    bool allWon = true;
    if (options.tutorial) {
        std::vector<PlayRequest> tutorial = {{1, GameTutorial, options.frameMs}, {2, GameTutorial, options.frameMs}};
        for (const StageResult& r : PlayInParallel(tutorial, options.jobs, kPlayLimitMs, options.trace)) {
            PrintTutorial(r);
            allWon = allWon && r.won;
        }
    }
    if (options.bonusSeconds) {
        BonusProposal proposal = ProposeBonusSeconds(options.stages, options.jobs, kPlayLimitMs);
        std::fputs(proposal.table.c_str(), stdout);
        return proposal.allWon && allWon ? 0 : 1;
    }
    std::vector<PlayRequest> requests;
    for (int n : options.stages)
        for (GameType type : options.types) requests.push_back({n, type, options.frameMs, options.replayPath});
    std::vector<StageResult> results = PlayInParallel(requests, options.jobs, kPlayLimitMs, options.trace);
    for (const StageResult& r : results) allWon = allWon && r.won;
    if (!results.empty()) {
        std::vector<StageRow> rows = GroupByStage(results);
        std::fputs((options.markdown ? MarkdownTable(rows) : PlainTable(rows)).c_str(), stdout);
    }
    return allWon ? 0 : 1;
}
