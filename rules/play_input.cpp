// play_input.cpp -- the one place where what the player does reaches the rules.
#include "rules/play_input.h"

#include "audio/sound_table.h"
#include "rules/lives.h"
#include "rules/play_frame.h"
#include "rules/play_state.h"
#include "rules/stages.h"
#include "rules/tongue_moves.h"

namespace {
bool IsRelease(PlayInput input) {
    switch (input) {
        case PlayInput::SteerUpReleased:
        case PlayInput::SteerDownReleased:
        case PlayInput::SteerLeftReleased:
        case PlayInput::SteerRightReleased:
        case PlayInput::RetractReleased: return true;
        default: return false;
    }
}

bool TakesPress(const PlayState& play, PlayInput input) {
    if (play.stageComplete) return false;
    if (play.pauseState != Running) return input == PlayInput::Pause;
    if (input == PlayInput::CloseComment) return play.commentShowing;
    return !play.commentShowing;
}

void Steer(Direction direction) {
    GetPlayState().direction = direction;
    SetTongueSpeed(kExtendPeriodMs);
}

// Letting go of another key than the one that steers leaves the tongue going.
void Release(Direction direction) {
    PlayState& play = GetPlayState();
    if (play.direction == direction) play.direction = DirectionNone;
}
}  // namespace

bool TakesEveryPlayKey() {
    const PlayState& play = GetPlayState();
    return !play.stageComplete && play.pauseState == Running && !play.commentShowing;
}

bool ApplyPlayInput(PlayInput input) {
    PlayState& play = GetPlayState();
    if (!IsRelease(input) && !TakesPress(play, input)) return false;
    switch (input) {
        case PlayInput::SteerUpPressed: Steer(DirectionUp); break;
        case PlayInput::SteerDownPressed: Steer(DirectionDown); break;
        case PlayInput::SteerLeftPressed: Steer(DirectionLeft); break;
        case PlayInput::SteerRightPressed: Steer(DirectionRight); break;
        case PlayInput::SteerUpReleased: Release(DirectionUp); break;
        case PlayInput::SteerDownReleased: Release(DirectionDown); break;
        case PlayInput::SteerLeftReleased: Release(DirectionLeft); break;
        case PlayInput::SteerRightReleased: Release(DirectionRight); break;
        case PlayInput::RetractPressed:
            play.direction = DirectionRetract;
            PlaySound(Sound::Backup);
            SetTongueSpeed(kRetractPeriodMs);
            break;
        case PlayInput::RetractReleased: Release(DirectionRetract); break;
        case PlayInput::Pause: TogglePause(); break;
        case PlayInput::Restart:
            LoseLife();
            ResetStage();
            break;
        case PlayInput::CloseComment: CloseComment(); break;
    }
    return true;
}
