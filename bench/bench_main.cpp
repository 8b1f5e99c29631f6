// bench_main.cpp -- the benchmark's entry: runs every measurement and prints the one table.
//
//   <build>/bench/snufflewick_bench                 everything (about two minutes)
//   <build>/bench/snufflewick_bench --no-callgrind  without the instruction counts
//   <build>/bench/snufflewick_bench --frame-hashes  a hash of the display and the pixels updated
//                                                   after every frame (for checking that a change
//                                                   to the drawing shows the same pictures)
//
// It sets the dummy SDL drivers itself and runs in the game's data folder. The
// other arguments are the child processes it starts for itself.
#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/busy_stage.h"
#include "bench/cpu_share.h"
#include "bench/draw_probe.h"
#include "bench/frame_passes.h"
#include "bench/instruction_counts.h"
#include "bench/process_probes.h"
#include "rules/stages.h"

namespace {
// Reads one mode from the command line, enters the data folder and either does a child process's
// job or produces the whole report. For the report, RunBenchmark counts instructions under
// callgrind, records a play pass, replays its frames as the limit, plays the stage twice more in
// different probe modes, and measures start-up and memory in fresh processes. The frame passes
// give nanoseconds per frame, which become lists of microseconds and then medians and 95th
// percentiles. Order matters: the headless set-up comes before the frame passes, and the recording
// before the limit.
constexpr int kStartupRepeats = 5;
constexpr double kFullScreenPixels = 800.0 * 600.0;

// Targets of this machine's kind on the dummy drivers. Each was seen to fail
// once in a build made worse on purpose (docs/performance.md says how).
constexpr double kMaxLimitRatio = 2.0;     // changing play frame / limit, medians, window present in both
constexpr double kMinNaiveRatio = 50.0;    // naive / play frame, instructions
constexpr double kMaxChangingP95Us = 900.0;  // p95 of the changing play frames, window present in
constexpr double kMaxDirtyShare = 0.10;    // mean updated pixels per play frame, share of the screen
constexpr double kMaxPeakMb = 80.0;        // the whole fifty-stage game (measured 67 MB)

// Takes a copy, so sorting leaves the caller's frame order alone. The rank is rounded to the
// nearest element without interpolation: for 100 values p95 is 0.95 * 99 + 0.5 = 94.55, so index
// 94, and the median of 4 values is index 2, the upper of the middle pair. An empty list gives 0,
// which a verdict with an upper bound must not mistake for a good result.
double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t i = static_cast<size_t>(p * (values.size() - 1) + 0.5);
    return values[std::min(i, values.size() - 1)];
}

double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0 : sum / values.size();
}

std::vector<double> Micros(const std::vector<int64_t>& ns) {
    std::vector<double> us;
    for (int64_t n : ns) us.push_back(n / 1000.0);
    return us;
}

// Takes the first processor's line; the + 2 skips the colon and the blank after it. A file that
// cannot be opened ends the loop at once and gives the fallback, as does a listing without such a
// line.
std::string CpuModel() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 10, "model name") == 0) return line.substr(line.find(':') + 2);
    }
    return "unknown CPU";
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

struct PlayFigures {
    // Microseconds, except area (pixels) and blits (a count). total, noPresent and area come from
    // the clean run, the other four from the timed run, so equal indexes do not mean the same run.
    std::vector<double> total, update, draw, present, noPresent, area, blits;
    std::vector<double> changing, window;  // frames that changed, window present included; that present
};

// Two runs are needed because timing every blit slows the frame being measured: whole-frame
// figures are read from clean, the split into parts from timed.
PlayFigures SplitPlay(const std::vector<FrameCost>& clean, const std::vector<FrameCost>& timed) {
    PlayFigures f;
    for (const FrameCost& c : clean) {
        // A frame of 500,000 ns with 300,000 in the window present and 50,000 in its own update
        // gives a total of 200 us, and 150 us without the present.
        f.total.push_back((c.totalNs - c.windowNs) / 1000.0);
        f.noPresent.push_back((c.totalNs - c.windowNs - c.presentNs) / 1000.0);
        f.area.push_back(static_cast<double>(c.area));
        // Frames that updated no pixels are left out, so these two lists can be shorter than the
        // others. The limit's frames are filtered in the same way, by the width of their recorded
        // present.
        if (c.area > 0) {
            f.changing.push_back(c.totalNs / 1000.0);
            f.window.push_back(c.windowNs / 1000.0);
        }
    }
    // Timing each blit costs clock reads: about one inside each blit's own
    // time and two in the frame's, taken off again here.
    double read = ClockReadNs();
    for (const FrameCost& c : timed) {
        // With 100 blits and 20 ns a read, 50,000 ns of blits become 48,000 and a frame of 200,000
        // becomes 196,000. Given a present of 10,000, the update is what remains: 138,000 ns, or
        // 138 us.
        double draw = c.blitNs - c.blits * read;
        double total = c.totalNs - 2.0 * c.blits * read;
        f.draw.push_back(draw / 1000.0);
        f.present.push_back(c.presentNs / 1000.0);
        f.update.push_back((total - draw - c.presentNs) / 1000.0);
        f.blits.push_back(c.blits);
    }
    return f;
}

// The widths must match the heading and the rule that RunBenchmark prints; each run of dashes
// there is two longer than its field, for the blanks on both sides (44 and 46).
void Row(const char* what, double median, double p95, const std::string& instructions) {
    std::printf("| %-44s | %10.1f | %10.1f | %16s |\n", what, median, p95, instructions.c_str());
}

// Shares a pass's total out over its frames. The dash stands for no figure: the counts are not ok,
// the pass is not in the map, or there are no frames to divide by.
std::string PerFrame(const PassCounts& counts, const std::map<std::string, uint64_t>& m, const char* pass,
                     int frames) {
    auto it = m.find(pass);
    if (!counts.ok || it == m.end() || frames == 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(it->second) / frames);
    return text;
}

// A missing pass counts as 0, so the sums built on it can be worked out even without counts; the
// callers test counts.ok before they show them.
double Count(const std::map<std::string, uint64_t>& m, const char* pass) {
    auto it = m.find(pass);
    return it == m.end() ? 0 : static_cast<double>(it->second);
}

int RunBenchmark(bool withCallgrind) {
    std::printf("Snufflewick benchmark: stage %d of a Normal game, %d frames of %d ms after %d to settle\n",
                kBusyStage, kMeasuredFrames, kFrameMs, kWarmUpFrames);
    std::printf("machine: %ld CPUs, %s; SDL %d.%d.%d on the dummy video and audio drivers\n",
                sysconf(_SC_NPROCESSORS_ONLN), CpuModel().c_str(), SDL_Linked_Version()->major,
                SDL_Linked_Version()->minor, SDL_Linked_Version()->patch);
    // A piped stdout is held in a buffer, so without this the heading would not show until much
    // later. Progress goes to stderr, which keeps the report on stdout unmixed.
    std::fflush(stdout);

    PassCounts counts;
    if (withCallgrind) {
        std::fprintf(stderr, "bench: counting instructions under callgrind (three runs at once)...\n");
        counts = CountInstructions();
        // Not fatal: the report goes on with dashes in the instruction column and without the
        // naive ratio.
        if (!counts.ok) std::fprintf(stderr, "bench: no instruction counts: %s\n", counts.problem.c_str());
    }

    std::fprintf(stderr, "bench: timing frames...\n");
    SetUpHeadlessGame();
    std::vector<RecordedFrame> recording;
    // Played for the recording alone; the costs it returns are dropped, and the play figures come
    // from the two later passes.
    PlayPass(ProbeMode::Record, &recording);
    std::vector<int64_t> limitWindowNs;
    std::vector<double> limitWithWindowUs = Micros(LimitPass(recording, &limitWindowNs));
    std::vector<double> limitUs, limitBlits, limitChanging;
    // Index i is the same recorded frame in all three lists. The window present comes off limitUs,
    // as SplitPlay takes it off total, but stays in limitChanging, as it does in changing, so that
    // like is compared with like.
    for (size_t i = 0; i < recording.size(); ++i) {
        limitUs.push_back(limitWithWindowUs[i] - limitWindowNs[i] / 1000.0);
        limitBlits.push_back(LimitBlitCount(recording[i]));
        if (recording[i].present.w > 0) limitChanging.push_back(limitWithWindowUs[i]);
    }
    std::vector<FrameCost> clean = PlayPass(ProbeMode::Present, nullptr);
    // Asked for straight after the clean pass, before the next pass plays the stage again.
    PlayStory story = LastPlayStory();
    std::vector<FrameCost> timed = PlayPass(ProbeMode::Time, nullptr);
    std::vector<double> naiveUs = Micros(NaivePass());
    std::vector<double> redrawUs = Micros(FullRedraws());
    std::vector<double> sceneUs = Micros(SceneChanges());
    PlayFigures play = SplitPlay(clean, timed);

    std::fprintf(stderr, "bench: start-up and a whole game in fresh processes...\n");
    StartupTimes silent = MeasureStartup(false, kStartupRepeats);
    StartupTimes mixer = MeasureStartup(true, kStartupRepeats);
    PeakMemory peak = MeasureWholeGame();

    int n = kMeasuredFrames;
    int naiveN = static_cast<int>(naiveUs.size());
    std::printf("the measured frames: %d walking ants at the start, %d at the end; %d creatures eaten, %d ants "
                "hatched;\nthe tongue moved in %d frames, the ants in %d; score texts in flight in %d, an icon "
                "blinking in %d\n",
                story.antsAtStart, story.antsAtEnd, story.eaten, story.hatched, story.tongueSteps, story.antSteps,
                story.textFrames, story.blinkFrames);
    std::printf("\n| %-44s | %10s | %10s | %16s |\n", "measurement", "median us", "p95 us", "instructions");
    std::printf("|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(12, '-').c_str(),
                std::string(12, '-').c_str(), std::string(18, '-').c_str());
    double playIr = Count(counts.frames, "play") / n;
    double blitIr = Count(counts.blits, "play") / n;
    double presentIr = Count(counts.presents, "play") / n;
    // The update has no count of its own; it is what the blits and the present leave of the whole
    // frame. 1,000,000 less 600,000 less 100,000 gives 300,000.
    std::string updateIr = counts.ok ? std::to_string(static_cast<long long>(playIr - blitIr - presentIr)) : "-";
    std::string noPresentIr = counts.ok ? std::to_string(static_cast<long long>(playIr - presentIr)) : "-";
    Row("play frame: game update", Percentile(play.update, 0.5), Percentile(play.update, 0.95), updateIr);
    Row("play frame: drawing (the blits)", Percentile(play.draw, 0.5), Percentile(play.draw, 0.95),
        PerFrame(counts, counts.blits, "play", n));
    Row("play frame: the one SDL_UpdateRect", Percentile(play.present, 0.5), Percentile(play.present, 0.95),
        PerFrame(counts, counts.presents, "play", n));
    Row("play frame: update + drawing, no present", Percentile(play.noPresent, 0.5),
        Percentile(play.noPresent, 0.95), noPresentIr);
    Row("play frame: whole", Percentile(play.total, 0.5), Percentile(play.total, 0.95),
        PerFrame(counts, counts.frames, "play", n));
    Row("limit: the same cells' blits + their update", Percentile(limitUs, 0.5), Percentile(limitUs, 0.95),
        PerFrame(counts, counts.frames, "limit", n));
    Row("changing play frame, window present in", Percentile(play.changing, 0.5), Percentile(play.changing, 0.95),
        "-");
    Row("changing limit frame, window present in", Percentile(limitChanging, 0.5),
        Percentile(limitChanging, 0.95), "-");
    Row("the window present alone", Percentile(play.window, 0.5), Percentile(play.window, 0.95), "-");
    // The naive pass's count holds the same game frames as the play pass's.
    std::string naiveText = "-";
    // Taking the play pass off leaves the redraws and full updates alone, shared over the naive
    // timings and not over n: 90 million less 10 million over 20 timings is 4 million each.
    if (counts.ok && naiveN > 0)
        naiveText = std::to_string(
            static_cast<long long>((Count(counts.frames, "naive") - Count(counts.frames, "play")) / naiveN));
    Row("naive: RedrawPlayfield + full-screen update", Percentile(naiveUs, 0.5), Percentile(naiveUs, 0.95),
        naiveText);
    Row("full redraw (RedrawPlayfield)", Percentile(redrawUs, 0.5), Percentile(redrawUs, 0.95),
        PerFrame(counts, counts.frames, "redraw", static_cast<int>(redrawUs.size())));
    Row("scene change (SetUpSceneGraphics)", Percentile(sceneUs, 0.5), Percentile(sceneUs, 0.95),
        PerFrame(counts, counts.frames, "scene", static_cast<int>(sceneUs.size())));
    std::printf("\nper play frame: dirty region %.0f px median, %.0f px p95, %.0f px mean (%.1f%% of the screen); "
                "%.0f blits median; the limit repeats %.0f cell blits median\n",
                Percentile(play.area, 0.5), Percentile(play.area, 0.95), Mean(play.area),
                100.0 * Mean(play.area) / kFullScreenPixels, Percentile(play.blits, 0.5),
                Percentile(limitBlits, 0.5));
    std::printf("%zu of the %d frames changed the screen; after each the benchmark presents the window once\n"
                "(SDL_RenderClear, SDL_RenderCopy, SDL_RenderPresent), as the compatibility layer does to show it.\n"
                "instructions are means per frame over the same frames, from callgrind, without the compatibility\n"
                "layer's own window presents (SDL_RenderPresent, paced by real time); times from the wall clock\n"
                "(update and drawing from a run that times every blit, less %.0f ns per clock read; the other rows\n"
                "from runs that time only the frame and its present)\n", play.changing.size(), n, ClockReadNs());

    // The 5 is plain text in this heading, so a change to kStartupRepeats has to be made here too.
    std::printf("\n| %-44s | %10s | %10s |\n", "start-up (median of 5 fresh processes)", "splash ms", "prompt ms");
    std::printf("|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(12, '-').c_str(),
                std::string(12, '-').c_str());
    std::printf("| %-44s | %10.1f | %10.1f |\n", "silent sound service", silent.splashMs, silent.promptMs);
    std::printf("| %-44s | %10.1f | %10.1f |\n", "mixer sound service", mixer.splashMs, mixer.promptMs);
    std::printf("\npeak resident memory of a whole game (mixer): %.1f MB after stages 1 to 5, %.1f MB after all %d\n",
                peak.firstSectionKb / 1024.0, peak.wholeGameKb / 1024.0, LastStage);

    double naiveIr = naiveN ? (Count(counts.frames, "naive") - Count(counts.frames, "play")) / naiveN : 0;
    std::printf("\ntargets:\n");
    // With no changing limit frames the divisor is 0, which in floating point gives infinity or
    // NaN and does not stop the program; the emptiness test in the verdict then reports MISSED.
    double toLimit = Percentile(play.changing, 0.5) / Percentile(limitChanging, 0.5);
    std::printf("  changing frame / limit   %6.2f x  (at most %.0f x)    %s\n", toLimit, kMaxLimitRatio,
                Verdict(!limitChanging.empty() && toLimit <= kMaxLimitRatio));
    double changingP95 = Percentile(play.changing, 0.95);
    // Without the emptiness test, a run in which no frame changed would have a p95 of 0 and count
    // as met.
    std::printf("  changing frame p95     %8.1f us (at most %.0f us) %s\n", changingP95, kMaxChangingP95Us,
                Verdict(!play.changing.empty() && changingP95 <= kMaxChangingP95Us));
    double dirtyShare = Mean(play.area) / kFullScreenPixels;
    std::printf("  updated pixels a frame   %6.1f %% of the screen (at most %.0f %%)  %s\n", 100.0 * dirtyShare,
                100.0 * kMaxDirtyShare, Verdict(dirtyShare <= kMaxDirtyShare));
    // This target compares instructions, not times, so it is judged only when counting worked:
    // 4,000,000 against 50,000 is 80 x, above the minimum of 50.
    if (counts.ok) {
        double fromNaive = naiveIr / playIr;
        std::printf("  naive / play frame       %6.1f x  (at least %.0f x)  %s\n", fromNaive, kMinNaiveRatio,
                    Verdict(fromNaive >= kMinNaiveRatio));
    } else {
        std::printf("  naive against the play frame: no instruction counts\n");
    }
    // A peak of 0 counts as MISSED although it lies below the limit. The figure is in KB, so
    // 68,608 is shown as 67.0 MB.
    std::printf("  peak memory, whole game  %6.1f MB (at most %.0f MB)   %s\n", peak.wholeGameKb / 1024.0, kMaxPeakMb,
                Verdict(peak.wholeGameKb > 0 && peak.wholeGameKb / 1024.0 <= kMaxPeakMb));
    std::printf("(start-up, key to pixels, processor share and memory in a window: bench/window_bench.py,\n"
                " bench/cpu_share.py)\n");
    // Missed targets do not change the exit status; a script has to read the verdicts in the text.
    return 0;
}
}  // namespace

namespace {
// What the command line asks for: the whole table (with or without the
// instruction counts), the frame hashes, or one of the child processes the
// benchmark and its scripts start (their own words follow as operands).
enum class Run { Table, TableWithoutCounts, FrameHashes, StartupChild, WholeGameChild, CallgrindChild, CpuChild,
                 LagChild, Help };

// With no flag pointer, getopt_long returns the letter in the last column, which ParseCommandLine
// switches on. The letters are not short options, as the option string there is empty. The row of
// zeros ends the table and must stay last.
constexpr option kOptions[] = {
    {"no-callgrind", no_argument, nullptr, 'n'},
    {"frame-hashes", no_argument, nullptr, 'f'},
    {"help", no_argument, nullptr, 'h'},
    {"startup-child", no_argument, nullptr, 's'},
    {"whole-game-child", no_argument, nullptr, 'w'},
    {"callgrind-child", no_argument, nullptr, 'c'},
    {"cpu-child", no_argument, nullptr, 'u'},
    {"lag-child", no_argument, nullptr, 'l'},
    {nullptr, 0, nullptr, 0},
};

// Goes to stdout when asked for with --help and to stderr after a mistake. The child options are
// not listed.
void Usage(std::FILE* to, const char* program) {
    std::fprintf(to,
                 "usage: %s [--no-callgrind | --frame-hashes | --help]\n"
                 "  (no option)     every measurement and the one table, instruction counts included\n"
                 "  --no-callgrind  the same without the instruction counts\n"
                 "  --frame-hashes  a hash of the display and the pixels updated after every frame\n",
                 program);
}

// One mode at most; false (after a message) for anything else.
bool ParseCommandLine(int argc, char** argv, Run& run) {
    run = Run::Table;
    int chosen = 0;
    int c;
    // Silences getopt's own message, since the default case prints one. By then optind has moved
    // past the unknown long option, hence the - 1 there.
    opterr = 0;
    while ((c = getopt_long(argc, argv, "", kOptions, nullptr)) != -1) {
        switch (c) {
            case 'n': run = Run::TableWithoutCounts; break;
            case 'f': run = Run::FrameHashes; break;
            case 'h': run = Run::Help; break;
            case 's': run = Run::StartupChild; break;
            case 'w': run = Run::WholeGameChild; break;
            case 'c': run = Run::CallgrindChild; break;
            case 'u': run = Run::CpuChild; break;
            case 'l': run = Run::LagChild; break;
            default:
                std::fprintf(stderr, "%s: unknown option %s\n", argv[0], argv[optind - 1]);
                return false;
        }
        // Repeats count as well, so --help --help is refused like two different options.
        ++chosen;
    }
    // Once the loop ends, optind is the index of the first operand. The whole-game and callgrind
    // children take none, so a stray word after them is an error, as it is after --help.
    bool takesOperands = run == Run::StartupChild || run == Run::CpuChild || run == Run::LagChild;
    if (chosen > 1 || (!takesOperands && optind < argc)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], chosen > 1 ? "one option at a time" : "no operands wanted");
        return false;
    }
    return true;
}

// A child's operands as it reads them: argv[2] onwards, after its option.
std::vector<char*> ChildArgs(char** argv, int argc, const char* option) {
    // The operands a and b after --cpu-child give the program, the option, a, b and a closing
    // null: five entries, laid out like a real argv. The strings still belong to argv; only the
    // array is new.
    std::vector<char*> args = {argv[0], const_cast<char*>(option)};
    for (int i = optind; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    return args;
}

// The + 1 allows for the closing null. With mixer as the one operand, args has 4 entries: index 2
// passes as 4 > 3, but index 3 fails as 4 > 3 + 1 does not hold, so strcmp is not given the null.
bool Operand(const std::vector<char*>& args, size_t i, const char* word) {
    return args.size() > i + 1 && std::strcmp(args[i], word) == 0;
}
}  // namespace

int main(int argc, char** argv) {
    Run run;
    if (!ParseCommandLine(argc, argv, run)) {
        Usage(stderr, argv[0]);
        return 2;
    }
    if (run == Run::Help) {
        Usage(stdout, argv[0]);
        return 0;
    }
    // The sound files are named relative to the working directory, so this has to come before any
    // run. Usage errors and --help are dealt with earlier and work without the folder.
    if (chdir(SNUFFLEWICK_DATA_DIR) != 0) {
        std::perror("bench: cannot enter the data folder " SNUFFLEWICK_DATA_DIR);
        return 2;
    }
    std::vector<char*> child;
    switch (run) {
        case Run::StartupChild:
            child = ChildArgs(argv, argc, "--startup-child");
            return RunStartupChild(Operand(child, 2, "mixer"), Operand(child, 3, "window"));
        case Run::WholeGameChild: return RunWholeGameChild();
        case Run::CallgrindChild: return RunCallgrindChild();
        case Run::FrameHashes: return RunFrameHashesChild();
        case Run::CpuChild:
            child = ChildArgs(argv, argc, "--cpu-child");
            // The - 1 keeps the closing null out of the count, as argc does for argv.
            return RunCpuShareChild(static_cast<int>(child.size()) - 1, child.data());
        case Run::LagChild:
            child = ChildArgs(argv, argc, "--lag-child");
            return RunLagChild(static_cast<int>(child.size()) - 1, child.data());
        case Run::TableWithoutCounts: return RunBenchmark(false);
        // Of the remaining modes only Table gets here, since Help has already returned.
        default: return RunBenchmark(true);
    }
}
