// name_entry_mode.cpp -- the high-score name entry: congratulations and the name field.
#include "screens/name_entry_mode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/screens/menu_mode.h"
#include "core/extra_texts.h"
#include "core/text_table.h"
#include "gfx/font.h"
#include "gfx/image.h"
#include "gfx/image_cache.h"
#include "gfx/screen_size.h"
#include "online/score_server.h"
#include "rules/game_mode.h"
#include "rules/game_record.h"
#include "rules/play_state.h"
#include "rules/stages.h"
#include "screens/high_score_mode.h"
#include "screens/local_score_table.h"
#include "screens/replay_shelf.h"

namespace {
constexpr const char* kBackgroundPicture = "gameover.png";
constexpr int kFieldX = 368;
constexpr int kFieldY = 332;
constexpr int kPromptY = 300;
constexpr int kNoticeY = 236;  // between the congratulations and the prompt

constexpr char kFirstPrintable = ' ';
constexpr char kLastPrintable = '~';  // the font has no glyph for DEL

// Keypad keys type what is printed on them.
char KeypadChar(SDLKey key) {
    if (key >= SDLK_KP0 && key <= SDLK_KP9) return static_cast<char>('0' + (key - SDLK_KP0));
    switch (key) {
    case SDLK_KP_PERIOD: return '.';
    case SDLK_KP_DIVIDE: return '/';
    case SDLK_KP_MULTIPLY: return '*';
    case SDLK_KP_MINUS: return '-';
    case SDLK_KP_PLUS: return '+';
    case SDLK_KP_EQUALS: return '=';
    default: return 0;
    }
}

void DrawCentred24(SDL_Surface* screen, int y, const char* text) { DrawCentredText(screen, getFont(24), y, text); }

// Whether the key is one of those a yes-or-no text lists ("Yy", "Nn").
bool KeyIn(SDLKey key, int textId) {
    // Zero is kept out because strchr would find it at the text's end; the upper bound stops a
    // larger key code from being cut down to a character that happens to be listed.
    return key > 0 && key < 128 && std::strchr(GetText(textId), static_cast<char>(key)) != nullptr;
}
}  // namespace

char NameCharForKey(SDLKey key, bool shifted) {
    // Keys past the ASCII range (keypad, function keys, modifiers) would alias
    // unrelated characters through their low byte.
    if (key >= 256) return KeypadChar(key);
    // Codes 128 to 255 are refused by the range check whether char is signed or not: they turn
    // negative and fall below the blank, or stay above '~'.
    char ch = static_cast<char>(key);
    if (ch < kFirstPrintable || ch > kLastPrintable || ch == ';') return 0;
    if (shifted && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return ch;
}

std::string TrimmedName(const std::string& name) {
    size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    size_t last = name.find_last_not_of(' ');
    // For "  Al " first is 2 and last is 3, so two characters are kept.
    return name.substr(first, last - first + 1);
}

NameEntryMode::NameEntryMode()
    : field_(GetImage(kBackgroundPicture), kFieldX, kFieldY), background_(GetImage(kBackgroundPicture)) {}

void NameEntryMode::SetScore(int score) { score_ = score; }

void NameEntryMode::StartAfresh() {
    field_.SetText("");
    field_.leftShift = field_.rightShift = false;
    score_ = 0;
    prompt_ = "";
    step_ = Typing;
}

void NameEntryMode::Enter() {
    // The field keeps the name typed last time, offered again.
    prompt_ = GetText(TextEnterYourName);
    step_ = Typing;
}

void NameEntryMode::Leave() {
    posting_.Abandon();
}

Mode* NameEntryMode::Update(SDL_Surface* screen, int) {
    PostOutcome outcome;
    if (step_ == Posting && posting_.Poll(outcome)) {
        if (outcome.ok) return afterPost_;
        fprintf(stderr, "Couldn't post the high score to '%s': %s\n", ScoreServer().c_str(), outcome.error.c_str());
        // post_ stays as it is, so a yes to the retry sends the same name and score without a
        // second entry in the local table.
        step_ = AskRetry;
        ShowPrompt(screen, GetText(TextPostFailed));
    }
    if (step_ == Typing && field_.CursorPhaseChanged()) {
        field_.Erase(screen);
        field_.Draw(screen);
    }
    return this;
}

void NameEntryMode::Redraw(SDL_Surface* screen) {
    background_->Draw(screen, 0, 0);
    DrawCentred24(screen, 150, GetText(TextCongratulations));
    DrawCentred24(screen, 182, GetText(TextGotHighScore));
    DrawCentred24(screen, kPromptY, prompt_);
    if (step_ != Typing && !LocalScoresSaveProblem().empty()) DrawNotSavedNotice(screen);
    if (step_ == Typing) {
        field_.Draw(screen);
    } else {
        field_.DrawWithoutCursor(screen);  // the name stands still under the question
    }
}

Mode* NameEntryMode::KeyDown(SDL_Surface* screen, SDLKey key, int, int) {
    if (step_ != Typing) return Answer(screen, key);
    // The field is wiped before its text changes and drawn again at the end, so a branch that goes
    // on typing has to reach that Draw.
    field_.Erase(screen);
    switch (key) {
    case SDLK_BACKSPACE:
        field_.RemoveLastChar();
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        // Submit also returns non-null when it stays on this screen to ask about posting.
        // Returning here then keeps the Draw below from bringing the cursor back. Null means a
        // blank name, and typing goes on.
        if (Mode* next = Submit(screen)) return next;
        break;
    case SDLK_LSHIFT:
        field_.leftShift = true;
        break;
    case SDLK_RSHIFT:
        field_.rightShift = true;
        break;
    default:
        if (char ch = NameCharForKey(key, field_.leftShift || field_.rightShift)) {
            // Checked before adding: the 20th character is taken, a 21st ignored.
            if (field_.GetText().size() < kMaxNameLength) field_.AddChar(ch);
        }
        break;
    }
    field_.Draw(screen);
    return this;
}

Mode* NameEntryMode::KeyUp(SDL_Surface*, SDLKey key, int, int) {
    if (key == SDLK_RSHIFT) field_.rightShift = false;
    if (key == SDLK_LSHIFT) field_.leftShift = false;
    return this;
}

Mode* NameEntryMode::Submit(SDL_Surface* screen) {
    // The settings file trims blanks around a value, so the table keeps the
    // name as it will read back; a name of blanks only is no name.
    std::string name = TrimmedName(field_.GetText());
    if (name.empty()) return nullptr;
    LocalScoreTable& table = GetLocalScores();
    LocalScoreTable before = table;
    bool entered = table.Insert(name.c_str(), score_);
    if (entered) KeepEntryReplay(before, table, name, score_);
    Mode* next = entered ? static_cast<Mode*>(GetHighScoreMode()) : GetMenuMode();
    // Saved now, not only at the end of the run: a crash or a kill later keeps it.
    if (entered && !SaveLocalScoresNow()) DrawNotSavedNotice(screen);
    if (ScoreServer().empty()) return next;
    const GameRecord& record = GetGameRecord();
    post_ = {name, score_, std::clamp(record.stage, 1, LastStage), GetPlayState().difficulty == DifficultyEasy, {}};
    // The game just played goes along, for the service to play again; a
    // tutorial's it would refuse, so that one goes as claims alone (which
    // only a service that trusts claims takes).
    const Replay* played = LastGameReplay();
    if (played && played->start.gameType != 0) post_.replay = EncodeReplay(*played);
    afterPost_ = next;
    step_ = AskPost;
    field_.DrawWithoutCursor(screen);
    ShowPrompt(screen, GetText(TextPostOnline));
    return this;
}

Mode* NameEntryMode::Answer(SDL_Surface* screen, SDLKey key) {
    // Shift presses are noted here too, because KeyUp clears these flags in every step.
    if (key == SDLK_LSHIFT) field_.leftShift = true;
    if (key == SDLK_RSHIFT) field_.rightShift = true;
    if (step_ == Posting) {
        // Escape stops waiting for a slow service: the table is already saved.
        if (key != SDLK_ESCAPE) return this;
        posting_.Abandon();
        return afterPost_;
    }
    // The first question and the retry share this path; a key that is neither yes, no nor Escape
    // leaves the question up.
    if (KeyIn(key, TextYesKeys)) {
        StartPost(screen);
        return this;
    }
    if (KeyIn(key, TextNoKeys) || key == SDLK_ESCAPE) return afterPost_;
    return this;
}

void NameEntryMode::StartPost(SDL_Surface* screen) {
    StartScoreClients();
    ScoreClient client(ScoreServer());
    // A local copy lets the lambda capture the post by value. Naming post_ inside it would capture
    // this, and the job would read a member that the screen can change.
    ScorePost post = post_;
    posting_.Start([client, post](const std::atomic<bool>& cancel) { return client.Post(post, cancel); });
    step_ = Posting;
    ShowPrompt(screen, GetExtraText(ExtraPosting));
}

// Under the congratulations, while the question about posting is asked: the
// high-score page says it again.
void NameEntryMode::DrawNotSavedNotice(SDL_Surface* screen) {
    std::string notice = GetExtraText(ExtraNotSaved) + LocalScoresSaveProblem();
    DrawCentredText(screen, getFont(18), kNoticeY, notice.c_str());
}

void NameEntryMode::ShowPrompt(SDL_Surface* screen, const char* text) {
    int w, h;
    getFont(24)->MeasureText(prompt_, &w, &h);
    if (w > 0) background_->DrawPart(screen, ScreenCentredX(w), kPromptY, ScreenCentredX(w), kPromptY, w, h);
    prompt_ = text;
    DrawCentred24(screen, kPromptY, prompt_);
}

NameEntryMode* GetNameEntryMode() {
    static NameEntryMode mode;
    return &mode;
}
