// data_files_list.cpp -- prints the data files an installation ships, one a line, for the install rules.
#include <cstdio>

#include "app/data_files.h"

int main() {
    for (const std::string& name : FilesTheGameShips()) std::printf("%s\n", name.c_str());
    return 0;
}
