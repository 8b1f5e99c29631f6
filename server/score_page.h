// score_page.h -- the service's public page: both lists as HTML a browser shows without scripts.
#ifndef SNUFFLEWICK_SERVER_SCORE_PAGE_H
#define SNUFFLEWICK_SERVER_SCORE_PAGE_H

#include <string>
#include <vector>

#include "server/score_store.h"

// Every character a name may bring that HTML gives a meaning is written as a
// character reference, so a name is always shown as the text it is.
std::string EscapeHtml(const std::string& text);

// The whole page: the last 24 hours and all time, best first, each row with
// its rank, name, score, stage, difficulty and the time it was posted;
// moreSections (whole <section> elements) follow the lists.
std::string RenderScorePage(const std::vector<StoredScore>& allTime, const std::vector<StoredScore>& day,
                            const std::string& moreSections = "");
// A time as the page shows it: "2026-12-18 18:40" (the footer names the zone).
std::string PageTimeText(int64_t ms);

#endif
