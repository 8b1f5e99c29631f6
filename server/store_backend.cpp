// store_backend.cpp -- group commit of posts and a pool of read connections.
#include "server/store_backend.h"

#include <cstdio>

namespace {
// A group bigger than this waits for the next transaction: one commit stays short.
constexpr size_t kMaxGroup = 512;
}

// Keeps only a reference and opens nothing, so the store must outlive this object.
StoreBackend::StoreBackend(ScoreStore& store) : store_(store) {}

// Destroying a thread that is still joinable would terminate the program.
StoreBackend::~StoreBackend() { Stop(); }

// Opens the connection before the thread exists, so a failure reaches the caller directly;
// writerEnded_ then stays true and posts are refused at once.
bool StoreBackend::Start(std::string& error) {
    writer_ = store_.Open(error);
    if (!writer_) return false;
    writerEnded_ = false;
    writerThread_ = std::thread([this] { WriterLoop(); });
    return true;
}

void StoreBackend::Stop() {
    {
        // Set under the lock so that the writer cannot test the flag, miss the notification and
        // then sleep for good.
        std::lock_guard<std::mutex> lock(queueMutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    if (writerThread_.joinable()) writerThread_.join();
}

// Blocks until the writer answers, which keeps the locals captured by reference alive. Calling it
// from a done callback on the writer's thread would deadlock, as the writer would wait for itself.
bool StoreBackend::Post(const NewScore& score, PostedRanks& ranks) {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false, stored = false;
    PostAsync(score, [&](bool ok, const PostedRanks& result) {
        std::lock_guard<std::mutex> lock(mutex);
        stored = ok;
        ranks = result;
        done = true;
        // Notified while the lock is held: otherwise Post could see done, return and destroy the
        // condition variable before this call.
        answered.notify_one();
    });
    std::unique_lock<std::mutex> lock(mutex);
    answered.wait(lock, [&] { return done; });
    return stored;
}

void StoreBackend::PostAsync(const NewScore& score, PostDone done) {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (!writerEnded_) {
            queue_.push_back(Pending{score, std::move(done)});
            queued_.notify_one();
            return;
        }
    }
    // Runs on the caller's thread, after the queue lock is released, so the callback may post
    // again without deadlock.
    done(false, PostedRanks{});  // the writer has ended: nothing is stored any more
}

void StoreBackend::WriterLoop() {
    std::vector<Pending> group;
    std::vector<NewScore> batch;
    std::vector<PostedRanks> ranks;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(queueMutex_);
            queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // Tested and marked under the lock PostAsync takes, so a post is either queued in time
            // for the writer or refused, never left unanswered.
            if (queue_.empty()) {  // stopping, and every post answered
                writerEnded_ = true;
                return;
            }
            // With 1200 posts waiting, the groups are 512, 512 and 176. Posts arriving during a
            // commit gather for the next group, as the lock is not held then.
            while (!queue_.empty() && group.size() < kMaxGroup) {
                group.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
        }
        batch.clear();
        for (const Pending& pending : group) batch.push_back(pending.score);
        std::string error;
        if (!writer_) writer_ = store_.Open(error);
        bool ok = writer_ && writer_->PostBatch(batch, ranks);
        if (!ok) {
            LogStoreError("post", writer_ ? writer_->Error() : error);
        } else {
            std::lock_guard<std::mutex> lock(logMutex_);
            lastError_.clear();  // the next failure is news again
        }
        // The batch was built in group order, so ranks[i] belongs to group[i]. A failed group is
        // not tried again; each of its posts is answered with false.
        for (size_t i = 0; i < group.size(); ++i) group[i].done(ok, ok ? ranks[i] : PostedRanks{});
        group.clear();
    }
}

std::unique_ptr<ScoreConnection> StoreBackend::TakeReader() {
    {
        std::lock_guard<std::mutex> lock(poolMutex_);
        if (!readers_.empty()) {
            std::unique_ptr<ScoreConnection> connection = std::move(readers_.back());
            readers_.pop_back();
            return connection;
        }
    }
    // Opened without the pool lock, so a slow connect does not hold up other readers. The pool
    // grows to the largest number of reads running at once.
    std::string error;
    std::unique_ptr<ScoreConnection> connection = store_.Open(error);
    if (!connection) LogStoreError("connect", error);
    return connection;
}

void StoreBackend::ReturnReader(std::unique_ptr<ScoreConnection> connection) {
    std::lock_guard<std::mutex> lock(poolMutex_);
    readers_.push_back(std::move(connection));
}

template <typename Read>
bool StoreBackend::WithReader(const char* what, Read read) {
    std::unique_ptr<ScoreConnection> connection = TakeReader();
    if (!connection) return false;
    bool ok = read(*connection);
    // The message is read before the connection goes back, when another thread may take it.
    if (!ok) LogStoreError(what, connection->Error());
    ReturnReader(std::move(connection));
    return ok;
}

bool StoreBackend::Top(Period period, int limit, int64_t nowMs, std::vector<StoredScore>& out) {
    return WithReader("read", [&](ScoreConnection& connection) { return connection.Top(period, limit, nowMs, out); });
}

bool StoreBackend::LatestId(int64_t& out) {
    return WithReader("read", [&](ScoreConnection& connection) { return connection.LatestId(out); });
}

void StoreBackend::LogStoreError(const char* what, const std::string& error) {
    std::lock_guard<std::mutex> lock(logMutex_);
    std::string line = std::string(what) + ": " + error;
    // Only a repeat of the last line is dropped; a different message, or the same one after a
    // successful commit, is printed.
    if (line == lastError_) return;
    lastError_ = line;
    fprintf(stderr, "snufflewick-scores: store %s failed: %s\n", what, error.c_str());
}
