// credits_mode.cpp -- placeholder until the screens land.
#include "screens/credits_mode.h"

#include "app/screens/mode.h"

namespace {
class CreditsMode : public Mode {};
}  // namespace

Mode* GetCreditsMode() {
    static CreditsMode mode;
    return &mode;
}
