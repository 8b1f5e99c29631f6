// score_server.h -- which online score service the game talks to, as the settings file says.
#ifndef SNUFFLEWICK_ONLINE_SCORE_SERVER_H
#define SNUFFLEWICK_ONLINE_SCORE_SERVER_H

#include <string>

// The settings key and its first-run value: the service play.sh starts beside the game.
constexpr const char* kScoreServerKey = "score_server";
constexpr const char* kDefaultScoreServer = "http://127.0.0.1:8737";

// The base address of the service, or "" for none: then the online lists fail
// at once and no score is offered for posting. "" until start-up sets it.
const std::string& ScoreServer();
void SetScoreServer(const std::string& baseUrl);

// A PEM file of the certificates an https service's certificate must chain
// to, for a service with a private certificate authority; "" (the default):
// the system's certificate store. Certificates are checked either way.
constexpr const char* kScoreCaFileKey = "score_ca_file";
const std::string& ScoreCaFile();
void SetScoreCaFile(const std::string& path);

#endif
