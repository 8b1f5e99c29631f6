// random.cpp -- Park-Miller "minimal standard" steps behind a Bays-Durham shuffle.
#include "core/random.h"

#include <ctime>

namespace {
constexpr int32_t kIA = 16807;
constexpr int32_t kIM = 2147483647;
constexpr int32_t kIQ = 127773;  // kIM / kIA
constexpr int32_t kIR = 2836;    // kIM % kIA
constexpr int kTableSize = 32;
constexpr int32_t kNDiv = 1 + (kIM - 1) / kTableSize;
constexpr double kAM = 1.0 / kIM;
// The largest value Next returns, as the single-precision constant it has always been.
constexpr double kRnmx = static_cast<double>(static_cast<float>(1.0 - 1.2e-7));
constexpr int kWarmUpSteps = 8;

static_assert(kIA * kIQ + kIR == kIM, "Schrage's decomposition must cover the modulus");
static_assert(kNDiv == 67108864, "the shuffle index is the top five bits of a step");

// idum = kIA * idum mod kIM without overflowing 32 bits (Schrage's method).
int32_t Step(int32_t idum) {
    int32_t k = idum / kIQ;
    idum = kIA * (idum - k * kIQ) - kIR * k;
    if (idum < 0) idum += kIM;
    return idum;
}
}  // namespace

void Random::Seed(int s) {
    idum_ = s < 1 ? 1 : s;
    freshStart_ = true;
}

double Random::Next() {
    if (freshStart_) {
        freshStart_ = false;
        for (int j = kTableSize + kWarmUpSteps - 1; j >= 0; --j) {
            idum_ = Step(idum_);
            if (j < kTableSize) iv_[j] = idum_;
        }
        iy_ = iv_[0];
    }
    idum_ = Step(idum_);
    int j = iy_ / kNDiv;
    iy_ = iv_[j];
    iv_[j] = idum_;
    double temp = kAM * iy_;
    return temp > kRnmx ? kRnmx : temp;
}

int Random::Int(int n) {
    return static_cast<int>(Next() * n);
}

Random& GetRandom() {
    static Random random = [] {
        Random r;
        r.Seed(static_cast<int>(std::time(nullptr)));
        return r;
    }();
    return random;
}

void SeedRandom(int s) { GetRandom().Seed(s); }
int RandomInt(int n) { return GetRandom().Int(n); }
