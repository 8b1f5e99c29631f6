// level_api.h -- levels shared through the score service, each posted with a replay that wins it.
//
//   POST /v1/levels {name, author, level: the file's text, replay: base64}   201 {"id":n}
//   GET  /v1/levels?sort=new|plays&limit=1..100   200 {"sort":s,"levels":[{id,name,author,plays,best,when}]}
//   GET  /v1/levels/ID                            200 {id,name,author,plays,best,when,"level":text}
//   POST /v1/levels/ID/scores {name, replay}      201 {"rank":n}
//   GET  /v1/levels/ID/scores?limit=1..100        200 {"id":n,"scores":[{name,score,difficulty,when}]}
// A level that does not read, breaks the map rules, or whose replay does not
// win it, and a score whose replay was not played on the level: 422 with the
// reason; nothing is stored. Names and authors follow the player names' rules.
#ifndef SNUFFLEWICK_SERVER_LEVEL_API_H
#define SNUFFLEWICK_SERVER_LEVEL_API_H

#include <cstdint>
#include <string>

#include "server/score_api.h"

class LevelStore;

struct LevelApi {
    LevelStore* store = nullptr;  // none: every level request is answered 503
    int postsPerMinute = 30;      // per network, shared with the scores; 0: no limit
};

// The step for a request of the level API, or false for a path not theirs.
// Everything but the routing runs in step.read, on a store worker.
bool BeginLevelRequest(const LevelApi& api, const HttpRequest& request, ApiContext& context, ApiStep& step);

// The public page's table of the newest visible levels (HTML).
std::string NewestLevelsSection(const LevelApi& api);

// Serves the level API beside the scores from now on (SetExtraRoutes).
void ServeLevels(const LevelApi& api);

#endif
