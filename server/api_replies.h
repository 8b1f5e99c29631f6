// api_replies.h -- the JSON replies every route of the score service shares.
#ifndef SNUFFLEWICK_SERVER_API_REPLIES_H
#define SNUFFLEWICK_SERVER_API_REPLIES_H

#include <nlohmann/json.hpp>

#include <string>

#include "server/score_api.h"

// The body as JSON. Names are checked as UTF-8 before they are stored;
// replacing keeps any stray byte from ever breaking a reply.
HttpReply Reply(int status, const nlohmann::json& body);
// {"error": message} with that status.
HttpReply Error(int status, const std::string& message);
// 405 naming the methods the path takes.
HttpReply NotAllowed(const char* allow);
// "application/json", in any case, with or without parameters ("; charset=utf-8").
bool IsJson(const std::string& contentType);

#endif
