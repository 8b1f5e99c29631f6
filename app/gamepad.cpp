// gamepad.cpp -- the first game pad, played as the keys it stands for.
#include "app/gamepad.h"

#include <sys/stat.h>

#include "core/settings_file.h"

namespace {
constexpr int kFirstPad = 0;
constexpr int kStickX = 0;
constexpr int kStickY = 1;
// A stick counts as pushed past about half way and as let go below a quarter,
// so a stick resting near the edge of the dead zone does not flutter.
constexpr Sint16 kStickPress = 16000;
constexpr Sint16 kStickRelease = 8000;
constexpr Uint32 kPollPeriodMs = 1000;
// A new device node may not be readable yet when it appears (the system sets
// its permissions a moment later), so a change is looked at for a few polls.
constexpr int kRescansAfterChange = 3;
// Where Linux puts input device nodes: its time changes when a pad comes or goes.
constexpr const char* kInputDevices = "/dev/input";

struct DirectionKey {
    Uint8 bit;
    SDLKey key;
};
constexpr DirectionKey kDirectionKeys[] = {
    {1, SDLK_UP},
    {2, SDLK_DOWN},
    {4, SDLK_LEFT},
    {8, SDLK_RIGHT},
};
static_assert(sizeof(kDirectionKeys) / sizeof(kDirectionKeys[0]) == Gamepad::kMaxKeysPerEvent,
              "one key per direction, and at most all of them change at once");

std::time_t InputDevicesStamp() {
    struct stat info;
    return stat(kInputDevices, &info) == 0 ? info.st_mtime : 0;
}
}  // namespace

Gamepad& GetGamepad() {
    static Gamepad pad;
    return pad;
}

void Gamepad::Configure(const SettingsFile& settings) {
    settings.GetInt("settings", "pad_south", southButton_, southButton_);
    settings.GetInt("settings", "pad_east", eastButton_, eastButton_);
    settings.GetInt("settings", "pad_back", backButton_, backButton_);
    settings.GetInt("settings", "pad_start", startButton_, startButton_);
}

int Gamepad::Steer(Uint8 hatHeld, Uint8 stickHeld, PadKey out[kMaxKeysPerEvent]) {
    Uint8 before = hatHeld_ | stickHeld_;
    Uint8 after = hatHeld | stickHeld;
    hatHeld_ = hatHeld;
    stickHeld_ = stickHeld;
    int count = 0;
    // Releases first: a d-pad rolled from up to left lets go of up before left goes down.
    for (const DirectionKey& direction : kDirectionKeys) {
        if ((before & direction.bit) && !(after & direction.bit)) out[count++] = {direction.key, false};
    }
    for (const DirectionKey& direction : kDirectionKeys) {
        if (!(before & direction.bit) && (after & direction.bit)) out[count++] = {direction.key, true};
    }
    return count;
}

Uint8 Gamepad::StickAfter(int axis, Sint16 value) const {
    Uint8 negative = axis == kStickX ? Left : Up;
    Uint8 positive = axis == kStickX ? Right : Down;
    Uint8 held = stickHeld_ & static_cast<Uint8>(~(negative | positive));
    // A side already held stays held down to the release point; a side not
    // held needs the press point, also when the stick flicks across at once.
    int negativeAt = (stickHeld_ & negative) ? kStickRelease : kStickPress;
    int positiveAt = (stickHeld_ & positive) ? kStickRelease : kStickPress;
    if (value <= -negativeAt) {
        held |= negative;
    } else if (value >= positiveAt) {
        held |= positive;
    }
    return held;
}

int Gamepad::Translate(const SDL_Event& event, SouthMeaning south, PadKey out[kMaxKeysPerEvent]) {
    switch (event.type) {
    case SDL_JOYHATMOTION: {
        if (event.jhat.which != kFirstPad || event.jhat.hat != 0) return 0;
        Uint8 held = 0;
        if (event.jhat.value & SDL_HAT_UP) held |= Up;
        if (event.jhat.value & SDL_HAT_DOWN) held |= Down;
        if (event.jhat.value & SDL_HAT_LEFT) held |= Left;
        if (event.jhat.value & SDL_HAT_RIGHT) held |= Right;
        return Steer(held, stickHeld_, out);
    }
    case SDL_JOYAXISMOTION:
        if (event.jaxis.which != kFirstPad) return 0;
        if (event.jaxis.axis != kStickX && event.jaxis.axis != kStickY) return 0;
        return Steer(hatHeld_, StickAfter(event.jaxis.axis, event.jaxis.value), out);
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
        if (event.jbutton.which != kFirstPad) return 0;
        bool down = event.type == SDL_JOYBUTTONDOWN;
        int button = event.jbutton.button;
        if (button == southButton_) {
            if (down) {
                southKeyHeld_ = south == SouthMeaning::Retract ? SDLK_SPACE : SDLK_RETURN;
                out[0] = {southKeyHeld_, true};
                return 1;
            }
            if (southKeyHeld_ == SDLK_UNKNOWN) return 0;
            out[0] = {southKeyHeld_, false};
            southKeyHeld_ = SDLK_UNKNOWN;
            return 1;
        }
        if (button == startButton_) {
            out[0] = {SDLK_p, down};
            return 1;
        }
        if (button == eastButton_ || button == backButton_) {
            out[0] = {SDLK_ESCAPE, down};
            return 1;
        }
        return 0;
    }
    default:
        return 0;
    }
}

int Gamepad::Poll(Uint32 nowMs, PadKey out[kMaxKeysPerEvent]) {
    if (polledOnce_ && nowMs - lastPollMs_ < kPollPeriodMs) return 0;
    int released = 0;
    if (joystick_ && !SDL_JoystickOpened(kFirstPad)) {
        released = Steer(0, 0, out);
        Close();
        rescansLeft_ = kRescansAfterChange;
    }
    std::time_t stamp = InputDevicesStamp();
    if (stamp != devicesStamp_) {
        // The first look at the devices is the start-up scan itself.
        if (polledOnce_) rescansLeft_ = kRescansAfterChange;
        devicesStamp_ = stamp;
    }
    if (!polledOnce_ || (!joystick_ && rescansLeft_ > 0)) {
        if (rescansLeft_ > 0) --rescansLeft_;
        Rescan();
    }
    polledOnce_ = true;
    lastPollMs_ = nowMs;
    return released;
}

void Gamepad::Rescan() {
    // SDL 1.2 lists the pads when its joystick part starts and sends no event
    // when one is plugged in, so the list is only fresh after a restart. It is
    // restarted only while no pad is open and the input devices have changed.
    if (subsystemUp_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    subsystemUp_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    if (!subsystemUp_ || SDL_NumJoysticks() <= kFirstPad) return;
    joystick_ = SDL_JoystickOpen(kFirstPad);
    if (joystick_) SDL_JoystickEventState(SDL_ENABLE);
}

void Gamepad::Close() {
    if (joystick_ && SDL_WasInit(SDL_INIT_JOYSTICK)) SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    // Nothing stays pressed in here for the next pad.
    hatHeld_ = 0;
    stickHeld_ = 0;
    southKeyHeld_ = SDLK_UNKNOWN;
}
