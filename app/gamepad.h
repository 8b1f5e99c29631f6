// gamepad.h -- the first game pad, played as the keys it stands for.
#ifndef SNUFFLEWICK_APP_GAMEPAD_H
#define SNUFFLEWICK_APP_GAMEPAD_H

#include <SDL.h>

#include <ctime>

class SettingsFile;

// What one pad event means on the keyboard: a key going down or up.
struct PadKey {
    SDLKey key;
    bool down;
};

// The first pad (device 0) through SDL's joystick API. Its d-pad (hat) and its
// left stick steer as the arrow keys, the south button is the space bar in play
// and Return on every other screen (so menus choose with it), start is 'p', and
// the east and back buttons are Escape. The loop hands each pad event to
// Translate and plays the keys it gets back exactly as if they were typed.
// Without a pad nothing of this ever runs.
class Gamepad {
public:
    static constexpr int kMaxKeysPerEvent = 4;
    // Which key the south button stands for on the screen showing now.
    enum class SouthMeaning { Retract, Choose };

    // Button numbers of the pad's layout; the settings may move them
    // ("pad_south", "pad_east", "pad_back", "pad_start"), for pads that
    // number their buttons in another order.
    void Configure(const SettingsFile& settings);

    // Turns one SDL event into keys; returns how many it wrote into out (0 for
    // events of other pads and for movements that change no direction).
    int Translate(const SDL_Event& event, SouthMeaning south, PadKey out[kMaxKeysPerEvent]);

    // Called every frame with the game's milliseconds; about once a second it
    // looks whether a pad was plugged in or pulled out and opens or lets go.
    // A pad pulled out lets go of the directions it held: those releases are
    // written into out and counted in the result.
    int Poll(Uint32 nowMs, PadKey out[kMaxKeysPerEvent]);
    bool Open() const { return joystick_ != nullptr; }
    void Close();

private:
    enum Direction : Uint8 { Up = 1, Down = 2, Left = 4, Right = 8 };
    int Steer(Uint8 hatHeld, Uint8 stickHeld, PadKey out[kMaxKeysPerEvent]);
    Uint8 StickAfter(int axis, Sint16 value) const;
    void Rescan();

    int southButton_ = 0;
    int eastButton_ = 1;
    int backButton_ = 6;
    int startButton_ = 7;
    Uint8 hatHeld_ = 0;
    Uint8 stickHeld_ = 0;
    SDLKey southKeyHeld_ = SDLK_UNKNOWN;  // what the south press sent, so its release matches
    SDL_Joystick* joystick_ = nullptr;
    bool subsystemUp_ = false;
    Uint32 lastPollMs_ = 0;
    bool polledOnce_ = false;
    std::time_t devicesStamp_ = 0;  // when /dev/input last changed, as seen at the last poll
    int rescansLeft_ = 0;           // polls that still look again after a change
};

Gamepad& GetGamepad();

#endif
