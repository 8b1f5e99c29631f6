// continue_codes.cpp -- placeholder until the screens land.
#include "rules/continue_codes.h"

const char* ContinuePhrase(int) { return ""; }
