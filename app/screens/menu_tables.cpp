// menu_tables.cpp -- the main menu and the difficulty menu as data.
#include "app/screens/menu_tables.h"

#include <strings.h>

namespace {
constexpr MenuItem kMainItems[] = {
    {400, 200, "logo.png", -1, kNoopCommand},
    {400, 300, nullptr, 1, "SYSMODETUTORIAL"},   // "Tutorial"
    {400, 320, nullptr, 3, "GAMEMENU"},          // "New Game"
    {400, 340, nullptr, 4, "SYSCONTINUECODE"},   // "Enter Continue Code"
    {400, 360, nullptr, 5, "SYSHIGHSCORE"},      // "High Scores"
    {400, 380, nullptr, 6, "SYSCREDITS"},        // "Credits"
    {400, 400, nullptr, 2, "SYSINSTRUCTION"},    // "Instructions"
    {400, 420, nullptr, 7, "SYSQUIT"},           // "Quit"
    {0, 0, nullptr, -1, nullptr},
};

constexpr MenuItem kGameItems[] = {
    {400, 300, nullptr, 8, kNoopCommand},        // "Choose Difficulty:"
    {400, 340, nullptr, 9, "SYSMODEGAMEEASY"},   // "Easy"
    {400, 360, nullptr, 10, "SYSMODEGAMENORMAL"},// "Normal"
    {400, 400, nullptr, 11, "SYSMENUPOP"},       // "Main Menu"
    {0, 0, nullptr, -1, nullptr},
};

template <int N>
constexpr int CountItems(const MenuItem (&)[N]) { return N - 1; }
}  // namespace

const MenuDef kMenus[MenuCount + 1] = {
    {"MAINMENU", kMainItems, CountItems(kMainItems), "menuback.png", 0},  // MenuMain
    {"GAMEMENU", kGameItems, CountItems(kGameItems), "menuback.png", 2},  // MenuGame
    {nullptr, nullptr, 0, nullptr, 0},
};
static_assert(CountItems(kMainItems) == 8, "the main menu has eight items");
static_assert(CountItems(kGameItems) == 4, "the difficulty menu has four items");

bool IsSelectable(const MenuItem& item) {
    return item.command && strcasecmp(item.command, kNoopCommand) != 0;
}
