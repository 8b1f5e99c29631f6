// startup.cpp -- start-up, the frame loop and shutdown, each step in its fixed order.
#include "app/startup.h"

#include <getopt.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <SDL.h>

#include "app/data_files.h"
#include "app/display_refresh.h"
#include "app/gamepad.h"
#include "app/main_loop.h"
#include "app/mode_switch.h"
#include "app/renderer_choice.h"
#include "app/screens/menu_mode.h"
#include "app/screens/mode.h"
#include "app/screens/splash_mode.h"
#include "app/window_identity.h"
#include "audio/sound_service.h"
#include "audio/sound_table.h"
#include "audio/sound_system.h"
#include "core/fatal_error.h"
#include "core/settings_backup.h"
#include "core/settings_file.h"
#include "online/score_client.h"
#include "online/score_server.h"
#include "playfield/playfield_graphics.h"
#include "playfield/level_file.h"
#include "screens/editor_mode.h"
#include "screens/local_score_table.h"
#include "rules/game_mode.h"
#include "rules/replay_file.h"
#include "rules/replay_rules.h"
#include "screens/replay_mode.h"
#include "screens/replay_shelf.h"

namespace {
constexpr const char* kSettingsFileName = "Grubbin.ini";
constexpr const char* kSettingsSection = "settings";
constexpr const char* kHighScoresSection = "high scores";
constexpr const char* kBackupSuffix = ".bak";  // the first backup's name; later ones are numbered
constexpr int kOutputChannels = 2;
constexpr int kChunkSize = 1024;

// The "settings" keys read at start, with the values a first run gets.
struct StartSettings {
    int fullscreen = 0;
    int sampleRate = 22050;
    int sampleBits = 16;
    int volume = 90;
    int disableSound = 0;
    int disableMusic = 0;
    int frameLimit = 0;  // frames per second; 0: as fast as the machine goes
};

StartSettings ReadStartSettings(const SettingsFile& settings) {
    StartSettings read;
    StartSettings defaults;
    settings.GetInt(kSettingsSection, "fullscreen", read.fullscreen, defaults.fullscreen);
    settings.GetInt(kSettingsSection, "aud_sampfreq", read.sampleRate, defaults.sampleRate);
    settings.GetInt(kSettingsSection, "aud_sampbits", read.sampleBits, defaults.sampleBits);
    settings.GetInt(kSettingsSection, "volume", read.volume, defaults.volume);
    settings.GetInt(kSettingsSection, "disable_sound", read.disableSound, defaults.disableSound);
    settings.GetInt(kSettingsSection, "disable_music", read.disableMusic, defaults.disableMusic);
    settings.GetInt(kSettingsSection, "frame_limit", read.frameLimit, defaults.frameLimit);
    return read;
}

// Effects switched off by the player ("disable_sound") come back switched off,
// with the music and the s and m keys working as ever; only audio that cannot
// open at all leaves the game on the silent service.
void ChooseSoundService(const StartSettings& start) {
    SoundSystem::OpenAll(start.sampleRate, start.sampleBits, kOutputChannels, kChunkSize, start.disableSound != 0,
                         start.disableMusic != 0);
    g_sound = SoundSystem::Best();
}

// A file that is not a settings file at all (another program's, a copy in
// another encoding, noise) is not the game's to throw away: it is copied aside
// (never over an earlier copy) before the game's own settings take its place,
// and the player is told once. None of what was read from it is written back,
// so the next start finds the game's own file. Returns false when it could not
// be kept, and then the file must not be written over.
bool KeepForeignSettingsFile(SettingsFile& settings) {
    const std::string& path = settings.FileName();
    if (!IsForeignSettingsFile(path, settings, {kSettingsSection, kHighScoresSection})) return true;
    std::string backup = BackUpFile(path);
    if (!backup.empty()) {
        std::printf("%s is not a settings file this game can read: it was copied to %s before being replaced\n",
                    path.c_str(), backup.c_str());
        std::fflush(stdout);
        settings.Clear();
        return true;
    }
    std::printf("%s is not a settings file this game can read, and it could not be copied to %s%s: it is left as it"
                " is and this run's settings are not saved\n",
                path.c_str(), path.c_str(), kBackupSuffix);
    std::fflush(stdout);
    return false;
}

// A file that cannot be written is found now, so that the player learns it
// before playing for a high score, not from the console at the end.
bool SettingsCanBeSaved(const SettingsFile& settings) {
    std::string problem = settings.SaveProblem();
    if (problem.empty()) return true;
    std::fprintf(stderr, "%s can't be written (%s): this run's settings and high scores won't be saved\n",
                 settings.FileName().c_str(), problem.c_str());
    return false;
}

// Another copy of the game started in the same folder may have saved its own
// scores since this one started: when the file's table is no longer the one
// this run read (the store still holds that one until the run writes its own),
// both tables go into the file. Settings: the last copy to end wins.
void TakeInScoresSavedMeanwhile(const SettingsFile& settings) {
    SettingsFile onDisk;
    if (!onDisk.Load(settings.FileName().c_str())) return;
    LocalScoreTable readAtStart, savedMeanwhile;
    readAtStart.Load(settings);
    savedMeanwhile.Load(onDisk);
    if (!(savedMeanwhile == readAtStart)) GetLocalScores().Merge(savedMeanwhile);
}

// The table, and the volume after it (so that the first file written has
// "high scores" before "settings" and "volume" first there).
void StoreScoresAndVolume(SettingsFile& settings, int volume) {
    TakeInScoresSavedMeanwhile(settings);
    GetLocalScores().Save(settings);
    settings.SetInt(kSettingsSection, "volume", volume);
}

// Everything a run writes into the store at its end, the table first.
void StoreRunSettings(SettingsFile& settings, const StartSettings& start, int volume) {
    StoreScoresAndVolume(settings, volume);
    bool soundMuted = false, musicMuted = false;
    bool silent = g_sound == GetSilentSoundService();
    g_sound->Close(soundMuted, musicMuted);
    if (silent) {
        // No audio this run, so nothing could be muted or unmuted: the player's
        // choice stays as it was for a machine where audio opens.
        soundMuted = start.disableSound != 0;
        musicMuted = start.disableMusic != 0;
    }
    settings.SetInt(kSettingsSection, "disable_sound", soundMuted ? 1 : 0);
    settings.SetInt(kSettingsSection, "disable_music", musicMuted ? 1 : 0);
    settings.SetInt(kSettingsSection, "frame_limit", start.frameLimit);
    settings.SetString(kSettingsSection, kScoreServerKey, ScoreServer());
}

bool SaveRunSettings(SettingsFile& settings) {
    if (settings.Save()) return true;
    // The old file, if any, is left as it was; what this save held is lost.
    fprintf(stderr, "Couldn't save the settings to '%s': %s\n", settings.FileName().c_str(),
            settings.SaveError().c_str());
    return false;
}

void Shutdown(SettingsFile& settings, const StartSettings& start, int volume, bool mayWrite) {
    GetGamepad().Close();
    FreePlayfieldGraphics();
    // Closes the sound service while SDL still runs: its audio must not
    // outlive SDL_Quit.
    StoreRunSettings(settings, start, volume);
    // A foreign file that could not be kept stays as it is (said at start).
    if (mayWrite) SaveRunSettings(settings);
    SDL_Quit();
}

// What a fatal end in the middle of a run still saves: the run's settings and
// its high scores, so that a new high score is never lost to a broken file.
struct RunInProgress {
    SettingsFile* settings = nullptr;
    const StartSettings* start = nullptr;
    const FrameLoop* loop = nullptr;
    bool mayWrite = false;
};
RunInProgress g_run;

// Start-up ends once the splash has loaded everything: a fatal end before that
// (a broken picture of the splash, its font) has nothing of the run to keep.
void SaveBeforeFatalEnd() {
    if (!g_run.settings || !g_run.mayWrite || !GetSplashMode()->Loaded()) return;
    StoreRunSettings(*g_run.settings, *g_run.start, g_run.loop->volume);
    SaveRunSettings(*g_run.settings);
}

// The save right after a name is entered: the table and the volume now, the
// sound flags (known once audio closes) at the end as ever.
bool SaveScoresDuringRun(std::string& why) {
    if (!g_run.settings) return true;
    if (!g_run.mayWrite) {
        why = g_run.settings->FileName() + " is another program's file, and it could not be copied aside";
        return false;
    }
    StoreScoresAndVolume(*g_run.settings, g_run.loop->volume);
    if (SaveRunSettings(*g_run.settings)) return true;
    why = g_run.settings->SaveError();
    return false;
}

// Temporaries a copy of the game left when it was killed in the middle of a save.
void RemoveLeftoverTemporaries(const SettingsFile& settings) {
    int removed = settings.RemoveStaleTemporaries();
    if (removed > 0) {
        std::printf("Removed %d temporary file%s left beside %s by an earlier run\n", removed, removed == 1 ? "" : "s",
                    settings.FileName().c_str());
        std::fflush(stdout);
    }
}
}  // namespace

namespace {
// What the command line asks for.
struct CommandLine {
    Replay replay;
    bool haveReplay = false;
    bool refreshRate = false;
    bool edit = false;
    std::string editFile;
    std::string levelFile;  // --level FILE: played at once
};

// The options: --replay FILE watches that replay at once (a double-click on a
// .snreplay file); --refresh-rate only prints the frame limit a first settings
// file should have (the launchers ask it once); --edit [FILE] opens the level
// editor (on FILE) once the game has loaded; --level FILE plays a level file
// at once. Other words are ignored, as they always were. Returns false, with
// the reason on standard error, for a replay or a level file that cannot be read.
bool ReadCommandLine(int argc, char** argv, CommandLine& line) {
    static const option kOptions[] = {{"replay", required_argument, nullptr, 'r'},
                                      {"refresh-rate", no_argument, nullptr, 'f'},
                                      {"edit", optional_argument, nullptr, 'e'},
                                      {"level", required_argument, nullptr, 'l'},
                                      {nullptr, 0, nullptr, 0}};
    opterr = 0;
    optind = 1;
    int c;
    while ((c = getopt_long(argc, argv, "", kOptions, nullptr)) != -1) {
        if (c == 'f') line.refreshRate = true;
        if (c == 'e') {
            line.edit = true;
            if (optarg) line.editFile = optarg;
            else if (optind < argc && argv[optind][0] != '-') line.editFile = argv[optind++];  // "--edit FILE"
        }
        if (c == 'l') {
            LevelFile level;
            std::string error;
            if (!LoadLevelFile(optarg, &level, &error)) {
                std::fprintf(stderr, "snufflewick: %s\n", error.c_str());
                return false;
            }
            line.levelFile = optarg;
        }
        if (c != 'r') continue;
        ReplayReadResult read = LoadReplayFile(optarg, line.replay);
        const char* otherRules = read.ok() ? OtherRulesReason(line.replay.start) : "";
        if (!read.ok() || *otherRules) {
            std::fprintf(stderr, "snufflewick: %s\n", read.ok() ? (std::string(optarg) + ": " + otherRules).c_str()
                                                                : read.message.c_str());
            return false;
        }
        line.haveReplay = true;
    }
    return true;
}
}  // namespace

int RunGame(int argc, char** argv) {
    CommandLine line;
    if (argc > 0 && !ReadCommandLine(argc, argv, line)) return 1;
    if (line.refreshRate) return PrintFirstFrameLimit();
    SettingsFile settings;
    settings.Load(kSettingsFileName);  // a missing file leaves defaults; the name is kept for the save
    RemoveLeftoverTemporaries(settings);
    bool mayWrite = KeepForeignSettingsFile(settings);
    if (!mayWrite || !SettingsCanBeSaved(settings)) GetSplashMode()->WarnUnsaved();
    GetLocalScores().Load(settings);
    UseReplayFolder(mayWrite);  // replays/ lies beside the settings file
    PruneEntryReplays(GetLocalScores());
    StartSettings start = ReadStartSettings(settings);
    CheckDataFiles();  // a missing file is reported now, not in the middle of a game
    g_fullscreen = start.fullscreen != 0;
    std::string scoreServer;
    settings.GetString(kSettingsSection, kScoreServerKey, scoreServer, kDefaultScoreServer);
    SetScoreServer(scoreServer);  // an empty value means: no online scores
    std::string caFile;
    settings.GetString(kSettingsSection, kScoreCaFileKey, caFile, "");
    SetScoreCaFile(caFile);
    StartScoreClients();          // before any worker thread asks a service

    PrepareWindowClass();
    EndOnStopSignals();
    ChooseRenderer();  // before SDL reads its hints
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE);
    SetupVideo(kScreenWidth, kScreenHeight, kScreenDepth);
    ChooseSoundService(start);
    g_sound->SetVolume(start.volume);
    PlayMusicPiece(Sound::Title, true);
    g_titleMusicOn = true;
    if (line.haveReplay && GetReplayMode()->Start(line.replay, GetMenuMode())) {
        GetSplashMode()->LeadTo(GetReplayMode());
    } else if (!line.levelFile.empty()) {
        GetEditorMode()->PlayAtOnce(g_screen, line.levelFile);
        GetSplashMode()->LeadTo(GetEditorMode());
    } else if (line.edit) {
        GetEditorMode()->Open(g_screen, line.editFile);
        GetSplashMode()->LeadTo(GetEditorMode());
    }

    // The first mode is drawn once here and entered by SetMode after its first Update.
    g_mode = FirstMode(g_screen);
    g_mode->Redraw(g_screen);

    FrameLoop loop;
    loop.settings = &settings;
    loop.volume = start.volume;
    loop.limiter.SetLimit(start.frameLimit);
    GetGamepad().Configure(settings);
    g_run = RunInProgress{&settings, &start, &loop, mayWrite};
    SetFatalErrorHook(SaveBeforeFatalEnd);
    SetLocalScoresSaver(SaveScoresDuringRun);
    loop.Run();
    GetGameMode()->KeepUnfinishedGame();
    SetLocalScoresSaver(nullptr);
    SetFatalErrorHook(nullptr);
    g_run = RunInProgress{};

    Shutdown(settings, start, loop.volume, mayWrite);
    return 0;
}
