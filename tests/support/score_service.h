// score_service.h -- the real snufflewick-scores, run by a test on a free loopback port.
//
//     ScoreServiceProcess service;   // an empty SQLite store in a TempDir
//     if (!service.Started()) GTEST_SKIP() << service.Problem();
//     ScoreClient client(service.BaseUrl());
//     ...
//     service.Stop();                // SIGTERM; its address then answers nobody
//
// The service is asked to pick its port (--listen 127.0.0.1:0) and names it on
// standard error, so tests running side by side never race for one.
#ifndef SNUFFLEWICK_TESTS_SUPPORT_SCORE_SERVICE_H
#define SNUFFLEWICK_TESTS_SUPPORT_SCORE_SERVICE_H

#include <sys/types.h>

#include <string>

#include "tests/support/game_test.h"

class ScoreServiceProcess {
public:
    // trustClaims: also takes posts without a replay (as the game's own
    // posts are, in tests of the client that need no real game).
    explicit ScoreServiceProcess(bool trustClaims = true);
    ~ScoreServiceProcess();
    ScoreServiceProcess(const ScoreServiceProcess&) = delete;
    ScoreServiceProcess& operator=(const ScoreServiceProcess&) = delete;

    bool Started() const { return port_ > 0; }
    // Why it is not running: not built, or what it printed before it ended.
    const std::string& Problem() const { return problem_; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string Log() const;
    void Stop();

private:
    TempDir dir_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::string problem_;
};

#endif
