// score_service.cpp -- starting and stopping the score service for a test.
#include "tests/support/score_service.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <thread>

// Runs the score service as a child process and learns its port from its log. The constructor
// forks, then polls the log until the port appears, the child ends or 20 seconds pass, so it
// returns with either port_ or problem_ set. pid_ is above 0 only while a child is left to reap,
// which lets the destructor call Stop again after a test has.
ScoreServiceProcess::ScoreServiceProcess(bool trustClaims) {
#ifndef SNUFFLEWICK_SCORES_BINARY
    (void)trustClaims;
    problem_ = "the score service is not part of this build";
#else
    std::string db = "sqlite:" + dir_.File("scores.sqlite");
    std::string log = dir_.File("service.log");
    pid_ = fork();
    if (pid_ == 0) {
        int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int none = open("/dev/null", O_RDWR);
        dup2(none, 0);
        dup2(none, 1);
        // Only standard error reaches the log, where the port is looked for.
        dup2(out, 2);
        // Without trustClaims the first null already ends the argument list.
        execl(SNUFFLEWICK_SCORES_BINARY, SNUFFLEWICK_SCORES_BINARY, "--listen", "127.0.0.1:0", "--db", db.c_str(),
              trustClaims ? "--trust-claims" : static_cast<char*>(nullptr), static_cast<char*>(nullptr));
        // Reached only if execl fails; _exit keeps the child from running the exit handlers it
        // inherited from the test program.
        _exit(127);
    }
    const std::regex listening("listening on 127\\.0\\.0\\.1:([0-9]+)");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        std::smatch found;
        std::string text = Log();
        if (std::regex_search(text, found, listening)) {
            port_ = std::atoi(found[1].str().c_str());
            return;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child has been reaped, so Stop must not signal an id the system may reuse.
            pid_ = -1;
            problem_ = "the score service ended: " + Log();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    problem_ = "the score service named no port: " + Log();
    Stop();
#endif
}

ScoreServiceProcess::~ScoreServiceProcess() { Stop(); }

std::string ScoreServiceProcess::Log() const { return ReadWholeFile(dir_.File("service.log")); }

void ScoreServiceProcess::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // Zero means still running; after 15 seconds SIGKILL ends it and a blocking wait reaps it.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
}
