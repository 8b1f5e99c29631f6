// data_files.h -- every data file whose loss would end the game, checked before the splash.
#ifndef SNUFFLEWICK_APP_DATA_FILES_H
#define SNUFFLEWICK_APP_DATA_FILES_H

#include <string>
#include <vector>

// A file the game loads and cannot do without, with the report its own loader
// gives when it is missing (a printf format taking the file name).
struct DataFile {
    std::string name;
    const char* report;
};

// Pictures, font pictures and music, in the order the game first needs them.
// Sound effects are not among them: a missing effect is silence, not an end.
std::vector<DataFile> FilesTheGameCannotDoWithout();

// The first of those that is not there as a regular file with something in
// it, or null. Cheap: one stat each, nothing is read.
const DataFile* FirstMissingDataFile(const std::vector<DataFile>& files);

// Every file of the data folder that the game reads or points the player to:
// the files above, the sound effects, the window icon and the note the video
// failure names; sorted, each once. An installation ships these and nothing
// else of the data folder, so whatever a run from the source tree left there
// (settings, scores, logs) stays out of it.
std::vector<std::string> FilesTheGameShips();

// Ends the game through FatalError, with its loader's report, when a file is
// missing, so that a broken installation says so at once and not in the
// middle of a game.
void CheckDataFiles();

#endif
