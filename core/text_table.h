// text_table.h -- every text the player reads, by id 0 to 109.
#ifndef SNUFFLEWICK_CORE_TEXT_TABLE_H
#define SNUFFLEWICK_CORE_TEXT_TABLE_H

constexpr int kTextCount = 110;

// The text for id (0..109). Ids the table does not use give "". Never freed.
const char* GetText(int id);

#endif
