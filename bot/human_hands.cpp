// human_hands.cpp -- late eyes, a slow hand and a felt pace.
#include "bot/human_hands.h"

#include <algorithm>
#include <cmath>

void DelayedSight::See(const Sight& s) { kept_.push_back(s); }

// See must have run first: the loop leaves the last look in place, so front() is valid once one is
// stored.
const Sight& DelayedSight::Seen(Uint32 now) {
    // Drop what is older than the newest look the eyes have caught up with.
    while (kept_.size() > 1 && kept_[1].now + static_cast<Uint32>(reactionMs_) <= now) kept_.pop_front();
    return kept_.front();
}

Sight PlayersView(const Sight& late, const Sight& current) {
    Sight view = late;
    // Old cells are opened before the current ones are laid, since the two tongues can overlap.
    for (const MapCell& c : late.tongue) view.cells[c.y * kMapWidth + c.x] = Tunnel;
    for (const MapCell& c : current.tongue) view.cells[c.y * kMapWidth + c.x] = Tongue;
    view.tongue = current.tongue;
    view.stageWon = current.stageWon;
    return view;
}

KeyHand::KeyHand(const HandsSettings& settings)
    : interval_(std::max(0, settings.keyIntervalMs)),
      jitter_(std::clamp(settings.jitterMs, 0, std::max(0, settings.keyIntervalMs))),
      draws_(settings.seed) {}

// True counts as a press made and draws the next gap, so ask only when about to press. With 120
// and 40 the gap is 80 to 160 ms; the clamped jitter keeps it from going negative.
bool KeyHand::Ready(Uint32 now) {
    if (pressed_ && now - lastPress_ < static_cast<Uint32>(gap_)) return false;
    pressed_ = true;
    lastPress_ = now;
    gap_ = interval_ + std::uniform_int_distribution<int>(-jitter_, jitter_)(draws_);
    return true;
}

SDLKey KeyHand::Press(SDLKey wanted, Uint32 now) {
    if (wanted == held_) return held_;
    // A refused press leaves nothing held, so asking for the same key next frame tries again.
    held_ = wanted == SDLK_UNKNOWN || Ready(now) ? wanted : SDLK_UNKNOWN;
    return held_;
}

bool KeyHand::MayTap(Uint32 now) {
    if (!Ready(now)) return false;
    // HeadlessGame::Tap lets go of the held key, so holding it again is a new press.
    held_ = SDLK_UNKNOWN;
    return true;
}

void PaceWatch::Watch(const Sight& s) {
    if (havePrev_ && s.now == prev_.now) return;  // the same look again
    if (s.dying) {
        beatSeen_ = false;  // the ants' clock stands still while the tongue is dying
    } else if (havePrev_ && AntsStepped(prev_, s)) {
        // The first beat after a start or a death only sets the mark.
        if (beatSeen_) intervals_.push_back(static_cast<int>(s.now - lastBeat_));
        beatSeen_ = true;
        lastBeat_ = s.now;
    }
    prev_ = s;
    havePrev_ = true;
}

int PaceWatch::PaceMs() const {
    if (intervals_.empty()) return guessMs_;
    int shortest = *std::min_element(intervals_.begin(), intervals_.end());
    double sum = 0;
    // The shortest gap is taken as one beat: 350, 700 and 360 count as 350, 350 and 360, giving
    // 353.
    for (int gap : intervals_) sum += gap / std::max(1.0, std::round(static_cast<double>(gap) / shortest));
    return static_cast<int>(std::lround(sum / intervals_.size()));
}
