// play_input.cpp -- the one place where what the player does reaches the rules.
#include "rules/play_input.h"

#include "audio/sound_cues.h"
#include "rules/lives.h"
#include "rules/play_frame.h"
#include "rules/play_session.h"
#include "rules/stages.h"
#include "rules/tongue_moves.h"

namespace {
// A new release input must be added to this list, or ApplyPlayInput will treat it as a press and
// drop it during a pause.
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

// The order of the tests sets which state wins: a game paused while a comment is up takes only
// Pause. A comment without a pause takes only CloseComment, so Pause is refused then.
bool TakesPress(const PlayState& play, PlayInput input) {
    if (play.stageComplete) return false;
    if (play.pauseState != Running) return input == PlayInput::Pause;
    if (input == PlayInput::CloseComment) return play.commentShowing;
    return !play.commentShowing;
}

// Sets the speed as well as the direction, because a retraction before it may have left the
// retract period in force.
void Steer(PlaySession& session, Direction direction) {
    session.play.direction = direction;
    SetTongueSpeed(session, kExtendPeriodMs);
}

// Letting go of another key than the one that steers leaves the tongue going.
void Release(PlaySession& session, Direction direction) {
    PlayState& play = session.play;
    // With Up held and Left pressed after it, the direction is Left; letting go of Up then changes
    // nothing, and letting go of Left stops the steering.
    if (play.direction == direction) play.direction = DirectionNone;
}
}  // namespace

bool TakesEveryPlayKey(const PlaySession& session) {
    const PlayState& play = session.play;
    return !play.stageComplete && play.pauseState == Running && !play.commentShowing;
}

// Releases skip TakesPress so that a key let go during a pause or a comment does not leave the
// tongue moving when play resumes. True means the input was accepted, even when a release found
// another direction in force and changed nothing.
bool ApplyPlayInput(PlaySession& session, PlayInput input) {
    PlayState& play = session.play;
    if (!IsRelease(input) && !TakesPress(play, input)) return false;
    switch (input) {
        case PlayInput::SteerUpPressed: Steer(session, DirectionUp); break;
        case PlayInput::SteerDownPressed: Steer(session, DirectionDown); break;
        case PlayInput::SteerLeftPressed: Steer(session, DirectionLeft); break;
        case PlayInput::SteerRightPressed: Steer(session, DirectionRight); break;
        case PlayInput::SteerUpReleased: Release(session, DirectionUp); break;
        case PlayInput::SteerDownReleased: Release(session, DirectionDown); break;
        case PlayInput::SteerLeftReleased: Release(session, DirectionLeft); break;
        case PlayInput::SteerRightReleased: Release(session, DirectionRight); break;
        case PlayInput::RetractPressed:
            play.direction = DirectionRetract;
            session.sounds.Play(Sound::Backup);
            SetTongueSpeed(session, kRetractPeriodMs);
            break;
        case PlayInput::RetractReleased: Release(session, DirectionRetract); break;
        case PlayInput::Pause: TogglePause(session); break;
        case PlayInput::Restart:
            // LoseLife only starts the pause; the life itself goes when RunDeathPause ends it. The
            // reset is made here as well because in an Easy game the end of the pause brings only
            // EasyRecovery, which keeps the stage as it is.
            LoseLife(session);
            ResetStage(session);
            break;
        case PlayInput::CloseComment: CloseComment(session); break;
    }
    return true;
}
