// store_backend.h -- the service's way to the store: store workers for reads and checks, one writer that commits posts in groups.
#ifndef SNUFFLEWICK_SERVER_STORE_BACKEND_H
#define SNUFFLEWICK_SERVER_STORE_BACKEND_H

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/score_api.h"
#include "server/score_store.h"

struct BackendSettings {
    int workers = 4;                // store worker threads, each with a read connection of its own
    size_t maxQueuedJobs = 8192;    // work waiting for a worker; more is refused (503)
    size_t maxQueuedPosts = 4096;   // posts waiting for the writer; more are refused (503)
    int postsPerMinute = 30;        // per network, counted in the store; 0: no limit
    int answerWithinMs = 4000;      // the longest a request waits for the store before it gets 503
};

// Nothing here runs on an HTTP event thread. Work for the store (a read, a
// post's checks) waits in one bounded queue for the store workers, each with
// a connection opened at start; posts then wait in a second bounded queue for
// the writer thread, which takes every waiting post into one transaction (one
// flush to disk for the group) and answers them all when it has committed.
// Every request has a deadline: what the store has not answered by then is
// answered 503, so a database that hangs holds nobody for long. A watch
// thread probes the store every second for /v1/health, and notices an SQLite
// file deleted or replaced under the service.
class StoreBackend : public ScoreBackend {
public:
    StoreBackend(ScoreStore& store, BackendSettings settings);
    ~StoreBackend() override;
    // Opens the writer's connection (which creates the schema), then every
    // reader's, and starts the threads.
    bool Start(std::string& error);
    // Lets the writer finish every post it was given and ends every thread;
    // waits at most maxWaitMs for a store that does not answer, answers the
    // posts still waiting 503, and returns false: the threads stuck in the
    // store are then left to the process's end.
    bool Stop(int maxWaitMs);

    bool Defer(Job job) override;
    bool Post(const NewScore& score, PostedRanks& ranks) override;
    // Queues the score; the writer calls done once the group it joined is
    // committed (or has failed), on the writer's thread; at once, with false,
    // when the queue is full or the writer has ended.
    void PostAsync(const NewScore& score, PostDone done) override;
    bool Top(Period period, int limit, int64_t nowMs, std::vector<StoredScore>& out) override;
    bool Newest(StoreMark& out) override;
    bool Replay(int64_t id, std::vector<uint8_t>& bytes, bool& found) override;
    StoreHealth Health() override;

private:
    using Clock = std::chrono::steady_clock;
    struct Pending {
        NewScore score;
        PostDone done;
        Clock::time_point deadline;
    };
    struct Work {
        Job job;
        Clock::time_point deadline;
    };
    void WriterLoop();
    void WorkerLoop(std::unique_ptr<ScoreConnection> reader);
    void WatchLoop();
    template <typename Read>
    bool WithReader(const char* what, Read read);
    void StoreGone(const std::string& why);
    void LogStoreError(const char* what, const std::string& error);
    void Note(std::atomic<int64_t>& lastGood, std::atomic<int64_t>& lastBad, bool ok);

    ScoreStore& store_;
    const BackendSettings settings_;

    std::mutex workMutex_;
    std::condition_variable workQueued_;
    std::deque<Work> work_;
    std::vector<std::thread> workers_;
    int workersRunning_ = 0;
    std::condition_variable workerEnded_;

    std::mutex queueMutex_;
    std::condition_variable queued_;
    std::deque<Pending> queue_;
    std::atomic<bool> stopping_{false};
    bool writerEnded_ = true;  // no writer to take posts: before Start, after Stop
    bool abandoned_ = false;   // Stop gave up waiting: nothing is answered from the store any more
    std::condition_variable writerDone_;
    std::unique_ptr<ScoreConnection> writer_;
    std::thread writerThread_;

    std::unique_ptr<ScoreConnection> probe_;  // the watch thread's; also reads for callers that are no worker
    std::mutex probeMutex_;
    std::thread watchThread_;
    std::condition_variable watchWake_;

    // Health, as the last calls found it: ms on the steady clock of the last
    // good and the last failed read and write.
    std::atomic<int64_t> readGood_{0}, readBad_{0}, writeGood_{0}, writeBad_{0};
    std::atomic<bool> gone_{false};
    std::mutex goneMutex_;
    std::string goneWhy_;

    std::mutex logMutex_;
    std::string lastError_;  // a store failing logs once, not once per request
};

#endif
