// test_online_views.cpp -- the high-score page's online lists and the name entry's posting, against a loopback service.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/screens/menu_mode.h"
#include "core/extra_texts.h"
#include "core/text_table.h"
#include "gfx/font.h"
#include "online/background_job.h"
#include "online/score_server.h"
#include "rules/game_mode.h"
#include "rules/game_record.h"
#include "rules/play_state.h"
#include "screens/high_score_mode.h"
#include "screens/local_score_table.h"
#include "screens/name_entry_mode.h"
#include "tests/support/game_test.h"
#include "tests/support/http_stub.h"

namespace {
// Builds the body of a list answer. Rows differ in name and score and share the other two fields.
// Starting from json::array() makes an empty list come out as [] and not as null.
std::string List(const char* period, const std::vector<std::pair<std::string, int>>& rows) {
    nlohmann::json scores = nlohmann::json::array();
    for (const auto& row : rows) {
        scores.push_back({{"name", row.first}, {"score", row.second}, {"extra", "Stage 4, Normal"},
                          {"when", "2026-12-18T10:00:00Z"}});
    }
    return nlohmann::json{{"period", period}, {"scores", scores}}.dump();
}
}  // namespace

// A page or a name entry whose score service is the test's stub.
class OnlineTest : public GameTest {
protected:
    std::vector<std::string> log;
    ScriptedMode before{"M", log};
    HttpStub stub;

    void SetUp() override {
        GameTest::SetUp();
        // The service address is global. It is set to this test's own stub here and cleared in
        // TearDown, so later tests do not ask a stub that is gone.
        SetScoreServer(stub.BaseUrl());
    }
    void TearDown() override {
        SetScoreServer("");
        GameTest::TearDown();
    }

    // The scripted mode hands over to the given mode during the single frame, as a real screen
    // change would. A failed ASSERT returns from here and does not stop the calling test.
    void Open(Mode* mode) {
        before.nextOnUpdate = mode;
        StartMode(&before);
        RunFrames(1);
        ASSERT_EQ(g_mode, mode);
    }

    // Frames until done() or 15 s of real time: the worker threads run on
    // the real clock, however the game's clock is driven.
    bool RunUntil(const std::function<bool()>& done) {
        // The condition is tested before the deadline, so one that already holds runs no frame.
        // Frames have to keep running while waiting, because the game picks up a worker's result
        // in its own loop; the short sleep leaves the worker time. A timeout returns false, which
        // the callers turn into a failure.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Whether the white 24-pixel text id stands centred on the screen at y.
    bool ShowsCentred(int textId, int y) const { return ShowsCentred(GetText(textId), y); }
    // Measures the text and looks at the box it would fill when centred: a width of 200 puts the
    // left edge at (800 - 200) / 2 = 300. More than 20 pure white pixels in that box count as
    // shown.
    bool ShowsCentred(const char* text, int y) const {
        int w, h;
        getFont(24)->MeasureText(text, &w, &h);
        return CountPixels((800 - w) / 2, y, w, h, 0xFFFFFF) > 20;
    }
    // Centres vertically as well: a text 24 pixels high would be looked for at y = (600 - 24) / 2
    // = 288.
    bool ShowsMiddle(int textId) const {
        int w, h;
        getFont(24)->MeasureText(GetText(textId), &w, &h);
        return ShowsCentred(textId, (600 - h) / 2);
    }
};

// ---- the high-score page ----------------------------------------------------

class OnlinePageTest : public OnlineTest {
protected:
    HighScoreMode* page = nullptr;
    void SetUp() override {
        OnlineTest::SetUp();
        page = GetHighScoreMode();
        Open(page);
    }
    // Tells that a download is over, not that it worked; callers check OnlineLoaded for that.
    bool Ended() const { return !page->Downloading(); }
};

TEST_F(OnlinePageTest, TheDownloadRunsBehindTheNoticeAndFillsBothLists) {
    // The stub is held before the key is pressed, so the answer cannot arrive before the checks on
    // the waiting state have run.
    stub.Hold();
    stub.Answer(200, List("all", {{"Ace", 900}, {"Bee", 800}, {"Cid", 700}}));
    TapKey(SDLK_SPACE);
    RunFrames(1);
    // Waits until the request has really reached the stub. Otherwise the frames below might run
    // before the worker had asked anything.
    ASSERT_TRUE(stub.WaitForRequests(1));
    // The frame loop goes on while the service thinks: the notice stays up and
    // keys are answered; the other online view waits for the same request.
    RunFrames(20);
    EXPECT_EQ(page->View(), ViewLast24Hours);
    EXPECT_TRUE(page->Downloading());
    EXPECT_TRUE(ShowsMiddle(TextDownloading));
    TapKey(SDLK_SPACE);
    RunFrames(1);
    EXPECT_EQ(page->View(), ViewAllTime);
    EXPECT_TRUE(ShowsMiddle(TextDownloading));

    stub.Release();
    ASSERT_TRUE(RunUntil([&] { return Ended(); }));
    EXPECT_TRUE(page->OnlineLoaded());
    // One download makes two requests, one for each list. The stub gives both the same body, which
    // is why the loop below expects identical rows in both lists.
    EXPECT_EQ(stub.Requests().size(), 2u);
    EXPECT_EQ(page->View(), ViewAllTime);
    for (int list = 0; list < 2; ++list) {
        EXPECT_EQ(page->OnlineName(list, 0), "Ace");
        EXPECT_EQ(page->OnlineExtra(list, 1), "Stage 4, Normal");
        EXPECT_EQ(page->OnlineScoreAt(list, 2), 700);
        // The answer has three rows, so index 3 lies past the end and reads as an empty name.
        EXPECT_EQ(page->OnlineName(list, 3), "");
    }
    ASSERT_EQ(page->Items().size(), 4u);  // the title and three rows
    EXPECT_EQ(page->Items()[0]->text, GetText(TextTitleAllTime));
    EXPECT_EQ(page->Items()[1]->text, "Ace");
    // Item 0 is the title, so item 3 is the third row of the list.
    EXPECT_EQ(page->Items()[3]->extra, "Stage 4, Normal");
    EXPECT_FALSE(ShowsMiddle(TextDownloading));

    // The lists are kept for the visit: the other view asks nothing more.
    TapKey(SDLK_SPACE);
    // Two presses lead from the all-time view round to the last 24 hours. The request count below
    // stays at 2.
    TapKey(SDLK_SPACE);
    RunFrames(1);
    EXPECT_EQ(page->View(), ViewLast24Hours);
    EXPECT_EQ(page->Items()[0]->text, GetText(TextTitleLast24Hours));
    EXPECT_EQ(stub.Requests().size(), 2u);
}

// The status is 200 but the body is not JSON, so success depends on the content as well. The page
// switches to the message view while the button of the last 24 hours stays marked as current.
TEST_F(OnlinePageTest, AFailedDownloadShowsTheMessageAndTheNextAskTriesAgain) {
    stub.Answer(200, "this is no list");
    TapKey(SDLK_SPACE);
    RunFrames(1);
    ASSERT_TRUE(RunUntil([&] { return Ended(); }));
    RunFrames(1);
    EXPECT_EQ(page->View(), ViewMessage);
    EXPECT_FALSE(page->OnlineLoaded());
    EXPECT_TRUE(ShowsMiddle(TextDownloadFailed));
    EXPECT_EQ(page->Button(ViewLast24Hours).state, HighScoreButton::Current);

    stub.Answer(200, List("day", {{"Dee", 50}}));
    TapKey(SDLK_SPACE);  // from the message view: the last 24 hours again
    ASSERT_TRUE(RunUntil([&] { return page->OnlineLoaded(); }));
    EXPECT_EQ(page->View(), ViewLast24Hours);
    EXPECT_EQ(page->Items()[1]->text, "Dee");
}

// Escape does not wait for the worker: the mode changes within a frame and the page stops counting
// as downloading, although the request is still open at the stub.
TEST_F(OnlinePageTest, EscapeDuringTheDownloadLeavesAtOnceAndTheLateAnswerIsDropped) {
    stub.Hold();
    stub.Answer(200, List("all", {{"Late", 1}}));
    TapKey(SDLK_SPACE);
    RunFrames(1);
    ASSERT_TRUE(stub.WaitForRequests(1));
    TapKey(SDLK_ESCAPE);
    RunFrames(1);
    EXPECT_EQ(g_mode, GetMenuMode());
    EXPECT_FALSE(page->Downloading());

    stub.Release();  // the answer arrives with nobody waiting for it
    // The abandoned worker has to finish before the checks mean anything. The five frames after it
    // give a wrongly kept answer the chance to appear in the lists.
    ASSERT_TRUE(RunUntil([] { return RetiredWorkers() == 0; }));
    RunFrames(5);
    EXPECT_FALSE(page->OnlineLoaded());
    EXPECT_EQ(page->OnlineName(0, 0), "");

    // The next visit asks again, from the start.
    before.nextOnUpdate = page;
    StartMode(&before);
    RunFrames(1);
    ASSERT_EQ(g_mode, page);
    EXPECT_EQ(page->View(), ViewLocal);
    // The stub still holds the same answer, so "Late" shows up now that a visit is waiting for it.
    TapKey(SDLK_SPACE);
    ASSERT_TRUE(RunUntil([&] { return page->OnlineLoaded(); }));
    EXPECT_EQ(page->Items()[1]->text, "Late");
}

TEST_F(OnlinePageTest, AnAnswerArrivingOnTheLocalViewIsKeptWithoutChangingTheView) {
    stub.Hold();
    stub.Answer(200, List("all", {{"Eve", 3}}));
    TapKey(SDLK_SPACE);
    RunFrames(1);
    ASSERT_TRUE(stub.WaitForRequests(1));
    // The click uses the button's own position, and a frame runs after the press and another after
    // the release. This returns to the local view while the request is still held.
    MoveMouse(page->Button(ViewLocal).x, page->Button(ViewLocal).y);
    MouseButton(SDL_BUTTON_LEFT, true);
    RunFrames(1);
    MouseButton(SDL_BUTTON_LEFT, false);
    RunFrames(1);
    ASSERT_EQ(page->View(), ViewLocal);
    stub.Release();
    ASSERT_TRUE(RunUntil([&] { return page->OnlineLoaded(); }));
    // The lists are stored, but the player has gone back to the local view, so the arrival must
    // not pull the page away from it.
    EXPECT_EQ(page->View(), ViewLocal);
    EXPECT_EQ(page->Items()[0]->text, GetText(TextTitleLocal));
}

// ---- posting after the name entry ------------------------------------------

class PostingTest : public OnlineTest {
protected:
    NameEntryMode* entry = nullptr;
    void SetUp() override {
        OnlineTest::SetUp();
        // Stage and difficulty are set before the name is entered because they become part of the
        // posted body, which one of the tests compares field by field.
        GetGameRecord().stage = 4;
        GetPlayState().difficulty = DifficultyEasy;
        entry = GetNameEntryMode();
        entry->SetScore(6543);
        Open(entry);
        // Types "zoe" and Return, with one frame to handle the keys. The tests of this fixture
        // therefore begin with the score stored locally and the entry asking whether to post.
        for (SDLKey key : {SDLK_z, SDLK_o, SDLK_e, SDLK_RETURN}) TapKey(key);
        RunFrames(1);
    }
    void Press(SDLKey key) {
        TapKey(key);
        RunFrames(1);
    }
    // The prompt and the name, changed in place, look exactly as a whole
    // redraw of the screen draws them: no trace of the earlier prompt or cursor.
    void ExpectAsIfDrawnWhole() {
        // Copies rows 290 to 359 across the full width, 800 x 70 = 56000 pixels, before the redraw
        // paints over them. That band covers the prompt at y 300 and the name.
        std::vector<Uint32> now;
        for (int y = 290; y < 360; ++y) {
            for (int x = 0; x < 800; ++x) now.push_back(Pixel(x, y));
        }
        entry->Redraw(g_screen);
        int differing = 0;
        // The index i runs in the same row by row order as the copy. Differences are added up, so
        // a mismatch gives one failure with a count and not one for every pixel.
        for (int y = 290, i = 0; y < 360; ++y) {
            for (int x = 0; x < 800; ++x, ++i) differing += Pixel(x, y) != now[i];
        }
        EXPECT_EQ(differing, 0);
    }
};

TEST_F(PostingTest, TheScoreIsStoredLocallyFirstAndThenTheQuestionIsAsked) {
    EXPECT_EQ(g_mode, entry);
    EXPECT_EQ(entry->CurrentStep(), NameEntryMode::AskPost);
    EXPECT_STREQ(entry->Prompt(), GetText(TextPostOnline));
    EXPECT_TRUE(ShowsCentred(TextPostOnline, 300));
    ExpectAsIfDrawnWhole();
    EXPECT_EQ(GetLocalScores().Name(0), "zoe");
    EXPECT_EQ(GetLocalScores().Score(0), 6543);
    // Keys that answer nothing leave the question up.
    Press(SDLK_a);
    // Return has just confirmed the name, but it does not count as a yes here: the question stays
    // and no request goes out.
    Press(SDLK_RETURN);
    EXPECT_EQ(entry->CurrentStep(), NameEntryMode::AskPost);
    EXPECT_TRUE(stub.Requests().empty());
}

// The score was stored before the question came up, so a no has nothing left to save and goes
// straight to the table.
TEST_F(PostingTest, NoGoesOnToTheTableWithoutAWordToTheService) {
    Press(SDLK_n);
    EXPECT_EQ(g_mode, GetHighScoreMode());
    EXPECT_TRUE(stub.Requests().empty());
}

TEST_F(PostingTest, YesPostsTheGameWhileTheNoticeIsUpAndThenShowsTheTable) {
    // Holding the answer keeps the entry in its Posting step long enough to check the notice.
    // After Release the mode change is what ends the wait.
    stub.Hold();
    stub.Answer(201, R"({"rank_all":1,"rank_day":1})");
    // The shift is pressed and not released, so the y that follows is typed as an upper-case
    // letter.
    PressKey(SDLK_LSHIFT);
    Press(SDLK_y);  // an upper-case Y is a yes too
    ASSERT_TRUE(stub.WaitForRequests(1));
    RunFrames(10);
    EXPECT_EQ(g_mode, entry);
    EXPECT_EQ(entry->CurrentStep(), NameEntryMode::Posting);
    EXPECT_TRUE(ShowsCentred(GetExtraText(ExtraPosting), 300));
    ExpectAsIfDrawnWhole();
    stub.Release();
    ASSERT_TRUE(RunUntil([&] { return g_mode != entry; }));
    EXPECT_EQ(g_mode, GetHighScoreMode());
    // Parsed values are compared, not text, so the order of the fields in the body does not
    // matter.
    EXPECT_EQ(nlohmann::json::parse(stub.Bodies().at(0)),
              (nlohmann::json{{"name", "zoe"}, {"score", 6543}, {"stage", 4}, {"difficulty", "easy"}}));
}

// An error status leads to the retry question, and a yes there sends a second request. The local
// table is not touched again: row 1 still reads 0 after two posts.
TEST_F(PostingTest, AFailedPostAsksToTryAgainAndYesDoesSo) {
    stub.Answer(503, R"({"error":"database unavailable"})");
    Press(SDLK_y);
    ASSERT_TRUE(RunUntil([&] { return entry->CurrentStep() == NameEntryMode::AskRetry; }));
    EXPECT_TRUE(ShowsCentred(TextPostFailed, 300));
    ExpectAsIfDrawnWhole();
    EXPECT_EQ(g_mode, entry);

    stub.Answer(201, R"({"rank_all":2,"rank_day":1})");
    Press(SDLK_y);
    ASSERT_TRUE(RunUntil([&] { return g_mode != entry; }));
    EXPECT_EQ(g_mode, GetHighScoreMode());
    EXPECT_EQ(stub.Requests().size(), 2u);
    EXPECT_EQ(GetLocalScores().Score(0), 6543);
    EXPECT_EQ(GetLocalScores().Score(1), 0);  // stored once, whatever the service did
}

TEST_F(PostingTest, NoAfterAFailureGoesOnToTheTable) {
    // Nothing listens on this port, so the connection itself fails, unlike the error status in the
    // test above. Both end in the same retry question. The address is swapped before the yes that
    // uses it.
    SetScoreServer("http://127.0.0.1:" + std::to_string(HttpStub::UnusedPort()));
    Press(SDLK_y);
    ASSERT_TRUE(RunUntil([&] { return entry->CurrentStep() == NameEntryMode::AskRetry; }));
    Press(SDLK_n);
    EXPECT_EQ(g_mode, GetHighScoreMode());
}

// Escape during the post goes on to the table at once. After the abandoned worker has ended, three
// more frames check that its late answer does not change the mode again.
TEST_F(PostingTest, EscapeStopsWaitingForASlowServiceAndTheLateAnswerIsDropped) {
    stub.Hold();
    stub.Answer(201, R"({"rank_all":1,"rank_day":1})");
    Press(SDLK_y);
    ASSERT_TRUE(stub.WaitForRequests(1));
    Press(SDLK_ESCAPE);
    EXPECT_EQ(g_mode, GetHighScoreMode());
    stub.Release();
    ASSERT_TRUE(RunUntil([] { return RetiredWorkers() == 0; }));
    RunFrames(3);
    EXPECT_EQ(g_mode, GetHighScoreMode());
}

// The entry is one object used for every score, so its step has to go back to Typing when it is
// opened again, with the prompt for the name in place of the question.
TEST_F(PostingTest, TheNextNameEntryStartsWithTyping) {
    Press(SDLK_n);
    entry->SetScore(7000);
    Open(entry);
    EXPECT_EQ(entry->CurrentStep(), NameEntryMode::Typing);
    EXPECT_TRUE(ShowsCentred(TextEnterYourName, 300));
}

