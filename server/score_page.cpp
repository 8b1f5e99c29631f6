// score_page.cpp -- the public page of the score service, in the colours of the game's menu.
#include "server/score_page.h"

namespace {
// Sky, earth, tunnel and the title's orange and violet, from the menu screen.
const char* const kStyle = R"CSS(
:root { color-scheme: light; background: #86603b; }
body { margin: 0; min-height: 100vh; font: 16px/1.4 "DejaVu Sans", "Liberation Sans", Arial, sans-serif;
  color: #2b1a0c; background: linear-gradient(#5a9cb4 0, #a9d6e5 140px, #91c96d 140px, #6ea84a 156px,
  #86603b 156px) no-repeat #86603b; }
header { text-align: center; padding: 28px 12px 40px; }
h1 { margin: 0; font-size: 48px; letter-spacing: 1px; color: #ffb321;
  text-shadow: -3px -3px 0 #4a2566, 3px -3px 0 #4a2566, -3px 3px 0 #4a2566, 3px 3px 0 #4a2566, 0 5px 0 #2e1440; }
header p { margin: 6px 0 0; color: #1d3a4a; font-weight: bold; }
main { display: flex; flex-wrap: wrap; gap: 24px; justify-content: center; padding: 0 16px 32px; }
section { background: #3c2311; border-radius: 18px; padding: 14px 16px 18px; min-width: 300px; max-width: 680px;
  flex: 1 1 600px; box-shadow: inset 0 0 0 4px #5b3a1c; overflow-x: auto; }
h2 { margin: 0 0 10px; text-align: center; color: #ffd35a; font-size: 20px; }
table { width: 100%; border-collapse: collapse; background: #e9d3a6; border-radius: 10px; overflow: hidden; }
th { background: #c9a66b; color: #3c2311; text-align: left; padding: 5px 8px; font-size: 13px; text-transform: uppercase; }
td { padding: 4px 8px; border-top: 1px solid #d2b47f; }
tr:nth-child(even) td { background: #f3e2bd; }
td.rank, td.score { text-align: right; font-variant-numeric: tabular-nums; }
td.name { font-weight: bold; white-space: nowrap; unicode-bidi: isolate; }
td.when { color: #6b4a2a; font-size: 13px; white-space: nowrap; }
p.empty { color: #e9d3a6; text-align: center; margin: 24px 0; }
footer { text-align: center; color: #e9d3a6; font-size: 13px; padding-bottom: 24px; }
)CSS";


// The title goes in as it stands, so a caller must pass fixed text or text already escaped; of a
// row's values, the name is what a client chose freely, and it goes through EscapeHtml. An empty
// list still gets its section and heading, closed on the early return.
void AppendList(std::string& page, const char* title, const std::vector<StoredScore>& rows) {
    page += "<section><h2>";
    page += title;
    page += "</h2>";
    if (rows.empty()) {
        page += "<p class=\"empty\">No scores yet.</p></section>\n";
        return;
    }
    page +=
        "<table><thead><tr><th>#</th><th>Name</th><th>Score</th><th>Stage</th><th>Difficulty</th><th>When</th>"
        "<th>Replay</th></tr></thead><tbody>\n";
    // The rank is the row's place in the vector, not a stored number, so the rows must arrive best
    // first. Two equal scores at the top show as 1 and 2.
    int rank = 0;
    for (const StoredScore& row : rows) {
        // The seven cells follow the order of the headings above. A row without a replay still
        // gets its last cell, empty, so that the columns stay in line.
        page += "<tr><td class=\"rank\">" + std::to_string(++rank) + "</td><td class=\"name\">" + EscapeHtml(row.name) +
                "</td><td class=\"score\">" + std::to_string(row.score) + "</td><td>" + std::to_string(row.stage) +
                "</td><td>" + (row.difficulty == Difficulty::Easy ? "Easy" : "Normal") + "</td><td class=\"when\">" +
                "<time datetime=\"" + IsoTimeUtc(row.postedMs) + "\">" + PageTimeText(row.postedMs) +
                "</time></td><td class=\"replay\">" +
                (row.hasReplay ? "<a href=\"/v1/replays/" + std::to_string(row.id) + "\" download=\"" +
                                     std::to_string(row.id) + ".snreplay\">watch</a>"
                               : std::string()) +
                "</td></tr>\n";
    }
    page += "</tbody></table></section>\n";
}
}  // namespace

// Cuts by position from the fixed layout of IsoTimeUtc: characters 0 to 9 are the date, 11 to 15
// the hour and minute. Seconds are dropped, not rounded, so 18:40:59 shows as 18:40. A change to
// that layout must be followed here.
std::string PageTimeText(int64_t ms) {
    std::string iso = IsoTimeUtc(ms);  // 2026-12-18T18:40:00Z
    return iso.substr(0, 10) + " " + iso.substr(11, 5);
}

// One pass over the bytes, so the ampersand of a reference just written is not escaped again.
// Bytes of multi-byte UTF-8 characters match none of the cases and pass unchanged. Both quote
// marks are covered, so the result also fits inside a quoted attribute.
std::string EscapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// Both lists have the same type, so the compiler cannot catch them swapped: all time comes first
// in the parameters, while the page shows the day first. moreSections is added without escaping.
std::string RenderScorePage(const std::vector<StoredScore>& allTime, const std::vector<StoredScore>& day,
                            const std::string& moreSections) {
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>Snufflewick high scores</title><style>";
    page += kStyle;
    page += "</style></head><body>\n<header><h1>Snufflewick</h1><p>High scores</p></header>\n<main>\n";
    AppendList(page, "Top 100 Scores in the last 24 Hours", day);
    AppendList(page, "Top 100 Scores of all Time", allTime);
    page += moreSections;
    // The page is kept and sent again until the lists change: it names no time of its own.
    page += "</main>\n<footer>Best first; equal scores in the order posted; times in UTC.</footer>\n</body></html>\n";
    return page;
}
