// eating.cpp -- placeholder until the play mode lands.
#include "rules/eating.h"

void PlayEatSound() {}
