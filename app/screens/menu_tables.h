// menu_tables.h -- the built-in menus: items with a label and a command, and the commands.
#ifndef SNUFFLEWICK_APP_SCREENS_MENU_TABLES_H
#define SNUFFLEWICK_APP_SCREENS_MENU_TABLES_H

// A text id at or above this names a text of the extra table (core/extra_texts.h).
constexpr int kExtraTextIdBase = 1000;

struct MenuItem {
    int centreX, centreY;   // screen point the item is centred on
    const char* picture;    // picture file, or null for a text item
    int textId;             // text of a text item; -1 for a picture
    const char* command;    // carried out when chosen; null only in the end marker
};

struct MenuDef {
    const char* name;       // a command equal to it opens this menu
    const MenuItem* items;  // ended by an item with a null command
    int itemCount;          // items before the end marker
    const char* background; // picture under the menu, or null for black
    int firstItem;          // item to select when the menu is opened
};

enum MenuId { MenuMain, MenuGame, MenuCount };

// The commands an item may carry besides the name of a menu to open.
enum MenuCommand {
    CommandMenuPop,
    CommandTutorial,
    CommandGameEasy,
    CommandGameNormal,
    CommandContinueCode,
    CommandInstructions,
    CommandHighScore,
    CommandCredits,
    CommandQuit,
    CommandNoop,
    CommandEditor,
    CommandUserLevels,
    MenuCommandCount,
    CommandUnknown = -1
};

// The text of each command, as items carry it and the menu matches it
// (without regard to case). Ordered by MenuCommand.
constexpr const char* kMenuCommandTexts[MenuCommandCount] = {
    "SYSMENUPOP",         // CommandMenuPop
    "SYSMODETUTORIAL",    // CommandTutorial
    "SYSMODEGAMEEASY",    // CommandGameEasy
    "SYSMODEGAMENORMAL",  // CommandGameNormal
    "SYSCONTINUECODE",    // CommandContinueCode
    "SYSINSTRUCTION",     // CommandInstructions
    "SYSHIGHSCORE",       // CommandHighScore
    "SYSCREDITS",         // CommandCredits
    "SYSQUIT",            // CommandQuit
    "NOOP",               // CommandNoop
    "SYSEDITOR",          // CommandEditor
    "SYSUSERLEVELS",      // CommandUserLevels
};

// The command a text names, or CommandUnknown.
MenuCommand FindMenuCommand(const char* text);

// Indexed by MenuId and ended by an entry with a null name.
extern const MenuDef kMenus[MenuCount + 1];

// Items that are labels or pictures carry this command and cannot be chosen.
constexpr const char* kNoopCommand = kMenuCommandTexts[CommandNoop];

bool IsSelectable(const MenuItem& item);
// The words of a text item, from the fixed table or the extra one.
const char* ItemText(const MenuItem& item);

#endif
