// main.cpp -- the program's entry: everything happens in RunGame.
#include "app/startup.h"

int main(int argc, char** argv) {
    return RunGame(argc, argv);
}
