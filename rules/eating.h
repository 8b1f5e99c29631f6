// eating.h -- what the tongue's head does to what it reaches, and the points for it.
#ifndef SNUFFLEWICK_RULES_EATING_H
#define SNUFFLEWICK_RULES_EATING_H

// Plays the next of the seven eat sounds (also the menu's selection sound).
void PlayEatSound();

#endif
