// splash_mode.cpp -- the splash picture, the library notice and the sound preload.
#include "app/screens/splash_mode.h"

#include "app/screens/menu_mode.h"
#include "audio/sound_service.h"
#include "audio/sound_table.h"
#include "core/extra_texts.h"
#include "core/fatal_error.h"
#include "core/text_table.h"
#include "gfx/dirty_region.h"
#include "gfx/font.h"
#include "gfx/image.h"
#include "gfx/image_cache.h"
#include "gfx/screen_size.h"
#include "playfield/playfield_graphics.h"

namespace {

// x that centres a text of this width on the screen.
int CentreX(int width) { return (kScreenWidth - width) >> 1; }

// The splash pictures are shown once, so they stay out of the picture cache.
void LoadOwnPicture(Image& image, const char* fileName) {
    if (!image.Load(fileName)) FatalError("Couldn't load '%s'", fileName);
}
}  // namespace

Mode* SplashMode::Update(SDL_Surface* screen, int) {
    if (started_) return this;
    started_ = true;
    DrawSplash(screen);
    // The picture must be up before the long load begins.
    FlushDirtyRegion(screen);
    LoadSounds();
    loaded_ = true;
    if (next_) return next_;
    DrawPrompt(screen);
    return this;
}

// Only a new video surface (a full-screen toggle) asks for this once the splash
// is up; before that the first Update draws everything.
void SplashMode::Redraw(SDL_Surface* screen) {
    // The Redraw that follows Enter comes in the same frame as the first Update,
    // which has just drawn everything.
    const bool justEntered = justEntered_;
    justEntered_ = false;
    if (!loaded_ || justEntered) return;
    DrawSplash(screen);
    DrawPrompt(screen);
}

void SplashMode::DrawPrompt(SDL_Surface* screen) {
    int w, h;
    getFont(18)->MeasureText(GetText(TextPressAnyKey), &w, &h);
    getFont(18)->DrawText(screen, CentreX(w), 591 - h, GetText(TextPressAnyKey));
}

void SplashMode::Enter() { justEntered_ = true; }

void SplashMode::StartAfresh() {
    loaded_ = false;
    started_ = false;
    justEntered_ = false;
    warnUnsaved_ = false;
    next_ = nullptr;
}

Mode* SplashMode::KeyDown(SDL_Surface*, SDLKey, int, int) {
    if (!loaded_) return this;
    return GetMenuMode();
}

void SplashMode::DrawSplash(SDL_Surface* screen) {
    GetImage("menuback.png")->Draw(screen, 0, 0);

    Image splash;
    LoadOwnPicture(splash, "splash.png");
    splash.Draw(screen, CentreX(splash.Width()), 150);

    const Font* font = getFont(18);
    int w, h;
    font->MeasureText(GetText(TextLibraryNotice), &w, &h);
    font->DrawText(screen, CentreX(w), 450 - h, GetText(TextLibraryNotice));
    int noticeHeight;
    font->MeasureText(GetText(TextLibraryFile), &w, &noticeHeight);
    font->DrawText(screen, CentreX(w), 450, GetText(TextLibraryFile));

    Image logos;
    LoadOwnPicture(logos, "sdl.png");
    logos.Draw(screen, CentreX(logos.Width()), 450 + noticeHeight);
    if (warnUnsaved_) DrawUnsavedWarning(screen, 450 + noticeHeight + logos.Height());
}

// Halfway between the logos and the prompt, where the splash has nothing else.
void SplashMode::DrawUnsavedWarning(SDL_Surface* screen, int logosBottom) {
    const Font* font = getFont(18);
    int w, h, promptHeight;
    font->MeasureText(GetText(TextPressAnyKey), &w, &promptHeight);
    const char* warning = GetExtraText(ExtraUnsaved);
    font->MeasureText(warning, &w, &h);
    int promptTop = 591 - promptHeight;
    font->DrawText(screen, CentreX(w), (logosBottom + promptTop - h) >> 1, warning);
}

void SplashMode::LoadSounds() {
    // The effects of play, read now so that none is read from disk the first
    // time it plays; the rest load on first use, and music is streamed.
    for (const SoundFile& sound : kSoundFiles)
        if (sound.preload) g_sound->GetSample(sound.fileName);
}

SplashMode* GetSplashMode() {
    static SplashMode mode;
    return &mode;
}

Mode* FirstMode(SDL_Surface*) {
    LoadPlayfieldGraphics();
    return GetSplashMode();
}
