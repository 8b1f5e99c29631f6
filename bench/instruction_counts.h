// instruction_counts.h -- the same passes under valgrind's callgrind, counted instruction by instruction.
#ifndef SNUFFLEWICK_BENCH_INSTRUCTION_COUNTS_H
#define SNUFFLEWICK_BENCH_INSTRUCTION_COUNTS_H

#include <cstdint>
#include <map>
#include <string>

// Instructions per pass ("play", "limit", "naive", "redraw", "scene"), counted
// inside one kind of step.
struct PassCounts {
    std::map<std::string, uint64_t> frames;    // inside the pass's own step (whole frame, limit frame, ...)
    std::map<std::string, uint64_t> blits;     // inside the real SDL_UpperBlit
    std::map<std::string, uint64_t> presents;  // inside the real SDL_UpdateRect
    bool ok = false;
    std::string problem;
};

// The child side ("--callgrind-child"): every pass once, with callgrind's
// counts zeroed before and dumped after each measured part.
int RunCallgrindChild();

// Runs the child under valgrind three times at once (counting in the frame
// steps, in the blits, in the presents) and reads the dumps.
PassCounts CountInstructions();

#endif
