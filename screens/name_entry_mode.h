// name_entry_mode.h -- asks a high scorer for a name.
#ifndef SNUFFLEWICK_SCREENS_NAME_ENTRY_MODE_H
#define SNUFFLEWICK_SCREENS_NAME_ENTRY_MODE_H

#include <SDL.h>

#include <string>

#include "app/screens/mode.h"
#include "online/background_job.h"
#include "online/score_client.h"
#include "screens/text_field.h"

class Image;

// Names never grow past what the field and the high-score table show whole.
constexpr size_t kMaxNameLength = 20;

// The character a key adds to a name, or 0 for none: printable ASCII from the
// main keyboard (letters upper-cased while shifted) and the keypad's digits and
// signs. ';' is refused: the settings file would end the stored name there.
char NameCharForKey(SDLKey key, bool shifted);

// The name without its leading and trailing blanks; "" for a blank name.
std::string TrimmedName(const std::string& name);

// Congratulates the player and takes a name for the local high-score table;
// with a score service, then offers to post the score online.
class NameEntryMode : public Mode {
public:
    // Typing the name; asked whether to post; waiting for the service; asked
    // whether to try a failed post again.
    enum Step { Typing, AskPost, Posting, AskRetry };

    NameEntryMode();

    void SetScore(int score);

    void Enter() override;
    Mode* Update(SDL_Surface* screen, int frameMs) override;
    void Redraw(SDL_Surface* screen) override;
    Mode* KeyDown(SDL_Surface* screen, SDLKey key, int x, int y) override;
    Mode* KeyUp(SDL_Surface* screen, SDLKey key, int x, int y) override;
    // Only while the name is typed: at the questions about posting the
    // volume keys are the volume keys again.
    bool TakesTyping() const override { return step_ == Typing; }
    // As at program start: no name typed yet, no shift held, no score.
    void StartAfresh();
    void Leave() override;

    const TextField& Field() const { return field_; }
    int Score() const { return score_; }
    Step CurrentStep() const { return step_; }
    const char* Prompt() const { return prompt_; }

private:
    // Stores the name and score; the mode that follows, or null to stay.
    Mode* Submit(SDL_Surface* screen);
    // Keys while a question about posting is up, or while the post runs.
    Mode* Answer(SDL_Surface* screen, SDLKey key);
    void StartPost(SDL_Surface* screen);
    // Says that the score could not be saved, and why.
    void DrawNotSavedNotice(SDL_Surface* screen);
    // Puts text in the prompt's place, wiping the old prompt first.
    void ShowPrompt(SDL_Surface* screen, const char* text);

    TextField field_;
    int score_ = 0;
    Image* background_;
    const char* prompt_ = "";
    Step step_ = Typing;
    ScorePost post_;
    Mode* afterPost_ = nullptr;  // where the screen goes once posting is done with
    BackgroundJob<PostOutcome> posting_;
};

NameEntryMode* GetNameEntryMode();

#endif
