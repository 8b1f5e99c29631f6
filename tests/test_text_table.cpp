// test_text_table.cpp -- the words of the game, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/text_table.h"

namespace {
// Checks the game's text table against strings written out here, so that one changed letter or
// blank fails a test. Each entry pairs an id with its string; the first test spreads the entries
// into an array indexed by id, then walks the whole id range and compares every slot with GetText.
// The other two tests pin down details on their own: blanks at the ends of labels, a text held
// under two ids, and ids just outside the range.
struct TextCase {
    // Used unchecked as an index into an array of kTextCount strings, so it must lie in 0 to
    // kTextCount - 1. If two entries had the same id, the later one would win.
    int id;
    const char* text;
};

// Every text the table holds; ids not listed must be empty.
constexpr TextCase kExpected[] = {
    {0, "enu"}, {1, "Tutorial"}, {2, "Instructions"}, {3, "New Game"}, {4, "Enter Continue Code"},
    {5, "High Scores"}, {6, "Credits"}, {7, "Quit"}, {8, "Choose Difficulty:"}, {9, "Easy"}, {10, "Normal"},
    {11, "Main Menu"}, {12, "Local"}, {13, "Last 24 Hrs"}, {14, "All Time"}, {15, "Local High Scores"},
    {16, "Top 100 Scores in the last 24 Hours"}, {17, "Top 100 Scores of all Time"},
    {18, "(press spacebar for top 100 high scores in the last 24 hrs)"},
    {19, "(press spacebar for top 100 high scores of all time)"}, {20, "Downloading High Scores..."},
    {21, "We're sorry, we were not able to download high scores"}, {23, "(press spacebar for local high scores)"},
    {24, "Press any key to continue..."}, {25, "Loading..."}, {26, "Scene "}, {27, "Stage "},
    {28, "Highest Stage "}, {29, "Stage "}, {30, " Complete"}, {31, "  Score "}, {32, "Total Score "},
    {33, "Lives "}, {34, "Ants "}, {35, "Tokens "}, {36, "Power Ups "}, {37, "Time "}, {38, "Bonus Timer "},
    {39, "Ants Cleared Bonus "}, {40, "Total Level Score "}, {41, "Extra Life!"}, {42, "Steel Tongue"},
    {43, "Fast Tongue"}, {44, "Ant Freeze"}, {45, "Tongue Drill"}, {46, "Game Paused"},
    {47, "(press spacebar to continue)"}, {48, "Your Continue Code is:"}, {49, "Thanks for playing"},
    {50, "Congratulations!"}, {51, "You got a High Score!"}, {52, "Please enter your name:"},
    {53, "Post High Score Online? (Y/N)"}, {54, "Yy"}, {55, "Nn"}, {56, "Post Failed, Try Again? (Y/N)"},
    {60, "P pauses the game"}, {61, "Space retracts the tongue"}, {62, "Use the arrow keys to move around"},
    {63, "R resets the level."}, {64, "M toggles music"}, {65, "S toggles sound"},
    {66, "Esc exits to the previous screen"}, {67, "Hit + to raise the volume."}, {68, "Hit - to lower the volume."},
    {69, "Hit F1 for help during the game."}, {70, "Hit Tab to toggle fullscreen."},
    {71, "Bonus level - Try to collect all the tokens, but watch your time!"},
    {72, "Use the arrow keys to move Nubby's tongue through the ant tunnels"},
    {73, "Pressing the space bar retracts your tongue"},
    {74, "Hit the R key to restart the level at the cost of a life"},
    {75, "Eat the Grubbin icon to gain an extra life"},
    {76, "The level restarts and you lose a life if ants bite the side of your tongue"},
    {77, "Power-up ants provide a random power-up when you eat them"},
    {78, "Larva provide bonus points and produce more ants"}, {79, "Get to the Queen Ant to complete the level"},
    {80, "Steel Tongue keeps ants from biting you"}, {81, "Ant Freeze will bring most ants to a halt"},
    {82, "Bull ants are not affected by freeze tongue"},
    {83, "A little static charge makes the ants easier to catch"},
    {84, "This powerup allows you to drill through the dirt"}, {85, "Watch out, you can't always see all the rocks"},
    {86, "The bonus timer pauses with this power up active"}, {87, "Grab this to make your tongue move faster"},
    {88, "Farmer's Ranch"}, {89, "African Planes"}, {90, "Amazon Jungle"}, {91, "Egypt"}, {92, "Winter Village"},
    {93, "Underwater"}, {94, "New York"}, {95, "Cave"}, {96, "Mars"}, {97, "Ant Base"}, {98, "Next"},
    {99, "Management"}, {100, "Content Team"}, {101, "Programming Team"}, {102, "Art"}, {103, "Sound"},
    {104, "Music"}, {105, "Testers"}, {106, "Special Thanks To Our Loved Ones"},
    {107, "For Enduring The Insane Hours"},
    {108, "This game uses the \"SDL\", \"SDL_Image\", and \"SDL_Mixer\" libraries."},
    {109, "Please see the \"sdl.txt\" file in your game directory for more info."},
};
}  // namespace

// Gaps in the list are tested as well: 22 and 57 to 59 have no entry, so their slots keep the
// empty string they were built with and GetText must return "" for them.
TEST(TextTable, EveryIdHoldsExactlyItsText) {
    std::string expected[kTextCount];
    for (const TextCase& c : kExpected) expected[c.id] = c.text;
    for (int id = 0; id < kTextCount; ++id) {
        const char* text = GetText(id);
        // ASSERT ends the test on a null pointer; EXPECT would go on to the next line, where
        // building a std::string from null is undefined behaviour.
        ASSERT_NE(text, nullptr) << "id " << id;
        // Compared as std::string because == on two char pointers would compare addresses, not
        // characters.
        EXPECT_EQ(std::string(text), expected[id]) << "id " << id;
    }
}

TEST(TextTable, LabelsKeepTheirBlanksAndTwoIdsShareOneText) {
    // STREQ compares characters, so the two ids may hold separate copies of "Stage ".
    EXPECT_STREQ(GetText(27), GetText(29));
    EXPECT_STREQ(GetText(31), "  Score ");
    EXPECT_STREQ(GetText(30), " Complete");
}

TEST(TextTable, IdsOutsideTheTableReadAsEmpty) {
    EXPECT_STREQ(GetText(-1), "");
    // Valid ids run from 0 to kTextCount - 1, so this is the first one past the end.
    EXPECT_STREQ(GetText(kTextCount), "");
}
