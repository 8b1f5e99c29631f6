// text_table.cpp -- the words of the game, one language, indexed by text id.
#include "core/text_table.h"

namespace {
// Ids with no text hold "" so that a caller never meets a null pointer.
constexpr const char* kTextTable[] = {
    "enu",                                                            // 0  language
    "Tutorial",                                                       // 1  menu items
    "Instructions",                                                   // 2
    "New Game",                                                       // 3
    "Enter Continue Code",                                            // 4
    "High Scores",                                                    // 5
    "Credits",                                                        // 6
    "Quit",                                                           // 7
    "Choose Difficulty:",                                             // 8
    "Easy",                                                           // 9
    "Normal",                                                         // 10
    "Main Menu",                                                      // 11
    "Local",                                                          // 12 high-score views
    "Last 24 Hrs",                                                    // 13
    "All Time",                                                       // 14
    "Local High Scores",                                              // 15
    "Top 100 Scores in the last 24 Hours",                            // 16
    "Top 100 Scores of all Time",                                     // 17
    "(press spacebar for top 100 high scores in the last 24 hrs)",    // 18
    "(press spacebar for top 100 high scores of all time)",           // 19
    "Downloading High Scores...",                                     // 20
    "We're sorry, we were not able to download high scores",          // 21
    "",                                                               // 22 unused
    "(press spacebar for local high scores)",                         // 23
    "Press any key to continue...",                                   // 24 prompts
    "Loading...",                                                     // 25
    "Scene ",                                                         // 26 labels: the blanks belong to them
    "Stage ",                                                         // 27
    "Highest Stage ",                                                 // 28
    "Stage ",                                                         // 29
    " Complete",                                                      // 30
    "  Score ",                                                       // 31
    "Total Score ",                                                   // 32
    "Lives ",                                                         // 33
    "Ants ",                                                          // 34
    "Tokens ",                                                        // 35
    "Power Ups ",                                                     // 36
    "Time ",                                                          // 37
    "Bonus Timer ",                                                   // 38
    "Ants Cleared Bonus ",                                            // 39
    "Total Level Score ",                                             // 40
    "Extra Life!",                                                    // 41 power-up names
    "Steel Tongue",                                                   // 42
    "Fast Tongue",                                                    // 43
    "Ant Freeze",                                                     // 44
    "Tongue Drill",                                                   // 45
    "Game Paused",                                                    // 46 pause box
    "(press spacebar to continue)",                                   // 47
    "Your Continue Code is:",                                         // 48
    "Thanks for playing",                                             // 49 end of game, name entry
    "Congratulations!",                                               // 50
    "You got a High Score!",                                          // 51
    "Please enter your name:",                                        // 52
    "Post High Score Online? (Y/N)",                                  // 53
    "Yy",                                                             // 54
    "Nn",                                                             // 55
    "Post Failed, Try Again? (Y/N)",                                  // 56
    "",                                                               // 57 unused
    "",                                                               // 58 unused
    "",                                                               // 59 unused
    "P pauses the game",                                              // 60 instructions
    "Space retracts the tongue",                                      // 61
    "Use the arrow keys to move around",                              // 62
    "R resets the level.",                                            // 63
    "M toggles music",                                                // 64
    "S toggles sound",                                                // 65
    "Esc exits to the previous screen",                               // 66
    "Hit + to raise the volume.",                                     // 67
    "Hit - to lower the volume.",                                     // 68
    "Hit F1 for help during the game.",                               // 69
    "Hit Tab to toggle fullscreen.",                                  // 70
    "Bonus level - Try to collect all the tokens, but watch your time!",  // 71
    "Use the arrow keys to move Nubby's tongue through the ant tunnels",  // 72 comments
    "Pressing the space bar retracts your tongue",                    // 73
    "Hit the R key to restart the level at the cost of a life",       // 74
    "Eat the Grubbin icon to gain an extra life",                     // 75
    "The level restarts and you lose a life if ants bite the side of your tongue",  // 76
    "Power-up ants provide a random power-up when you eat them",      // 77
    "Larva provide bonus points and produce more ants",               // 78
    "Get to the Queen Ant to complete the level",                     // 79
    "Steel Tongue keeps ants from biting you",                        // 80
    "Ant Freeze will bring most ants to a halt",                      // 81
    "Bull ants are not affected by freeze tongue",                    // 82
    "A little static charge makes the ants easier to catch",          // 83
    "This powerup allows you to drill through the dirt",              // 84
    "Watch out, you can't always see all the rocks",                  // 85
    "The bonus timer pauses with this power up active",               // 86
    "Grab this to make your tongue move faster",                      // 87
    "Farmer's Ranch",                                                 // 88 scene names
    "African Planes",                                                 // 89
    "Amazon Jungle",                                                  // 90
    "Egypt",                                                          // 91
    "Winter Village",                                                 // 92
    "Underwater",                                                     // 93
    "New York",                                                       // 94
    "Cave",                                                           // 95
    "Mars",                                                           // 96
    "Ant Base",                                                       // 97
    "Next",                                                           // 98
    "Management",                                                     // 99 credits headings
    "Content Team",                                                   // 100
    "Programming Team",                                               // 101
    "Art",                                                            // 102
    "Sound",                                                          // 103
    "Music",                                                          // 104
    "Testers",                                                        // 105
    "Special Thanks To Our Loved Ones",                               // 106
    "For Enduring The Insane Hours",                                  // 107
    "This game uses the \"SDL\", \"SDL_Image\", and \"SDL_Mixer\" libraries.",   // 108
    "Please see the \"sdl.txt\" file in your game directory for more info.",    // 109
};
// The table is declared without a size, so the compiler counts the texts and this compares the
// count with kTextCount, 110 for ids 0 to 109. A text added or dropped without changing the
// constant stops the build, and so does a forgotten comma, which would join two neighbouring
// literals into one and leave 109. Order is not checked: two texts swapped, or one added and
// another dropped, still pass while ids in between point to the wrong words. The numbers beside
// the texts are only comments, so an id is decided by position alone.
static_assert(sizeof(kTextTable) / sizeof(kTextTable[0]) == kTextCount, "one text per id");
}  // namespace

// The result points to a string literal, which lasts as long as the program, so a caller may keep
// it but must not free it or write to it. Ids 22, 57, 58 and 59 give "" just as a stray id does,
// so the result alone does not tell an unused id from one out of range. Texts come back exactly as
// the table has them, with their outer blanks: id 26 is "Scene " with a blank at its end, and id
// 30 is " Complete" with one at its start.
const char* GetText(int id) {
    // Callers pass only ids of the table; a stray one reads as no text rather
    // than past the end of the table.
    if (id < 0 || id >= kTextCount) return "";
    // Here id is between 0 and 109: 109 gives the last text, while 110 has already been turned
    // away. The pointer is handed out as it stands, with nothing copied, so asking costs the same
    // for each id. The table is a compile-time constant and needs no setup call before the first
    // use.
    return kTextTable[id];
}
