// test_replay_proof.cpp -- posted replays as the score service checks them: proven games and every kind of forgery.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "rules/game_mode.h"
#include "rules/replay_file.h"
#include "screens/replay_shelf.h"
#include "server/replay_proof.h"
#include "support/game_test.h"
#include "support/score_service.h"

namespace {
// Plays a real game through the play mode and checks that ProveReplay and a running score service
// accept its replay, while altered copies are turned down. The replay goes through EncodeReplay
// and Base64, then either straight into ProveReplay or by PostBody and Request to the service's
// HTTP port. A forgery is a copy of the genuine game or its bytes with one thing altered. In the
// service test the forgeries have to be posted before the genuine game, because the list is
// checked to be empty between the two.
std::string Base64(const std::vector<uint8_t>& bytes) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                     (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        // A group of three bytes gives four characters, and those past the last one that carries
        // data become '='. Five bytes need (5 * 4 + 2) / 3 = 7 characters: in the second group i
        // is 3, so the places are 4 to 7, and place 7 is filled with '='.
        for (int k = 0; k < 4; ++k)
            out += i * 4 / 3 + k < (bytes.size() * 4 + 2) / 3 ? kAlphabet[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

class ReplayProofTest : public GameTest {
protected:
    // A Normal game from stage 1 played through the real play mode and given up with R: a finished game.
    Replay PlayedGame(GameType type = GameNormal) {
        StartMode(GetGameMode());
        GetGameMode()->NewGame(g_screen, 1, type);
        RunFrames(3);
        // Each of the six rounds holds Down for 25 frames and then taps R. The second argument
        // runs from 11 to 16, so the rounds do not all pass in the same way.
        for (int life = 0; life < 6; ++life) {
            PressKey(SDLK_DOWN);
            RunFrames(25, 11 + life);
            ReleaseKey(SDLK_DOWN);
            TapKey(SDLK_r);
            RunFrames(60, 33);
        }
        RunFrames(200);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method has to
        // return a Replay. The next line therefore tests the pointer again and falls back to an
        // empty Replay.
        EXPECT_NE(LastGameReplay(), nullptr);
        return LastGameReplay() ? *LastGameReplay() : Replay();
    }
};
}  // namespace

TEST(Base64, DecodesWithAndWithoutPaddingAndRefusesTheRest) {
    std::vector<uint8_t> out;
    ASSERT_TRUE(DecodeBase64("TnViYnk=", out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "Nubby");
    // The last three characters carry two bytes, so the missing '=' loses nothing. out still holds
    // the first result here, so the comparison also shows that decoding replaces the old contents
    // and does not append.
    ASSERT_TRUE(DecodeBase64("TnViYnk", out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "Nubby");
    // In turn: a space inside, a fifth character whose six bits cannot fill a byte, a character
    // outside the alphabet, three padding signs, and a line end after good text.
    for (const char* bad : {"TnV iYnk=", "TnViY", "Tn*i", "TnViYnk===", "TnViYnk\n"})
        EXPECT_FALSE(DecodeBase64(bad, out)) << bad;
}

TEST_F(ReplayProofTest, AFinishedGameProvesItsScoreStageAndDifficulty) {
    Replay game = PlayedGame();
    ASSERT_EQ(game.result.ended, ReplayEnd::GameOver);
    std::string posted = Base64(EncodeReplay(game));
    // With false the 0 is not taken as a claim, so the score has to come from the replay alone.
    // The last check of this test claims the true score and must pass too.
    ReplayProof proof = ProveReplay(posted, false, 0);
    EXPECT_EQ(proof.status, 201) << proof.error;
    EXPECT_EQ(proof.score, game.result.score);
    EXPECT_EQ(proof.stage, game.result.stage);
    EXPECT_EQ(proof.difficulty, 1);
    // The proof hands back the decoded file, byte for byte what was encoded before posting.
    EXPECT_EQ(proof.bytes, EncodeReplay(game));
    EXPECT_EQ(ProveReplay(posted, true, game.result.score).status, 201);
}

// Forgeries fail with 422 and the reason; a post without a replay is a 400.
TEST_F(ReplayProofTest, ForgeriesAreRefusedWithTheirReason) {
    Replay game = PlayedGame();
    std::vector<uint8_t> bytes = EncodeReplay(game);
    struct Case {
        const char* what;
        std::string posted;
        bool claim;
        int64_t claimed;
        int status;
        // Looked for as a part of the error text. An empty reason is found in any text, so for
        // those cases only the status and the presence of some error are checked.
        const char* reason;
    };
    std::vector<uint8_t> changed = bytes, cut(bytes.begin(), bytes.end() - 9);
    // Flips a single bit in the middle of the file. The result is still valid base64, so the
    // refusal has to come from the check of the file itself.
    changed[bytes.size() / 2] ^= 1;
    Replay higher = game, elsewhere = game, tutorial = game, left = game, tooMany = game, tooLong = game;
    higher.result.score += 1000;
    elsewhere.start.firstStage = 7;
    tutorial.start.gameType = 0;
    // Keeps the first three quarters of the steps, while the result still records the score and
    // the end of the whole game.
    left.steps.resize(left.steps.size() * 3 / 4);
    // No frame step stands between these inputs, so they all fall into one frame.
    for (int i = 0; i < 10000; ++i) tooMany.steps.push_back(ReplayStep::Input(0));
    // Put in after the first two steps, so the overlong frame comes early in a game that is
    // otherwise unchanged. The replay must have at least two steps for this position to exist.
    tooLong.steps.insert(tooLong.steps.begin() + 2, ReplayStep::Frame(151));
    // The totals are counted again from the altered steps. Otherwise a replay could be refused for
    // totals that do not match its steps, and the alteration meant to be tested would never be
    // reached.
    for (Replay* r : {&higher, &elsewhere, &tutorial, &left, &tooMany, &tooLong}) {
        r->result.frames = r->CountFrames();
        r->result.playMs = r->CountPlayMs();
    }
    Case cases[] = {
        {"no replay", "", false, 0, 400, "a replay is required"},
        {"not base64", "not*base64", false, 0, 400, "base64"},
        {"a changed byte", Base64(changed), false, 0, 422, "damaged"},
        {"a cut file", Base64(cut), false, 0, 422, "cut short"},
        {"a score claimed above the checked one", Base64(bytes), true, game.result.score + 1, 422,
         "is not the replay's"},
        {"a higher score recorded", Base64(EncodeReplay(higher)), false, 0, 422, "does not play to its recorded end"},
        {"another first stage", Base64(EncodeReplay(elsewhere)), false, 0, 422, "starts at stage 7"},
        {"a tutorial", Base64(EncodeReplay(tutorial)), false, 0, 422, ""},
        {"a game left before its end", Base64(EncodeReplay(left)), false, 0, 422, ""},
        {"10,000 inputs in one frame", Base64(EncodeReplay(tooMany)), false, 0, 422, "more inputs in one frame"},
        {"a frame over the cap", Base64(EncodeReplay(tooLong)), false, 0, 422, "longer than the rules allow"},
        {"too large", std::string(kMaxPostedReplayChars + 4, 'A'), false, 0, 422, "too large"},
    };
    for (const Case& c : cases) {
        ReplayProof proof = ProveReplay(c.posted, c.claim, c.claimed);
        EXPECT_EQ(proof.status, c.status) << c.what << ": " << proof.error;
        EXPECT_NE(proof.error.find(c.reason), std::string::npos) << c.what << ": " << proof.error;
        EXPECT_FALSE(proof.error.empty()) << c.what;
        // A refused proof carries no file, so its caller has nothing it could store by mistake.
        EXPECT_TRUE(proof.bytes.empty()) << c.what;
    }
}

namespace {
struct Answer {
    // Stays 0 when the connection fails or the reply is not a whole HTTP/1.1 header, so no real
    // status can be confused with it.
    int status = 0;
    std::string contentType, body;
};

// One request on a connection of its own, read to its close.
Answer Request(int port, const std::string& method, const std::string& path, const std::string& body = "") {
    Answer answer;
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return answer;
    }
    // An HTTP/1.1 connection stays open by default. The reading loop below ends only when the
    // other side closes, so the header has to ask for that.
    std::string text = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!body.empty())
        text += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    text += "\r\n" + body;
    for (size_t sent = 0; sent < text.size();) {
        // send may take only a part, so the loop goes on from what was taken. MSG_NOSIGNAL turns a
        // connection closed early into an error instead of a signal that would end the test
        // program, and an answer already sent can still be read.
        ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    std::string reply;
    char buffer[65536];
    ssize_t n;
    while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) reply.append(buffer, static_cast<size_t>(n));
    close(fd);
    size_t end = reply.find("\r\n\r\n");
    if (reply.compare(0, 9, "HTTP/1.1 ") != 0 || end == std::string::npos) return answer;
    answer.status = std::atoi(reply.c_str() + 9);
    size_t type = reply.find("Content-Type: ");
    // The comparison with end keeps out a match inside the body and also the not-found value,
    // which is larger than any position. 14 is the length of "Content-Type: ".
    if (type < end) answer.contentType = reply.substr(type + 14, reply.find("\r\n", type) - type - 14);
    answer.body = reply.substr(end + 4);
    return answer;
}

int PortOf(const ScoreServiceProcess& service) {
    return std::atoi(service.BaseUrl().substr(service.BaseUrl().rfind(':') + 1).c_str());
}

std::string PostBody(const std::string& name, const std::string& replay, const nlohmann::json& extra = {}) {
    nlohmann::json body{{"name", name}, {"replay", replay}};
    // The extra fields come last, so they can add a claim or replace a field set above. With the
    // default there is nothing to go through.
    for (auto it = extra.begin(); it != extra.end(); ++it) body[it.key()] = it.value();
    return body.dump();
}

// The service stores what a replay proves, with the replay, and serves it
// back; a post without one, or with a forgery, stores nothing.
TEST_F(ReplayProofTest, TheServiceStoresWhatTheReplayProvesAndNothingForged) {
    Replay game = PlayedGame();
    ASSERT_EQ(game.result.ended, ReplayEnd::GameOver);
    const std::vector<uint8_t> bytes = EncodeReplay(game);
    ScoreServiceProcess service(false);
    // A machine where the service cannot be started skips this test and does not fail it.
    if (!service.Started()) GTEST_SKIP() << service.Problem();
    const int port = PortOf(service);

    std::vector<uint8_t> changed = bytes, cut(bytes.begin(), bytes.end() - 9);
    changed[bytes.size() / 2] ^= 1;
    Replay elsewhere = game, easier = game, tooMany = game, tooLong = game;
    elsewhere.start.firstStage = 7;
    easier.start.difficulty = 0;
    for (int i = 0; i < 10000; ++i) tooMany.steps.push_back(ReplayStep::Input(0));
    tooLong.steps.insert(tooLong.steps.begin() + 2, ReplayStep::Frame(151));
    for (Replay* r : {&elsewhere, &easier, &tooMany, &tooLong}) {
        r->result.frames = r->CountFrames();
        r->result.playMs = r->CountPlayMs();
    }
    const int64_t score = game.result.score;
    struct Case {
        const char* what;
        std::string body;
        int status;
        const char* reason;
    };
    // The three cases with something claimed send the genuine replay and one field that
    // contradicts it. The others alter the file, garble it or leave it out.
    const Case forgeries[] = {
        {"no replay", R"({"name":"Ann","score":100,"stage":3,"difficulty":"normal"})", 400, "a replay is required"},
        {"a changed byte", PostBody("Ann", Base64(changed)), 422, "damaged"},
        {"a cut file", PostBody("Ann", Base64(cut)), 422, "cut short"},
        {"another first stage", PostBody("Ann", Base64(EncodeReplay(elsewhere))), 422, "starts at stage 7"},
        {"another difficulty", PostBody("Ann", Base64(EncodeReplay(easier))), 422, ""},
        {"another difficulty claimed", PostBody("Ann", Base64(bytes), {{"difficulty", "easy"}}), 422,
         "difficulty sent"},
        {"another stage claimed", PostBody("Ann", Base64(bytes), {{"stage", game.result.stage + 1}}), 422,
         "stage sent"},
        {"a score claimed above the checked one", PostBody("Ann", Base64(bytes), {{"score", score + 1}}), 422,
         "is not the replay's"},
        {"10,000 inputs in one frame", PostBody("Ann", Base64(EncodeReplay(tooMany))), 422, "more inputs"},
        {"a frame over the cap", PostBody("Ann", Base64(EncodeReplay(tooLong))), 422, "longer than the rules"},
        {"not base64", PostBody("Ann", "not*base64"), 400, "base64"},
    };
    for (const Case& c : forgeries) {
        Answer answer = Request(port, "POST", "/v1/scores", c.body);
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
        EXPECT_NE(answer.body.find(c.reason), std::string::npos) << c.what << ": " << answer.body;
    }
    Answer empty = Request(port, "GET", "/v1/scores");
    EXPECT_EQ(nlohmann::json::parse(empty.body)["scores"].size(), 0u) << "a forgery was stored";

    // The name goes out with a blank on each side and is expected back from the list as "Ann".
    // Stage and difficulty are not sent, so the ones in the answer come from the replay.
    Answer posted = Request(port, "POST", "/v1/scores", PostBody(" Ann ", Base64(bytes), {{"score", score}}));
    ASSERT_EQ(posted.status, 201) << posted.body;
    nlohmann::json ranks = nlohmann::json::parse(posted.body);
    EXPECT_EQ(ranks["rank_all"], 1);
    EXPECT_EQ(ranks["rank_day"], 1);
    EXPECT_EQ(ranks["score"], score);
    EXPECT_EQ(ranks["stage"], game.result.stage);
    EXPECT_EQ(ranks["difficulty"], "normal");
    const int64_t id = ranks["id"];

    nlohmann::json entry = nlohmann::json::parse(Request(port, "GET", "/v1/scores?period=day").body)["scores"][0];
    EXPECT_EQ(entry["id"], id);
    EXPECT_EQ(entry["name"], "Ann");
    EXPECT_EQ(entry["score"], score);
    EXPECT_EQ(entry["replay"], "/v1/replays/" + std::to_string(id));
    Answer replay = Request(port, "GET", entry["replay"].get<std::string>());
    EXPECT_EQ(replay.status, 200);
    EXPECT_EQ(replay.contentType, "application/x-snufflewick-replay");
    // The string is built from the whole range and not from a C string, so zero bytes in the file
    // are compared as well.
    EXPECT_EQ(replay.body, std::string(bytes.begin(), bytes.end()));
    EXPECT_NE(Request(port, "GET", "/").body.find("href=\"/v1/replays/" + std::to_string(id) + "\""),
              std::string::npos);
    // An id that was not given out, zero, one that is not a number, and none at all.
    for (const char* missing : {"/v1/replays/999", "/v1/replays/0", "/v1/replays/x1", "/v1/replays/"})
        EXPECT_EQ(Request(port, "GET", missing).status, 404) << missing;

    // A replay of a whole game fits the route's larger body; other routes keep the small limit.
    std::string padded = PostBody("Bob", Base64(bytes), {{"pad", std::string(200 * 1024, 'x')}});
    // Ann's replay is accepted again under another name, and the unknown field "pad" does no harm.
    // The padding alone is 204,800 bytes, so the route's limit lies above that and below the
    // 307,200 bytes of the next request.
    EXPECT_EQ(Request(port, "POST", "/v1/scores", padded).status, 201);
    EXPECT_EQ(Request(port, "POST", "/v1/scores", std::string(300 * 1024, ' ')).status, 413);
}
}  // namespace
