// test_score_client.cpp -- the online score client: reading lists, posting, and every way a service can fail.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "online/background_job.h"
#include "online/score_client.h"
#include "server/replay_proof.h"
#include "tests/support/http_stub.h"
#include "tests/support/score_service.h"

namespace {
// Checks the online score client from the inside out: list parsing and post bodies without a
// network, then ScoreClient against HttpStub with scripted answers, then BackgroundJob, and
// finally ScoreClient against a real service process. Both fixtures call StartScoreClients before
// a client is made. Requests that should run to their own end share this flag, which is const and
// so never cancels; the test of cancelling brings its own.
const std::atomic<bool> kGoOn{false};

// Builds a list body with names P0, P1 and so on, and scores falling from 1000 by one for each
// row, so it is already in best-first order.
std::string Rows(int count) {
    nlohmann::json rows = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        rows.push_back({{"name", "P" + std::to_string(i)}, {"score", 1000 - i}, {"extra", "Stage 3, Easy"},
                        {"when", "2026-12-18T10:00:00Z"}});
    }
    return nlohmann::json{{"period", "all"}, {"scores", rows}}.dump();
}

// Short time-outs: the failures below must not keep the suite waiting.
constexpr ScoreTimeouts kQuick{1000, 1500};
}  // namespace

struct ListCase {
    // Also becomes the name of the test, so it may hold only letters, digits and underscores and
    // must not occur twice.
    const char* name;
    std::string body;
    bool ok;
    // Checked for refused bodies as well: there it is 0, so a failed parse must not leave rows
    // behind.
    size_t rows;
};

class ScoreListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ScoreListTest, OnlyWellFormedListsAreRead) {
    std::vector<OnlineScore> rows;
    std::string error;
    EXPECT_EQ(ParseScoreList(GetParam().body, rows, error), GetParam().ok) << error;
    EXPECT_EQ(rows.size(), GetParam().rows);
    if (!GetParam().ok) {
        EXPECT_FALSE(error.empty());
    }
}

// The refused bodies go from the outside in: no JSON, the wrong kind of value at the top, then a
// bad field in a row. 99999999999 is a valid JSON number but above INT_MAX, 2147483647, and a name
// made only of control characters counts as no name.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ScoreListTest,
    ::testing::Values(
        ListCase{"Empty", R"({"period":"day","scores":[]})", true, 0},
        ListCase{"TwoRows", Rows(2), true, 2},
        ListCase{"PastAHundredRowsAreIgnored", Rows(150), true, 100},
        ListCase{"ExtraMayBeMissingOrNull", R"({"scores":[{"name":"A","score":5},{"name":"B","score":4,"extra":null}]})",
                 true, 2},
        ListCase{"NotJson", "<html>Bad Gateway</html>", false, 0},
        ListCase{"CutShort", Rows(3).substr(0, 40), false, 0},
        ListCase{"NotAnObject", "[1,2,3]", false, 0},
        ListCase{"NoScores", R"({"period":"all"})", false, 0},
        ListCase{"ScoresNotAnArray", R"({"scores":{"name":"A"}})", false, 0},
        ListCase{"ScoreAsText", R"({"scores":[{"name":"A","score":"5"}]})", false, 0},
        ListCase{"ScoreNegative", R"({"scores":[{"name":"A","score":-5}]})", false, 0},
        ListCase{"ScoreBeyondAnInt", R"({"scores":[{"name":"A","score":99999999999}]})", false, 0},
        ListCase{"ScoreFractional", R"({"scores":[{"name":"A","score":1.5}]})", false, 0},
        ListCase{"NoName", R"({"scores":[{"score":5}]})", false, 0},
        ListCase{"NameOnlyControls", R"({"scores":[{"name":"\u0001\n","score":5}]})", false, 0},
        ListCase{"RowNotAnObject", R"({"scores":[7]})", false, 0}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST(ScoreList, NamesLoseControlCharactersAndOthersThanAsciiAreMarkedForTheFont) {
    std::vector<OnlineScore> rows;
    std::string error;
    ASSERT_TRUE(ParseScoreList(R"({"scores":[{"name":"Ann\u0007\tie","score":7,"extra":"Stage 2\r\n"},)"
                               R"({"name":"Zo\u00eb","score":6,"extra":"x"}]})",
                               rows, error));
    // The bell and the tab are taken out and nothing is put in their place, so the two halves of
    // the name join up.
    EXPECT_EQ(rows[0].name, "Annie");
    EXPECT_EQ(rows[0].extra, "Stage 2");
    EXPECT_EQ(rows[0].score, 7);
    // The letter U+00EB becomes the two bytes C3 AB, and the three bytes EF BB BF are put in
    // front. A name that is plain ASCII, such as the one in the first row, gets no such mark.
    EXPECT_EQ(rows[1].name, "\xEF\xBB\xBFZo\xC3\xAB");  // the font reads it as UTF-8
}

TEST(ScorePostBody, IsTheServicesJsonWhateverTheName) {
    nlohmann::json body = nlohmann::json::parse(ScorePostBody({"Al \"Ace\" \\", 1234, 7, true, {}}));
    // Comparing parsed objects makes the order of the keys and the way of escaping irrelevant. It
    // also shows that an empty replay adds no "replay" key, since one key more would make the
    // objects differ.
    EXPECT_EQ(body, (nlohmann::json{{"name", "Al \"Ace\" \\"}, {"score", 1234}, {"stage", 7}, {"difficulty", "easy"}}));
    EXPECT_EQ(nlohmann::json::parse(ScorePostBody({"B", 1, 1, false, {}}))["difficulty"], "normal");
}

// With its replay a post names the score it expects; the stage and difficulty the service reads from the file.
TEST(ScorePostBody, CarriesTheReplayInBase64) {
    // Lengths of two, four and three bytes leave a last base64 group of two, one and three bytes,
    // which covers each way of padding. The values 0, 0x89 and 255 show that bytes are not cut off
    // at zero or spoilt by their sign.
    for (const std::vector<uint8_t>& file : {std::vector<uint8_t>{0x89, 'S'}, std::vector<uint8_t>{0, 255, 7, 1},
                                            std::vector<uint8_t>{1, 2, 3}}) {
        nlohmann::json body = nlohmann::json::parse(ScorePostBody({"Cy", 300, 4, false, file}));
        std::vector<uint8_t> decoded;
        // Decoded with the function from the server's side, so the client's encoder is held to
        // what the service can read.
        ASSERT_TRUE(DecodeBase64(body["replay"].get<std::string>(), decoded));
        EXPECT_EQ(decoded, file);
        EXPECT_EQ(body["score"], 300);
        EXPECT_FALSE(body.contains("stage"));
        EXPECT_FALSE(body.contains("difficulty"));
    }
}

class ScoreClientTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so StartScoreClients has to bear being called many
    // times in one process.
    void SetUp() override { StartScoreClients(); }
    HttpStub stub;
};

TEST_F(ScoreClientTest, FetchAsksForBothTopHundredsAndReadsThem) {
    stub.Answer(200, Rows(3));
    // The slash at the end of the address must not be doubled: the paths checked below still begin
    // with a single one. The one scripted answer serves both requests.
    OnlineLists lists = ScoreClient(stub.BaseUrl() + "/").FetchLists(kGoOn);
    ASSERT_TRUE(lists.ok) << lists.error;
    EXPECT_EQ(stub.Requests(), (std::vector<std::string>{"GET /v1/scores?period=all&limit=100",
                                                         "GET /v1/scores?period=day&limit=100"}));
    ASSERT_EQ(lists.allTime.size(), 3u);
    ASSERT_EQ(lists.lastDay.size(), 3u);
    EXPECT_EQ(lists.allTime[0].name, "P0");
    EXPECT_EQ(lists.allTime[0].score, 1000);
    EXPECT_EQ(lists.allTime[2].extra, "Stage 3, Easy");
}

struct FailureCase {
    const char* name;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*arrange)(HttpStub& stub);
    const char* errorPart;  // found in the error text
};

class ScoreClientFailureTest : public ScoreClientTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ScoreClientFailureTest, FailsWithAReasonAndNoRows) {
    GetParam().arrange(stub);
    OnlineLists lists = ScoreClient(stub.BaseUrl(), kQuick).FetchLists(kGoOn);
    EXPECT_FALSE(lists.ok);
    EXPECT_NE(lists.error.find(GetParam().errorPart), std::string::npos) << lists.error;
    stub.Release();
}

// An "error" field in the answer is shown after the status, while a body that is no JSON leaves
// the status alone. The endless answer is 64 << 20 = 67,108,864 bytes, more than the client is
// willing to read.
INSTANTIATE_TEST_SUITE_P(
    Answers, ScoreClientFailureTest,
    ::testing::Values(
        FailureCase{"GarbageJson", [](HttpStub& s) { s.Answer(200, "{\"scores\": [oops"); }, "not a JSON object"},
        FailureCase{"ServerError", [](HttpStub& s) { s.Answer(503, R"({"error":"database unavailable"})"); },
                    "503: database unavailable"},
        FailureCase{"NotFound", [](HttpStub& s) { s.Answer(404, "nothing here"); }, "404"},
        FailureCase{"HangsUp", [](HttpStub& s) { s.HangUp(); }, "Empty reply"},
        FailureCase{"TooSlow", [](HttpStub& s) { s.Hold(); }, "Operation timed out"},
        FailureCase{"HugeBody", [](HttpStub& s) { s.AnswerEndlessly(64u << 20); }, "longer than"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(ScoreClientTest, NobodyListeningFailsAtOnce) {
    std::string url = "http://127.0.0.1:" + std::to_string(HttpStub::UnusedPort());
    OnlineLists lists = ScoreClient(url, kQuick).FetchLists(kGoOn);
    EXPECT_FALSE(lists.ok);
    // Without its first letter the word is found whether the message writes it with a capital or
    // not.
    EXPECT_NE(lists.error.find("onnect"), std::string::npos) << lists.error;
    PostOutcome post = ScoreClient(url, kQuick).Post({"A", 1, 1, false, {}}, kGoOn);
    EXPECT_FALSE(post.ok);
}

TEST_F(ScoreClientTest, OnlyWebAddressesAreAskedAtAll) {
    for (const char* url : {"file:///etc", "ftp://127.0.0.1", "gopher://127.0.0.1:70"}) {
        OnlineLists lists = ScoreClient(url, kQuick).FetchLists(kGoOn);
        EXPECT_FALSE(lists.ok) << url;
        EXPECT_FALSE(lists.error.empty()) << url;
    }
}

TEST_F(ScoreClientTest, APostSendsTheGameAndReadsItsRanks) {
    stub.Answer(201, R"({"rank_all":4,"rank_day":1})");
    PostOutcome outcome = ScoreClient(stub.BaseUrl()).Post({"Nubby", 4321, 12, false, {}}, kGoOn);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.rankAllTime, 4);
    EXPECT_EQ(outcome.rankLastDay, 1);
    EXPECT_EQ(stub.Requests(), std::vector<std::string>{"POST /v1/scores"});
    // at() throws if no body was recorded, which fails the test cleanly where an index past the
    // end would not.
    EXPECT_EQ(nlohmann::json::parse(stub.Bodies().at(0)),
              (nlohmann::json{{"name", "Nubby"}, {"score", 4321}, {"stage", 12}, {"difficulty", "normal"}}));
}

TEST_F(ScoreClientTest, ARefusedPostSaysWhy) {
    const std::pair<int, std::string> answers[] = {
        {400, R"({"error":"name: 1 to 20 characters"})"},
        {429, R"({"error":"too many posts"})"},
        {200, R"({"rank_all":1,"rank_day":1})"},  // not "created": nothing was stored
    };
    for (const auto& answer : answers) {
        // Replaces the answer of the round before, so a single stub serves all three refusals.
        stub.Answer(answer.first, answer.second);
        PostOutcome outcome = ScoreClient(stub.BaseUrl(), kQuick).Post({"A", 1, 1, true, {}}, kGoOn);
        EXPECT_FALSE(outcome.ok) << answer.first;
        EXPECT_NE(outcome.error.find(std::to_string(answer.first)), std::string::npos) << outcome.error;
    }
}

TEST_F(ScoreClientTest, CancellingEndsARequestLongBeforeItsTimeOut) {
    stub.Hold();
    std::atomic<bool> cancel{false};
    // Cancels only after the stub has seen the request, so the flag strikes a request under way
    // and not one that has yet to start.
    std::thread canceller([&] {
        stub.WaitForRequests(1);
        cancel = true;
    });
    // The limits are far longer than the test should take, so only the flag can end this request
    // early. The exact error text below tells a cancelled request from one that timed out.
    OnlineLists lists = ScoreClient(stub.BaseUrl(), {5000, 600000}).FetchLists(cancel);
    // The thread refers to cancel and stub on this stack, so it must have ended before they go.
    canceller.join();
    EXPECT_FALSE(lists.ok);
    EXPECT_EQ(lists.error, "cancelled");
}

TEST(BackgroundJob, TheResultArrivesThroughPollOnceAndADroppedJobIsJoinedLater) {
    BackgroundJob<int> job;
    // Holds the worker back until the test lets it go. Without it the job could finish before the
    // checks that it is running and has no result yet.
    std::atomic<bool> go{false};
    job.Start([&go](const std::atomic<bool>&) {
        while (!go) std::this_thread::yield();
        return 42;
    });
    int result = 0;
    EXPECT_TRUE(job.Running());
    EXPECT_FALSE(job.Poll(result));
    go = true;
    while (!job.Poll(result)) std::this_thread::yield();
    EXPECT_EQ(result, 42);
    EXPECT_FALSE(job.Running());
    // The first successful Poll took the result away, so a second one finds nothing and the job
    // can be started again.
    EXPECT_FALSE(job.Poll(result));

    // Dropped while it runs: it is told to stop and joined once it has.
    job.Start([](const std::atomic<bool>& cancel) {
        while (!cancel) std::this_thread::yield();
        return 7;
    });
    job.Abandon();
    // The job is free at once, even if its worker is still in its loop. The wait below lasts until
    // no retired worker is left, so no thread outlives the test.
    EXPECT_FALSE(job.Running());
    while (RetiredWorkers() > 0) std::this_thread::yield();
}

// ---- against the real service ------------------------------------------------

class RealServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartScoreClients();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // service.
        if (!service.Started()) GTEST_FAIL() << service.Problem();
    }
    // Started anew for each test, so each begins with empty lists. Made without arguments, it also
    // takes posts that carry no replay, which the tests below rely on.
    ScoreServiceProcess service;
};

TEST_F(RealServiceTest, PostedScoresComeBackBestFirstInBothLists) {
    ScoreClient client(service.BaseUrl());
    // Ann and Cid have the same score, with the better one posted between them. The order Bob,
    // Ann, Cid therefore shows both the sorting by score and the rule for equal scores.
    const ScorePost posts[] = {{"Ann", 500, 3, true, {}}, {"Bob", 900, 7, false, {}}, {"Cid", 500, 2, false, {}}};
    for (const ScorePost& post : posts) {
        PostOutcome outcome = client.Post(post, kGoOn);
        ASSERT_TRUE(outcome.ok) << outcome.error;
        EXPECT_GE(outcome.rankAllTime, 1);
        EXPECT_GE(outcome.rankLastDay, 1);
    }
    OnlineLists lists = client.FetchLists(kGoOn);
    ASSERT_TRUE(lists.ok) << lists.error;
    for (const auto* list : {&lists.allTime, &lists.lastDay}) {
        ASSERT_EQ(list->size(), 3u);
        // Equal scores stay in the order they were posted.
        EXPECT_EQ((*list)[0].name, "Bob");
        EXPECT_EQ((*list)[1].name, "Ann");
        EXPECT_EQ((*list)[2].name, "Cid");
        EXPECT_EQ((*list)[0].score, 900);
        EXPECT_FALSE((*list)[0].extra.empty());  // the service tells the stage and the difficulty
    }
}

TEST_F(RealServiceTest, ARefusedPostIsAFailureAndStoresNothing) {
    ScoreClient client(service.BaseUrl());
    // Thirty characters are more than the service allows in a name.
    PostOutcome outcome = client.Post({std::string(30, 'x'), 10, 1, false, {}}, kGoOn);
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.error.find("400"), std::string::npos) << outcome.error;
    OnlineLists lists = client.FetchLists(kGoOn);
    ASSERT_TRUE(lists.ok) << lists.error;
    EXPECT_TRUE(lists.allTime.empty());
}

TEST_F(RealServiceTest, AStoppedServiceIsAFailure) {
    // Taken before the stop, so the client asks exactly where the service was listening a moment
    // ago.
    std::string url = service.BaseUrl();
    service.Stop();
    OnlineLists lists = ScoreClient(url, kQuick).FetchLists(kGoOn);
    EXPECT_FALSE(lists.ok);
    PostOutcome outcome = ScoreClient(url, kQuick).Post({"A", 1, 1, false, {}}, kGoOn);
    EXPECT_FALSE(outcome.ok);
}
