// api_replies.cpp -- the JSON replies every route of the score service shares.
#include "server/api_replies.h"

#include <algorithm>
#include <cctype>

// Builds the service's JSON replies on one path: the error replies wrap their message in an object
// and go through the same compact serialisation, so they differ only in status and headers.
HttpReply Reply(int status, const nlohmann::json& body) {
    HttpReply reply;
    reply.status = status;
    reply.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return reply;
}

HttpReply Error(int status, const std::string& message) { return Reply(status, nlohmann::json{{"error", message}}); }

HttpReply NotAllowed(const char* allow) {
    HttpReply reply = Error(405, "method not allowed");
    reply.allow = allow;
    return reply;
}

bool IsJson(const std::string& contentType) {
    // Without a ";" find gives npos and substr keeps the whole text. "Application/JSON;
    // charset=utf-8" is cut, stripped of spaces and lowercased to "application/json".
    std::string type = contentType.substr(0, contentType.find(';'));
    type.erase(std::remove_if(type.begin(), type.end(), [](unsigned char c) { return std::isspace(c); }), type.end());
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
    return type == "application/json";
}
