// random.h -- the one uniform generator all of the game's random choices come from.
#ifndef SNUFFLEWICK_CORE_RANDOM_H
#define SNUFFLEWICK_CORE_RANDOM_H

#include <cstdint>

// Park-Miller minimal standard generator with a 32-entry Bays-Durham shuffle.
class Random {
public:
    void Seed(int s);      // the next Next() starts afresh from s (1 when s < 1)
    double Next();         // uniform in (0, 1), never above 0.99999988
    int Int(int n);        // Next() * n truncated: 0 .. n-1 for n > 0

private:
    int32_t idum_ = 1;
    int32_t iy_ = 0;
    int32_t iv_[32] = {};
    bool freshStart_ = true;
};

Random& GetRandom();       // the program's instance, seeded from the calendar time
void SeedRandom(int s);
int RandomInt(int n);

#endif
