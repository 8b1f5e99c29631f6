// menu_tables.cpp -- the main menu and the difficulty menu as data.
#include "app/screens/menu_tables.h"

#include <strings.h>

#include "core/extra_texts.h"
#include "core/text_table.h"

namespace {
// Holds the built-in menus as constant rows and turns their ids and command texts into words and
// MenuCommand values. A row's command is either another menu's name, such as GAMEMENU, or an entry
// of kMenuCommandTexts. Row order is both the drawing order and the order in which the arrow keys
// step.
constexpr MenuItem kMainItems[] = {
    {400, 200, "logo.png", -1, kNoopCommand},
    {400, 300, nullptr, TextTutorial, kMenuCommandTexts[CommandTutorial]},
    {400, 320, nullptr, TextNewGame, "GAMEMENU"},
    {400, 340, nullptr, TextEnterContinueCode, kMenuCommandTexts[CommandContinueCode]},
    {400, 360, nullptr, TextHighScores, kMenuCommandTexts[CommandHighScore]},
    {400, 380, nullptr, TextCredits, kMenuCommandTexts[CommandCredits]},
    {400, 400, nullptr, TextInstructions, kMenuCommandTexts[CommandInstructions]},
    {400, 420, nullptr, TextQuit, kMenuCommandTexts[CommandQuit]},
    // Below the game's own items, set apart from them by a line's gap.
    {400, 460, nullptr, kExtraTextIdBase + ExtraLevelEditor, kMenuCommandTexts[CommandEditor]},
    {400, 480, nullptr, kExtraTextIdBase + ExtraMyLevels, kMenuCommandTexts[CommandUserLevels]},
    {0, 0, nullptr, -1, nullptr},
};

constexpr MenuItem kGameItems[] = {
    {400, 300, nullptr, TextChooseDifficulty, kNoopCommand},
    {400, 340, nullptr, TextEasy, kMenuCommandTexts[CommandGameEasy]},
    {400, 360, nullptr, TextNormal, kMenuCommandTexts[CommandGameNormal]},
    {400, 400, nullptr, TextMainMenu, kMenuCommandTexts[CommandMenuPop]},
    {0, 0, nullptr, -1, nullptr},
};

// Takes the length from the array type and leaves out the end marker: five rows in kGameItems
// count as 4.
template <int N>
constexpr int CountItems(const MenuItem (&)[N]) { return N - 1; }
}  // namespace

// The last number is a row index, so rows added above it shift its meaning: 2 opens the difficulty
// menu on Normal, while 0 is the logo, which the selection steps past.
const MenuDef kMenus[MenuCount + 1] = {
    {"MAINMENU", kMainItems, CountItems(kMainItems), "menuback.png", 0},  // MenuMain
    {"GAMEMENU", kGameItems, CountItems(kGameItems), "menuback.png", 2},  // MenuGame
    {nullptr, nullptr, 0, nullptr, 0},
};
static_assert(CountItems(kMainItems) == 10, "the main menu has ten items");
static_assert(CountItems(kGameItems) == 4, "the difficulty menu has four items");

bool IsSelectable(const MenuItem& item) {
    // The null test comes first because strcasecmp needs a real string.
    return item.command && strcasecmp(item.command, kNoopCommand) != 0;
}

const char* ItemText(const MenuItem& item) {
    // Id 1000 is entry 0 of the extra table. Picture rows carry -1, so callers check for a picture
    // before asking for text.
    if (item.textId >= kExtraTextIdBase) return GetExtraText(item.textId - kExtraTextIdBase);
    return GetText(item.textId);
}

MenuCommand FindMenuCommand(const char* text) {
    for (int i = 0; i < MenuCommandCount; ++i) {
        // The index is the enum value, which is why the texts must keep the order of MenuCommand.
        if (strcasecmp(kMenuCommandTexts[i], text) == 0) return static_cast<MenuCommand>(i);
    }
    return CommandUnknown;
}
