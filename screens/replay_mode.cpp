// replay_mode.cpp -- the steps of a replay fed to the rules frame by frame, and the keys of watching.
#include "screens/replay_mode.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/screens/menu_mode.h"
#include "audio/sound_service.h"
#include "audio/sound_table.h"
#include "core/extra_texts.h"
#include "playfield/frame_painter.h"
#include "playfield/map_renderer.h"
#include "rules/flying_texts.h"
#include "rules/game_mode.h"
#include "rules/play_frame.h"
#include "rules/play_input.h"
#include "rules/replay_check.h"
#include "rules/replay_rules.h"
#include "screens/end_game_mode.h"

namespace {
constexpr int kSoundFadeMs = 1000;
constexpr int kLabelY = 22;
constexpr int kHintY = 42;
// A slow frame at 8x plays no more than this many steps before it is drawn.
constexpr int kMostStepsPerFrame = 4000;

int SpeedOfKey(SDLKey key) {
    switch (key) {
        case SDLK_1: case SDLK_KP1: return 1;
        case SDLK_2: case SDLK_KP2: return 2;
        case SDLK_4: case SDLK_KP4: return 4;
        case SDLK_8: case SDLK_KP8: return 8;
        default: return 0;
    }
}
}  // namespace

ReplayMode* GetReplayMode() {
    static ReplayMode mode;
    return &mode;
}

bool ReplayMode::Start(const Replay& replay, Mode* back, bool demo) {
    if (*OtherRulesReason(replay.start)) return false;
    replay_ = replay;
    back_ = back;
    demo_ = demo;
    next_ = 0;
    budget_ = 0;
    speed_ = 1;
    paused_ = ended_ = false;
    shownMs_ = 0;
    StartReplayedGame(session_, replay_.start);
    return true;
}

void ReplayMode::Enter() {}

void ReplayMode::Leave() {
    // The play screen is gone: the labels are forgotten, not erased, so that
    // the play mode's next full redraw does not show them.
    for (TextLabel* label : {&label_, &hint_}) {
        label->ResetPosition();
        if (screen_) label->SetText(screen_, 0, 0, "");
    }
    DiscardFrameRecords(session_);
    ShowSession(&GetGameMode()->Session());  // the play screen shows the game again
    g_sound->FadeOutAllSounds(kSoundFadeMs);
    // The menu starts its own music again; the other screens watching starts
    // from play none, so the title music comes back as it was before.
    if (back_ != GetMenuMode() && back_ != GetEndGameMode() && g_titleMusicOn)
        PlayMusicPiece(Sound::Title, true);
}

void ReplayMode::PlaySteps(int ms) {
    budget_ += ms;
    for (int n = 0; n < kMostStepsPerFrame && next_ < replay_.steps.size(); ++n) {
        ReplayStep step = replay_.steps[next_];
        if (!step.IsInput()) {
            if (budget_ < step.FrameMs()) return;
            budget_ -= step.FrameMs();
        }
        ApplyReplayStep(session_, step);
        ++next_;
        if (AdvanceGameFlow(session_) == GameFlow::Ended) {
            ended_ = true;
            return;
        }
    }
    if (next_ >= replay_.steps.size()) ended_ = true;  // the recording stopped: the player left
}

Mode* ReplayMode::Update(SDL_Surface* screen, int frameMs) {
    screen_ = screen;
    bool wasEnded = ended_;
    if (!paused_ && !ended_) PlaySteps(frameMs * speed_);
    // A recording that stopped as the stage was won leaves its points in the
    // air: they finish their flight, and nothing else moves.
    const PlayState& play = session_.play;
    if (ended_ && !paused_ && (play.stageComplete || play.lives < 1)) UpdateFlyingTexts(session_, frameMs * speed_);
    if (ended_ != wasEnded) shownMs_ = 0;
    Present(screen);
    int before = shownMs_;
    shownMs_ += frameMs;
    if (!ended_ && before < kHintMs && shownMs_ >= kHintMs) hint_.SetText(screen, kSceneBoxX, kHintY, "");
    if (ended_ != wasEnded) ShowLabel(screen);
    if (demo_ && ended_ && shownMs_ >= kDemoEndMs) return GetMenuMode();
    return this;
}

void ReplayMode::ShowLabel(SDL_Surface* screen) {
    std::string text = GetExtraText(demo_ ? ExtraDemo : ExtraReplay);
    if (!demo_) {
        text += " " + std::to_string(speed_) + "x";
        if (paused_) text += std::string(" ") + GetExtraText(ExtraReplayPaused);
    }
    if (ended_ && !demo_) text = GetExtraText(ExtraReplayEnded);
    label_.SetText(screen, kSceneBoxX, kLabelY, text.c_str());
    bool hint = !demo_ && !ended_ && shownMs_ < kHintMs;
    hint_.SetText(screen, kSceneBoxX, kHintY, hint ? GetExtraText(ExtraReplayKeys) : "");
}

void ReplayMode::Present(SDL_Surface* screen) {
    PaintFrameChanges(screen, session_);
    PlaySoundCues(session_.sounds);
}

void ReplayMode::Redraw(SDL_Surface* screen) {
    screen_ = screen;
    label_.ResetPosition();
    hint_.ResetPosition();
    MarkOverlaysForRedraw(session_);
    ShowSession(&session_);
    RedrawPlayfield(screen);
    Present(screen);
    ShowLabel(screen);
}

Mode* ReplayMode::KeyDown(SDL_Surface* screen, SDLKey key, int, int) {
    if (demo_ || key == SDLK_ESCAPE || (ended_ && key != SDLK_p)) return demo_ ? GetMenuMode() : back_;
    if (key == SDLK_p || key == SDLK_SPACE) {
        paused_ = !paused_;
        if (paused_) g_sound->StopMusic();
        else PlayMusicPiece(SceneMusic(session_.play.sceneNumber), true);
    } else if (int speed = SpeedOfKey(key)) {
        speed_ = speed;
    } else {
        return this;
    }
    ShowLabel(screen);
    return this;
}

Mode* ReplayMode::LeftDown(SDL_Surface*, int, int) {
    if (demo_) return GetMenuMode();
    return this;
}

Mode* StartDemo(Mode* back) {
    static size_t turn = 0;
    std::vector<std::string> files;
    if (DIR* dir = opendir(kDemoFolder)) {
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            if (name.size() > std::strlen(kReplayExtension) &&
                name.compare(name.size() - std::strlen(kReplayExtension), std::string::npos, kReplayExtension) == 0)
                files.push_back(std::string(kDemoFolder) + "/" + name);
        }
        closedir(dir);
    }
    std::sort(files.begin(), files.end());
    for (size_t tries = 0; tries < files.size(); ++tries) {
        const std::string& path = files[turn++ % files.size()];
        Replay replay;
        ReplayReadResult read = LoadReplayFile(path, replay);
        if (read.ok() && GetReplayMode()->Start(replay, back, true)) return GetReplayMode();
        std::fprintf(stderr, "The demo %s cannot be played: %s\n", path.c_str(),
                     read.ok() ? OtherRulesReason(replay.start) : read.message.c_str());
    }
    return nullptr;
}
