// test_level_client.cpp -- the shared-levels client against the real score service, and against services that misbehave.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "online/background_job.h"
#include "online/level_client.h"
#include "playfield/level_file.h"
#include "tests/support/http_stub.h"
#include "tests/support/score_service.h"
#include "tests/support/straight_dive.h"

namespace {
// The cancel flag for calls made directly on the test's thread. It is const and false, so these
// calls are never cancelled; the upload on a background job gets the job's own flag.
const std::atomic<bool> kGoOn{false};

// A file that cannot be opened yields an empty string here and no error of its own.
std::string DiveText() {
    std::ifstream in(std::string(SNUFFLEWICK_SOURCE_DIR) + "/tests/server/levels/dive.level");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// EXPECT_TRUE is used because the fatal ASSERT macros need a function returning void. After a
// failure the caller still gets whatever the level holds.
LevelFile Read(const std::string& text) {
    LevelFile level;
    std::string error;
    EXPECT_TRUE(ReadLevelText(text, "dive.level", &level, &error)) << error;
    return level;
}

// The default limit is 180,000 frames. A small limit gives a run cut off early, which the refusal
// test uses for a replay that does not win.
std::vector<uint8_t> DiveReplay(const std::string& text, long frames = 60L * 60 * 50) {
    return EncodeReplay(PlayStraightDive(Read(text), frames));
}
}  // namespace

TEST(LevelClientBase64, EncodesAsTheServiceReads) {
    // The cases cover both padding lengths and none. The last has bytes above 127 and a zero byte,
    // so its length is passed explicitly; otherwise the string would end at the zero. Its 24 bits
    // split into 63, 63, 56 and 0, which are '/', '/', '4' and 'A'.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
        {"foo", "Zm9v"},  {"foob", "Zm9vYg=="}, {std::string("\xff\xfe\x00", 3), "//4A"}};
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(EncodeBase64(std::vector<uint8_t>(bytes.begin(), bytes.end())), text) << text;
}

// GoogleTest builds a new fixture object for each test, so each gets its own service process, and
// the tests count on finding only the levels they uploaded themselves.
class LevelServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartScoreClients();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test talks to a
        // service that did not start.
        if (!service.Started()) GTEST_FAIL() << service.Problem();
    }
    ScoreServiceProcess service;
};

// What the user levels screen does: upload, list, download, play, post, read the level's table,
// each call on a background job as the game runs them.
TEST_F(LevelServiceTest, AnUploadedLevelIsListedDownloadedAndGetsScores) {
    const std::string text = DiveText();
    const std::vector<uint8_t> replay = DiveReplay(text);
    LevelClient client(service.BaseUrl());

    BackgroundJob<LevelUpload> upload;
    // The lambda holds references to text, replay and client. They are declared before the job and
    // so outlive it.
    upload.Start([&](const std::atomic<bool>& cancel) {
        return client.Upload("Straight Down", "Ann", text, replay, cancel);
    });
    LevelUpload sent;
    while (!upload.Poll(sent)) std::this_thread::yield();
    ASSERT_TRUE(sent.ok) << sent.error;
    ASSERT_GT(sent.id, 0);

    // With a single level both orders must give the same list. Its plays are still 0, so the
    // replay sent along with the upload does not count as a play.
    for (LevelSort sort : {LevelSort::Newest, LevelSort::MostPlayed}) {
        SharedLevelList list = client.List(sort, 10, kGoOn);
        ASSERT_TRUE(list.ok) << list.error;
        ASSERT_EQ(list.levels.size(), 1u);
        EXPECT_EQ(list.levels[0].id, sent.id);
        EXPECT_EQ(list.levels[0].name, "Straight Down");
        EXPECT_EQ(list.levels[0].author, "Ann");
        EXPECT_EQ(list.levels[0].plays, 0);
    }
    LevelDownload got = client.Download(sent.id, kGoOn);
    ASSERT_TRUE(got.ok) << got.error;
    // Compares the parsed levels, so the stored text may differ in layout as long as it means the
    // same level.
    EXPECT_EQ(Read(got.text), Read(text));

    // No score is handed over, only the replay; the score comes back in the service's answer and
    // is compared with the tables below.
    LevelScorePost posted = client.PostScore(sent.id, "Bob", replay, kGoOn);
    ASSERT_TRUE(posted.ok) << posted.error;
    EXPECT_EQ(posted.rank, 1);
    EXPECT_GT(posted.score, 0);
    LevelScoreList scores = client.Scores(sent.id, 10, kGoOn);
    ASSERT_TRUE(scores.ok) << scores.error;
    ASSERT_EQ(scores.scores.size(), 1u);
    EXPECT_EQ(scores.scores[0].name, "Bob");
    EXPECT_EQ(scores.scores[0].score, posted.score);
    EXPECT_FALSE(scores.scores[0].easy);
    // Listed afresh, because the posted score must now show up as one play and as the level's
    // best.
    SharedLevelList played = client.List(LevelSort::MostPlayed, 10, kGoOn);
    ASSERT_TRUE(played.ok) << played.error;
    EXPECT_EQ(played.levels[0].plays, 1);
    EXPECT_EQ(played.levels[0].best, posted.score);
}

// Refusals carry the service's reason, for the player to read.
TEST_F(LevelServiceTest, RefusalsSayWhy) {
    const std::string text = DiveText();
    LevelClient client(service.BaseUrl());
    std::string broken = text;
    // The replacement has the same length, so nothing shifts. The 'z' is the fourth character
    // counting the bar, which is the 4 in the expected "level:2:4". If the text lacked the
    // pattern, replace would throw.
    broken.replace(broken.find("|XXXX"), 5, "|XXzX");
    // The replay comes from the intact text, since the broken one would already fail in Read.
    LevelUpload bad = client.Upload("Broken", "Ann", broken, DiveReplay(text), kGoOn);
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.error.find("422"), std::string::npos) << bad.error;
    EXPECT_NE(bad.error.find("level:2:4"), std::string::npos) << bad.error;

    LevelUpload unproven = client.Upload("Dive", "Ann", text, DiveReplay(text, 3), kGoOn);
    EXPECT_FALSE(unproven.ok);
    EXPECT_NE(unproven.error.find("does not win"), std::string::npos) << unproven.error;

    // Both uploads were refused, so no level can have this id.
    LevelDownload missing = client.Download(42, kGoOn);
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("404"), std::string::npos) << missing.error;
    EXPECT_FALSE(client.PostScore(42, "Bob", DiveReplay(text), kGoOn).ok);

    // A refused upload must not leave an entry behind.
    SharedLevelList list = client.List(LevelSort::Newest, 10, kGoOn);
    ASSERT_TRUE(list.ok) << list.error;
    EXPECT_TRUE(list.levels.empty());
}

// A service that answers with something that is no level list is a failure, never a crash or a half list.
TEST(LevelClientAnswers, MalformedAnswersAreFailures) {
    StartScoreClients();
    // In the third body the first entry is valid and the second has its id as a string: the whole
    // list must be refused, not cut down to the good entry.
    const char* bodies[] = {
        "<html>Bad Gateway</html>",
        R"({"sort":"new"})",
        R"({"levels":[{"id":1,"name":"A","author":"B"},{"id":"2","name":"C","author":"D"}]})",
        R"({"levels":[{"id":1,"name":7,"author":"B"}]})",
    };
    for (const char* body : bodies) {
        HttpStub stub;
        // Status 200, so the failure can only come from reading the body.
        stub.Answer(200, body);
        SharedLevelList list = LevelClient(stub.BaseUrl()).List(LevelSort::Newest, 10, kGoOn);
        EXPECT_FALSE(list.ok) << body;
        EXPECT_TRUE(list.levels.empty()) << body;
        EXPECT_FALSE(list.error.empty()) << body;
    }
}
