// service_request.h -- one blocking HTTP request to the score service, shared by its clients.
#ifndef SNUFFLEWICK_ONLINE_SERVICE_REQUEST_H
#define SNUFFLEWICK_ONLINE_SERVICE_REQUEST_H

#include <atomic>
#include <string>

#include "online/score_client.h"

struct ServiceAnswer {
    bool ok = false;  // an HTTP answer arrived whole
    long status = 0;
    std::string body;
    std::string error;
};

// One request; body null for a GET, else a JSON POST. An https service's
// certificate is checked against the system's store, or against caFile when
// one is named. Answers longer than kMaxAnswerBytes are refused.
ServiceAnswer ServiceRequest(const std::string& url, const std::string* body, const ScoreTimeouts& timeouts,
                             const std::string& caFile, const std::atomic<bool>& cancel);

// One line for the player: why the answer is not the one expected, with the
// service's own "error" text when it gave one.
std::string ServiceError(const ServiceAnswer& answer, long expected);

// A text the service sent without its control characters; ForTheFont also
// marks one that is not plain ASCII as UTF-8 for the game's font.
std::string WithoutControls(const std::string& text);
std::string ForTheFont(const std::string& text);

#endif
