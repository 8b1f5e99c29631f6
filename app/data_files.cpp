// data_files.cpp -- the table of files the game cannot do without, and the check at start.
#include "app/data_files.h"

#include <sys/stat.h>

#include <algorithm>

#include "app/window_identity.h"
#include "audio/sound_table.h"
#include "core/fatal_error.h"
#include "playfield/playfield_graphics.h"

namespace {
// The reports of the loaders, as each prints them.
constexpr const char* kPictureReport = "Couldn't load '%s'\n";      // the picture cache, the play pictures, the fonts
constexpr const char* kSplashReport = "Couldn't load '%s'";         // the splash's own pictures
constexpr const char* kAntSheetReport = "Couldn't find \"%s\"\n";   // a scene's ant sheet
constexpr const char* kTunnelReport = "Couldn't load %s\n";         // a scene's tunnel sheet
constexpr const char* kKeyboardReport = "Couldn't load \"%s\"\n";   // the instructions' keyboard
constexpr const char* kMusicReport = "%s failed to load\n";

// Named once in the code that loads them; listed here in the order of need.
const char* const kStartPictures[] = {
    "comment.png", "tongue.png", "rock.png", "steel.png", "powicons.png", "powicons2.png", "commback.png",
    "nubby.png", "menuback.png",
};
const char* const kSplashPictures[] = {"splash.png", "sdl.png"};
const char* const kFontPictures[] = {"arial18b.png", "arial24b.png", "arial32b.png"};
const char* const kLaterPictures[] = {
    "logo.png", "logosmall.png", "menuicon.png", "nubbypain.png", "helm.png", "helmpain.png", "queen.png",
    "summaryback.png", "endgame.png", "gameover.png", "scroll.png", "scrltop.png", "scrlbot.png",
    "pinkcurlyline.png", "codeentry.png",
};
const char* const kMusic[] = {
    "sound/sndTitle.ogg", "sound/sndSceneBonus.ogg", "sound/sndEndScene.ogg", "sound/sndWinGame.ogg",
    "sound/sndLoseGame.ogg",
};

// The note the text of a failed video start sends the player to.
constexpr const char* kVideoNote = "sdl.txt";

template <size_t N>
void Add(std::vector<DataFile>& files, const char* const (&names)[N], const char* report) {
    for (const char* name : names) files.push_back({name, report});
}

bool IsThere(const std::string& name) {
    struct stat info;
    return stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}
}  // namespace

std::vector<DataFile> FilesTheGameCannotDoWithout() {
    std::vector<DataFile> files;
    Add(files, kStartPictures, kPictureReport);
    Add(files, kSplashPictures, kSplashReport);
    Add(files, kFontPictures, kPictureReport);
    Add(files, kMusic, kMusicReport);
    Add(files, kLaterPictures, kPictureReport);
    files.push_back({"keybrd.png", kKeyboardReport});
    for (int scene = 1; scene <= kSceneCount; ++scene) {
        std::string n = std::to_string(scene);
        files.push_back({"scenes/scene" + n + ".png", kPictureReport});
        files.push_back({"tunnel" + n + ".png", kTunnelReport});
        files.push_back({"ant" + n + ".png", kAntSheetReport});
        files.push_back({"sound/sndScene" + n + ".ogg", kMusicReport});
    }
    return files;
}

std::vector<std::string> FilesTheGameShips() {
    std::vector<std::string> names;
    for (const DataFile& file : FilesTheGameCannotDoWithout()) names.push_back(file.name);
    for (const SoundFile& sound : kSoundFiles) names.push_back(sound.fileName);
    names.push_back(kWindowIconFile);
    names.push_back(kVideoNote);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

const DataFile* FirstMissingDataFile(const std::vector<DataFile>& files) {
    for (const DataFile& file : files) {
        if (!IsThere(file.name)) return &file;
    }
    return nullptr;
}

void CheckDataFiles() {
    static const std::vector<DataFile> files = FilesTheGameCannotDoWithout();
    if (const DataFile* missing = FirstMissingDataFile(files)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        FatalError(missing->report, missing->name.c_str());
#pragma GCC diagnostic pop
    }
}
