// test_replay_proof.cpp -- posted replays as the score service checks them: proven games and every kind of forgery.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/game_mode.h"
#include "rules/replay_file.h"
#include "screens/replay_shelf.h"
#include "server/replay_proof.h"
#include "support/game_test.h"

namespace {
std::string Base64(const std::vector<uint8_t>& bytes) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                     (i + 2 < bytes.size() ? bytes[i + 2] : 0);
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
        for (int life = 0; life < 6; ++life) {
            PressKey(SDLK_DOWN);
            RunFrames(25, 11 + life);
            ReleaseKey(SDLK_DOWN);
            TapKey(SDLK_r);
            RunFrames(60, 33);
        }
        RunFrames(200);
        EXPECT_NE(LastGameReplay(), nullptr);
        return LastGameReplay() ? *LastGameReplay() : Replay();
    }
};
}  // namespace

TEST(Base64, DecodesWithAndWithoutPaddingAndRefusesTheRest) {
    std::vector<uint8_t> out;
    ASSERT_TRUE(DecodeBase64("TnViYnk=", out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "Nubby");
    ASSERT_TRUE(DecodeBase64("TnViYnk", out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "Nubby");
    for (const char* bad : {"TnV iYnk=", "TnViY", "Tn*i", "TnViYnk===", "TnViYnk\n"})
        EXPECT_FALSE(DecodeBase64(bad, out)) << bad;
}

TEST_F(ReplayProofTest, AFinishedGameProvesItsScoreStageAndDifficulty) {
    Replay game = PlayedGame();
    ASSERT_EQ(game.result.ended, ReplayEnd::GameOver);
    std::string posted = Base64(EncodeReplay(game));
    ReplayProof proof = ProveReplay(posted, false, 0);
    EXPECT_EQ(proof.status, 201) << proof.error;
    EXPECT_EQ(proof.score, game.result.score);
    EXPECT_EQ(proof.stage, game.result.stage);
    EXPECT_EQ(proof.difficulty, 1);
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
        const char* reason;
    };
    std::vector<uint8_t> changed = bytes, cut(bytes.begin(), bytes.end() - 9);
    changed[bytes.size() / 2] ^= 1;
    Replay higher = game, elsewhere = game, tutorial = game, left = game, tooMany = game, tooLong = game;
    higher.result.score += 1000;
    elsewhere.start.firstStage = 7;
    tutorial.start.gameType = 0;
    left.steps.resize(left.steps.size() * 3 / 4);
    for (int i = 0; i < 10000; ++i) tooMany.steps.push_back(ReplayStep::Input(0));
    tooLong.steps.insert(tooLong.steps.begin() + 2, ReplayStep::Frame(151));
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
        EXPECT_TRUE(proof.bytes.empty()) << c.what;
    }
}
