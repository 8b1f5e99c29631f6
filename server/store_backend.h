// store_backend.h -- the service's way to the store: pooled connections for reads, one writer that commits posts in groups.
#ifndef SNUFFLEWICK_SERVER_STORE_BACKEND_H
#define SNUFFLEWICK_SERVER_STORE_BACKEND_H

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/score_api.h"
#include "server/score_store.h"

// Posts wait in a queue; the writer thread takes every waiting post into one
// transaction (one flush to disk for the group) and answers them all when it
// has committed. Reads take a connection of their own from the pool.
class StoreBackend : public ScoreBackend {
public:
    explicit StoreBackend(ScoreStore& store);
    ~StoreBackend() override;
    // Opens the first connection (which creates the schema) and starts the writer.
    bool Start(std::string& error);
    // Lets the writer finish every post it was given, then ends it.
    void Stop();

    bool Post(const NewScore& score, PostedRanks& ranks) override;
    // Queues the score; the writer calls done once the group it joined is
    // committed (or has failed), on the writer's thread.
    void PostAsync(const NewScore& score, PostDone done) override;
    bool Top(Period period, int limit, int64_t nowMs, std::vector<StoredScore>& out) override;
    bool LatestId(int64_t& out) override;

private:
    struct Pending {
        NewScore score;
        PostDone done;
    };
    void WriterLoop();
    template <typename Read>
    bool WithReader(const char* what, Read read);
    std::unique_ptr<ScoreConnection> TakeReader();
    void ReturnReader(std::unique_ptr<ScoreConnection> connection);
    void LogStoreError(const char* what, const std::string& error);

    ScoreStore& store_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<ScoreConnection>> readers_;

    std::mutex queueMutex_;
    std::condition_variable queued_;
    std::deque<Pending> queue_;
    bool stopping_ = false;
    bool writerEnded_ = true;  // no writer to take posts: before Start, after Stop
    std::unique_ptr<ScoreConnection> writer_;
    std::thread writerThread_;

    std::mutex logMutex_;
    std::string lastError_;  // a store failing logs once, not once per request
};

#endif
