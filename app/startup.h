// startup.h -- the main routine: start-up, the frame loop and shutdown in their order.
#ifndef SNUFFLEWICK_APP_STARTUP_H
#define SNUFFLEWICK_APP_STARTUP_H

// The whole program; returns the exit status of a normal end (0).
int RunGame(int argc, char** argv);

#endif
