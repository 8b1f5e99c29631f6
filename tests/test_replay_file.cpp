// test_replay_file.cpp -- the .snreplay file: what is written reads back, and every broken file is refused with its reason.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "rules/replay_file.h"
#include "rules/replay_rules.h"

namespace {
// A short game: frames of 16 and 17 ms with a few inputs between them, one long stall.
Replay SmallReplay() {
    // Gives 310 steps: 300 frames in the loop, an input after every fortieth starting with the
    // first (8 in all), and two closing frames. Play time is 100 x 16 + 200 x 17 + 150 + 0 = 5150
    // ms.
    Replay r;
    r.start = CurrentReplayStart(2, 6);
    for (int i = 0; i < 300; ++i) {
        r.steps.push_back(ReplayStep::Frame(i % 3 ? 17 : 16));
        if (i % 40 == 0) r.steps.push_back(ReplayStep::Input(i % 7));
    }
    // The longest frame the reader accepts, followed by an empty one, so both ends of the range
    // are in every round trip.
    r.steps.push_back(ReplayStep::Frame(150));
    r.steps.push_back(ReplayStep::Frame(0));
    // Filled in last, because both counts are taken from the finished steps; the reader refuses a
    // frame count that does not match.
    r.result = {1234, 7, ReplayEnd::GameOver, r.CountFrames(), r.CountPlayMs()};
    return r;
}

// Keeps only the kind of refusal; whatever was decoded is dropped.
ReplayError ErrorOf(const std::vector<uint8_t>& bytes) {
    Replay out;
    return DecodeReplay(bytes, out).error;
}

std::string TempDir() {
    // mkdtemp writes the unique ending into this array, so it cannot be a string literal.
    char name[] = "/tmp/snuff-replay-XXXXXX";
    return mkdtemp(name);
}
}  // namespace

TEST(ReplayFile, WhatIsWrittenReadsBackStepForStep) {
    Replay in = SmallReplay();
    Replay out;
    ReplayReadResult read = DecodeReplay(EncodeReplay(in), out);
    ASSERT_TRUE(read.ok()) << read.message;
    EXPECT_EQ(out.start.gameType, 2);
    EXPECT_EQ(out.start.difficulty, 1);
    EXPECT_EQ(out.start.firstStage, 6);
    EXPECT_EQ(out.start.rulesVersion, kRulesVersion);
    EXPECT_EQ(out.start.levelsHash, LevelsHash());
    // Stops here on a mismatch, since the loop below indexes both lists by the length of the
    // first.
    ASSERT_EQ(out.steps.size(), in.steps.size());
    for (size_t i = 0; i < in.steps.size(); ++i) EXPECT_EQ(out.steps[i].value, in.steps[i].value) << "step " << i;
    EXPECT_EQ(out.result.score, 1234);
    EXPECT_EQ(out.result.stage, 7);
    EXPECT_EQ(out.result.ended, ReplayEnd::GameOver);
    EXPECT_EQ(out.result.frames, 302);
    EXPECT_EQ(out.result.playMs, in.CountPlayMs());
}

TEST(ReplayFile, EveryChangedByteIsRefused) {
    std::vector<uint8_t> good = EncodeReplay(SmallReplay());
    for (size_t i = 0; i < good.size(); ++i) {
        std::vector<uint8_t> bad = good;
        // Flips one bit. Any error will do, because the reason depends on which part of the file
        // the byte belongs to.
        bad[i] ^= 0x20;
        EXPECT_NE(ErrorOf(bad), ReplayError::None) << "byte " << i;
    }
}

TEST(ReplayFile, EveryCutIsRefusedAsTruncatedOrForeign) {
    std::vector<uint8_t> good = EncodeReplay(SmallReplay());
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + n);
        ReplayError e = ErrorOf(cut);
        // With fewer than 8 bytes the reader cannot yet tell the file is a replay; from 8 on it
        // knows the format and reports the missing rest.
        if (n < 8) EXPECT_EQ(e, ReplayError::NotAReplay) << n;
        else EXPECT_EQ(e, ReplayError::Truncated) << n;
    }
    // One byte too many is refused as well, so the data must end exactly where the replay does.
    good.push_back(0);
    EXPECT_EQ(ErrorOf(good), ReplayError::Damaged);
}

TEST(ReplayFile, ForeignFilesAndOtherVersionsAreNamed) {
    Replay out;
    std::string png = "\x89PNG\r\n\x1a\n and more";
    ReplayReadResult r = DecodeReplay(reinterpret_cast<const uint8_t*>(png.data()), png.size(), out);
    EXPECT_EQ(r.error, ReplayError::NotAReplay);
    EXPECT_EQ(r.message, "not a Snufflewick replay");

    std::vector<uint8_t> bytes = EncodeReplay(SmallReplay());
    // Byte 8 holds the version. The checksum is not made again, so the version has to be judged
    // before it, or this would come back as Damaged.
    bytes[8] = 2;
    r = DecodeReplay(bytes, out);
    EXPECT_EQ(r.error, ReplayError::OtherVersion);
    EXPECT_NE(r.message.find("version 2"), std::string::npos) << r.message;
}

// Files a forger could make with a correct checksum: the reader still refuses
// what the game can never have recorded.
TEST(ReplayFile, ImpossibleStepsAreRefusedEvenWithAGoodChecksum) {
    struct Case {
        const char* what;
        void (*forge)(Replay&);
        ReplayError error;
    } cases[] = {
        {"a frame over the 150 ms cap", [](Replay& r) { r.steps.push_back(ReplayStep::Frame(151)); },
         ReplayError::Damaged},
        {"10,000 inputs in one frame",
         [](Replay& r) {
             for (int i = 0; i < 10000; ++i) r.steps.push_back(ReplayStep::Input(1));
         },
         ReplayError::Damaged},
        {"one input more than a frame may hold",
         [](Replay& r) {
             // The <= adds one more than the limit. SmallReplay ends with a frame, so no earlier
             // input counts towards it.
             for (int i = 0; i <= kReplayMaxInputsPerFrame; ++i) r.steps.push_back(ReplayStep::Input(1));
         },
         ReplayError::Damaged},
        {"more than four hours",
         [](Replay& r) {
             // 144,000 frames of 100 ms are exactly four hours; the extra one, on top of the 5150
             // ms already there, goes past the limit.
             for (int i = 0; i < 4 * 60 * 60 * 10 + 1; ++i) r.steps.push_back(ReplayStep::Frame(100));
         },
         ReplayError::TooLong},
        {"a tutorial stage 3", [](Replay& r) { r.start.gameType = 0, r.start.firstStage = 3; }, ReplayError::Damaged},
        {"stage 51", [](Replay& r) { r.start.firstStage = 51; }, ReplayError::Damaged},
        {"Easy type with Normal's column", [](Replay& r) { r.start.gameType = 1; }, ReplayError::Damaged},
        {"an end of unknown kind", [](Replay& r) { r.result.ended = static_cast<ReplayEnd>(3); },
         ReplayError::Damaged},
    };
    for (const Case& c : cases) {
        Replay r = SmallReplay();
        c.forge(r);
        // Counted again after the forgery, so that a case is refused for its own fault and not for
        // totals that no longer match.
        r.result.frames = r.CountFrames();
        r.result.playMs = r.CountPlayMs();
        EXPECT_EQ(ErrorOf(EncodeReplay(r)), c.error) << c.what;
    }
    Replay lying = SmallReplay();
    lying.result.frames += 1;  // the claimed length does not match the frames
    EXPECT_EQ(ErrorOf(EncodeReplay(lying)), ReplayError::Damaged);
}

TEST(ReplayFile, SavingReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    std::string dir = TempDir();
    std::string path = dir + "/last.snreplay";
    std::string error;
    ASSERT_TRUE(SaveReplayFile(path, SmallReplay(), error)) << error;
    Replay longer = SmallReplay();
    longer.steps.push_back(ReplayStep::Frame(16));
    // The totals are kept in step by hand, 302 + 1 = 303 frames, or loading the file would fail as
    // Damaged.
    longer.result.frames += 1;
    longer.result.playMs += 16;
    ASSERT_TRUE(SaveReplayFile(path, longer, error)) << error;
    Replay back;
    ReplayReadResult read = LoadReplayFile(path, back);
    ASSERT_TRUE(read.ok()) << read.message;
    EXPECT_EQ(back.result.frames, 303);
    std::remove(path.c_str());
    // rmdir succeeds only on an empty folder, so a leftover temporary file would show up here.
    EXPECT_EQ(rmdir(dir.c_str()), 0) << "only the replay was left in the folder";

    // The folder itself is gone by now, so the save has nowhere to write, and the error must name
    // the path.
    EXPECT_FALSE(SaveReplayFile(dir + "/gone/x.snreplay", longer, error));
    EXPECT_NE(error.find("gone"), std::string::npos) << error;
    read = LoadReplayFile(dir + "/missing.snreplay", back);
    EXPECT_FALSE(read.ok());
    EXPECT_NE(read.message.find("missing.snreplay"), std::string::npos) << read.message;
}
