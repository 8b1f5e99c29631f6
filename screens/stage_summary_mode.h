// stage_summary_mode.h -- the page that totals a won stage.
#ifndef SNUFFLEWICK_SCREENS_STAGE_SUMMARY_MODE_H
#define SNUFFLEWICK_SCREENS_STAGE_SUMMARY_MODE_H

class Mode;

Mode* GetStageSummaryMode();

#endif
