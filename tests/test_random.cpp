// test_random.cpp -- the generator's published sequence and its seeding rules.
#include <gtest/gtest.h>

#include "core/random.h"

// Pins the random generator's sequence for seed 1, as doubles and as scaled integers, and checks
// what seeding resets. Each test seeds its generator before drawing, so no result hangs on test
// order. A change to the arithmetic, or to how many draws a call uses, shows up here as a
// mismatch.
TEST(Random, FirstValuesAfterSeedOneMatchThePublishedSequence) {
    Random random;
    random.Seed(1);
    const double expected[] = {0.41599936, 0.09196489, 0.75641049, 0.52970019, 0.93043649};
    for (double value : expected) EXPECT_NEAR(random.Next(), value, 5e-9);
}

TEST(Random, FirstIntsAfterSeedOneMatchThePublishedSequence) {
    SeedRandom(1);
    // Each int is the matching draw times 100 with the fraction dropped: 0.41599936 gives 41,
    // 0.09196489 gives 9.
    const int expected[] = {41, 9, 75, 52, 93, 38, 65, 6, 72, 67};
    for (int value : expected) EXPECT_EQ(RandomInt(100), value);
}

TEST(Random, SameSeedReplaysTheSameSequence) {
    Random first, second;
    first.Seed(7);
    second.Seed(3);
    second.Int(10);  // a different history must not matter after the reseed
    second.Seed(7);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(first.Int(1000), second.Int(1000)) << "draw " << i;
}

TEST(Random, SeedsBelowOneBehaveLikeOne) {
    for (int seed : {0, -5, -2147483647}) {
        Random low, one;
        low.Seed(seed);
        one.Seed(1);
        for (int i = 0; i < 50; ++i) ASSERT_DOUBLE_EQ(low.Next(), one.Next()) << "seed " << seed;
    }
}

TEST(Random, ValuesStayInsideTheirRange) {
    Random random;
    random.Seed(99);
    for (int i = 0; i < 100000; ++i) {
        double value = random.Next();
        ASSERT_GT(value, 0.0);
        // A draw of 1.0 would let Int(100) return 100.
        ASSERT_LE(value, 0.99999988);
        int n = random.Int(100);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 100);
        ASSERT_EQ(random.Int(1), 0);
    }
}
