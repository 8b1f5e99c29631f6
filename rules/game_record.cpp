// game_record.cpp -- the one game record of the program.
#include "rules/game_record.h"

GameRecord& GetGameRecord() {
    static GameRecord record;
    return record;
}
