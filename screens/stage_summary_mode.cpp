// stage_summary_mode.cpp -- placeholder until the screens land.
#include "screens/stage_summary_mode.h"

#include "app/screens/mode.h"

namespace {
class StageSummaryMode : public Mode {};
}  // namespace

Mode* GetStageSummaryMode() {
    static StageSummaryMode mode;
    return &mode;
}
