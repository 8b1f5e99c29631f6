// store_backend.cpp -- store workers, group commit of posts, and the watch on the store's health.
#include "server/store_backend.h"

#include <cstdio>

namespace {
// A group bigger than this waits for the next transaction: one commit stays short.
constexpr size_t kMaxGroup = 512;
// How often the watch thread probes, and how long a probe may take.
constexpr auto kWatchEvery = std::chrono::seconds(1);
constexpr auto kProbeWithin = std::chrono::milliseconds(4000);

// Set in WorkerLoop and null on other threads; WithReader picks its connection by it. The pointer
// does not own, so it is nulled whenever the worker closes its reader.
thread_local ScoreConnection* t_reader = nullptr;  // the store worker's own connection

// Steady time, because the marks are compared with one another and a change of the wall clock must
// not reorder them.
int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

StoreBackend::StoreBackend(ScoreStore& store, BackendSettings settings) : store_(store), settings_(settings) {}

StoreBackend::~StoreBackend() {
    // After a finished Stop, writerEnded_ is set and the watch thread is no longer joinable, so
    // nothing is stopped twice.
    if (!writerEnded_ || watchThread_.joinable()) Stop(10000);
}

// Opens every connection before the first thread starts, so a failed open can return false with no
// thread to wind up.
bool StoreBackend::Start(std::string& error) {
    writer_ = store_.Open(error, OpenFor::Writing);
    if (!writer_) return false;
    std::vector<std::unique_ptr<ScoreConnection>> readers;
    // Runs one past the worker count: with 4 workers it opens five readers, and the fifth becomes
    // probe_.
    for (int i = 0; i <= settings_.workers; ++i) {
        readers.push_back(store_.Open(error, OpenFor::Reading));
        if (!readers.back()) return false;
    }
    probe_ = std::move(readers.back());
    readers.pop_back();
    // Both kinds begin as good, so Health has a mark to go by before the first probe or post.
    Note(readGood_, readBad_, true);
    Note(writeGood_, writeBad_, true);
    writerEnded_ = false;
    writerThread_ = std::thread([this] { WriterLoop(); });
    // Set before the threads exist, since a worker takes itself off this count when it leaves.
    workersRunning_ = settings_.workers;
    for (auto& reader : readers)
        workers_.emplace_back([this, connection = std::move(reader)]() mutable { WorkerLoop(std::move(connection)); });
    watchThread_ = std::thread([this] { WatchLoop(); });
    return true;
}

// Ends the workers, then the writer, then the watch thread. Returns false when the time ran out
// and the threads were detached instead of joined.
bool StoreBackend::Stop(int maxWaitMs) {
    const auto until = Clock::now() + std::chrono::milliseconds(maxWaitMs);
    stopping_ = true;
    {
        // Under each lock once, so that no thread misses the news between its check and its wait.
        std::lock_guard<std::mutex> work(workMutex_);
        std::lock_guard<std::mutex> posts(queueMutex_);
    }
    workQueued_.notify_all();
    watchWake_.notify_all();
    bool ended;
    {
        // The workers first: a post they still check goes on to the writer.
        std::unique_lock<std::mutex> lock(workMutex_);
        // Both waits share one end time: of 10000 ms, workers that take 7000 leave the writer
        // 3000.
        ended = workerEnded_.wait_until(lock, until, [&] { return workersRunning_ == 0; });
    }
    {
        std::unique_lock<std::mutex> lock(queueMutex_);
        queued_.notify_all();
        // The wait stands before "&& ended" so that the writer gets its chance even when the
        // workers ran out of time.
        ended = writerDone_.wait_until(lock, until, [&] { return writerEnded_; }) && ended;
        if (!ended) {
            // A store that does not answer: what still waits is answered now,
            // and what the stuck threads hold is never answered at all.
            abandoned_ = true;
            // PostAsync checks this under the same lock, so no post can join the queue after it is
            // cleared below.
            writerEnded_ = true;
            for (Pending& pending : queue_) pending.done(false, PostedRanks{});
            queue_.clear();
        }
    }
    if (!ended) {
        for (std::thread& worker : workers_) worker.detach();
        writerThread_.detach();
        if (watchThread_.joinable()) watchThread_.detach();
        workers_.clear();
        return false;
    }
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
    if (writerThread_.joinable()) writerThread_.join();
    // Not covered by maxWaitMs: a probe under way is finished first.
    if (watchThread_.joinable()) watchThread_.join();
    return true;
}

// False means the job was not taken and will not run, so the caller has to answer the request
// itself.
bool StoreBackend::Defer(Job job) {
    {
        std::lock_guard<std::mutex> lock(workMutex_);
        if (stopping_ && workersRunning_ == 0) return false;
        if (work_.size() >= settings_.maxQueuedJobs) return false;
        // The time counts from queueing: with 5000 ms allowed and 2000 spent waiting, the job's
        // reads have 3000 left.
        work_.push_back(Work{std::move(job), Clock::now() + std::chrono::milliseconds(settings_.answerWithinMs)});
    }
    workQueued_.notify_one();
    return true;
}

void StoreBackend::WorkerLoop(std::unique_ptr<ScoreConnection> reader) {
    t_reader = reader.get();
    for (;;) {
        // Declared inside the loop so that a finished job and whatever it captured are freed
        // before the next wait.
        Work work;
        {
            std::unique_lock<std::mutex> lock(workMutex_);
            // The wait is timed because StoreGone does not signal workQueued_; an idle worker
            // finds out about gone_ on its next wake.
            workQueued_.wait_for(lock, kWatchEvery, [&] { return stopping_ || !work_.empty(); });
            if (work_.empty()) {
                if (stopping_) break;
                // Idle: a store file gone is let go of here, so that SQLite
                // takes its write-ahead log away from the file now at that name.
                if (gone_ && reader) {
                    reader.reset();
                    t_reader = nullptr;
                }
                continue;
            }
            work = std::move(work_.front());
            work_.pop_front();
        }
        // The job still runs without a connection: its reads through WithReader return false, and
        // it can answer its caller.
        if (gone_ && reader) {
            reader.reset();
            t_reader = nullptr;
        }
        if (reader) reader->SetDeadline(work.deadline);
        work.job();
    }
    t_reader = nullptr;
    // The connection closes before the count drops, so when Stop sees zero, no worker still holds
    // one.
    reader.reset();
    std::lock_guard<std::mutex> lock(workMutex_);
    --workersRunning_;
    workerEnded_.notify_all();
}

// Blocks until the post is answered. Must not be called from a PostDone callback: the writer runs
// those under queueMutex_, which PostAsync needs.
bool StoreBackend::Post(const NewScore& score, PostedRanks& ranks) {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false, stored = false;
    // The callback may run right here if the post is refused, so the local mutex must not be held
    // yet.
    PostAsync(score, [&](bool ok, const PostedRanks& result) {
        std::lock_guard<std::mutex> lock(mutex);
        stored = ok;
        ranks = result;
        done = true;
        // Signalled under the lock, so that the waiting caller cannot return and destroy these
        // locals while they are in use.
        answered.notify_one();
    });
    std::unique_lock<std::mutex> lock(mutex);
    answered.wait(lock, [&] { return done; });
    return stored;
}

void StoreBackend::PostAsync(const NewScore& score, PostDone done) {
    PostedRanks refused;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // Tells a full queue from the other refusals. Posts the writer has already taken into its
        // group do not count.
        refused.busy = queue_.size() >= settings_.maxQueuedPosts;
        if (!writerEnded_ && !gone_ && !refused.busy) {
            queue_.push_back(
                Pending{score, std::move(done), Clock::now() + std::chrono::milliseconds(settings_.answerWithinMs)});
            queued_.notify_one();
            return;
        }
    }
    done(false, refused);  // full, ended, or the store is gone: nothing is stored
}

void StoreBackend::WriterLoop() {
    std::vector<Pending> group;
    std::vector<NewScore> batch;
    std::vector<PostedRanks> ranks;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(queueMutex_);
            // False when a second passed with nothing queued and no stop, which is the cue for the
            // idle probe below.
            bool woken = queued_.wait_for(lock, kWatchEvery, [&] { return stopping_ || !queue_.empty(); });
            if (abandoned_) return;
            if (queue_.empty() && stopping_) {  // stopping, and every post answered
                writerEnded_ = true;
                writerDone_.notify_all();
                return;
            }
            const auto now = Clock::now();
            // With 1300 live posts waiting, the groups are 512, 512 and 276. Expired posts are
            // answered on the way and take no place in a group.
            while (!queue_.empty() && group.size() < kMaxGroup) {
                if (queue_.front().deadline <= now) {
                    queue_.front().done(false, PostedRanks{});  // waited too long: not stored, says 503
                } else {
                    group.push_back(std::move(queue_.front()));
                }
                queue_.pop_front();
            }
            if (!woken && group.empty()) {
                // Released so that posts can still be queued while the probe runs.
                lock.unlock();
                // Idle for a second: is the store still there to write to?
                if (writer_ && !gone_) {
                    writer_->SetDeadline(Clock::now() + kProbeWithin);
                    StoreMark mark;
                    bool ok = writer_->Intact();
                    if (!ok) StoreGone(writer_->Error());
                    ok = ok && writer_->Newest(mark);
                    Note(writeGood_, writeBad_, ok);
                }
                // Checked apart from the probe, since the watch thread may be the one that found
                // the store gone.
                if (gone_) writer_.reset();
                continue;
            }
        }
        // Woken, but every post taken from the queue had expired.
        if (group.empty()) continue;
        batch.clear();
        for (const Pending& pending : group) batch.push_back(pending.score);
        std::string error;
        if (!writer_ && !gone_) writer_ = store_.Open(error, OpenFor::Writing);
        bool ok = false;
        if (writer_) {
            // The group waits no longer than its first post may.
            writer_->SetDeadline(group.front().deadline);
            if (!writer_->Intact()) {
                StoreGone(writer_->Error());
            } else {
                ok = writer_->PostBatch(batch, settings_.postsPerMinute, ranks);
                // Asked again after a failure, to tell a store that is gone from an ordinary error
                // that the next group may not meet.
                if (!ok && !writer_->Intact()) StoreGone(writer_->Error());
            }
        }
        if (gone_) writer_.reset();
        Note(writeGood_, writeBad_, ok);
        if (!ok && !gone_) {
            LogStoreError("post", writer_ ? writer_->Error() : error);
        } else if (ok) {
            std::lock_guard<std::mutex> lock(logMutex_);
            lastError_.clear();  // the next failure is news again
        }
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (abandoned_) return;  // Stop answered them already: the connections are gone
        // The group shares one outcome, and the batch was built in group order, so ranks[i]
        // belongs to group[i]. Callbacks run under queueMutex_ and must not post again from here.
        for (size_t i = 0; i < group.size(); ++i) group[i].done(ok, ok ? ranks[i] : PostedRanks{});
        group.clear();
    }
}

// Holds probeMutex_ except while waiting, so reads from threads other than the workers get probe_
// between probes.
void StoreBackend::WatchLoop() {
    std::unique_lock<std::mutex> lock(probeMutex_);
    for (;;) {
        if (stopping_) break;
        // No predicate is needed: an early wake merely brings the next probe forward.
        watchWake_.wait_for(lock, kWatchEvery);
        if (stopping_) break;
        if (gone_) {
            probe_.reset();
            continue;
        }
        if (!probe_) continue;
        probe_->SetDeadline(Clock::now() + kProbeWithin);
        if (!probe_->Intact()) {
            StoreGone(probe_->Error());
            probe_.reset();
            continue;
        }
        StoreMark mark;
        bool ok = probe_->Newest(mark);
        Note(readGood_, readBad_, ok);
        if (!ok) LogStoreError("read", probe_->Error());
    }
    probe_.reset();
}

void StoreBackend::StoreGone(const std::string& why) {
    std::lock_guard<std::mutex> lock(goneMutex_);
    // The first caller alone records the reason and sets the file aside. The lock is taken before
    // the flag turns, so Health, seeing gone_, waits until goneWhy_ is filled.
    if (gone_.exchange(true)) return;
    goneWhy_ = why;
    std::string setAside = store_.SetAside();
    fprintf(stderr,
            "snufflewick-scores: the store is gone: %s; no post is acknowledged from now on, and the service "
            "lets go of the file%s; restart it to serve the file now at that name\n",
            why.c_str(), setAside.c_str());
    fflush(stderr);
}

void StoreBackend::Note(std::atomic<int64_t>& lastGood, std::atomic<int64_t>& lastBad, bool ok) {
    (ok ? lastGood : lastBad).store(SteadyMs());
}

template <typename Read>
bool StoreBackend::WithReader(const char* what, Read read) {
    if (gone_) return false;
    bool ok;
    // A worker's connection already has its job's deadline from WorkerLoop, so none is set on this
    // path.
    ScoreConnection* used = t_reader;
    if (used) {
        ok = read(*used);
    } else {
        // Not on a store worker: the watch thread's connection, in turn.
        std::lock_guard<std::mutex> lock(probeMutex_);
        used = probe_.get();
        // The watch thread drops probe_ when the store is gone or the service stops.
        if (!used) return false;
        used->SetDeadline(Clock::now() + std::chrono::milliseconds(settings_.answerWithinMs));
        ok = read(*used);
    }
    Note(readGood_, readBad_, ok);
    if (!ok) LogStoreError(what, used->Error());
    return ok;
}

bool StoreBackend::Top(Period period, int limit, int64_t nowMs, std::vector<StoredScore>& out) {
    return WithReader("read", [&](ScoreConnection& connection) { return connection.Top(period, limit, nowMs, out); });
}

bool StoreBackend::Replay(int64_t id, std::vector<uint8_t>& bytes, bool& found) {
    return WithReader("read", [&](ScoreConnection& connection) { return connection.Replay(id, bytes, found); });
}

bool StoreBackend::Newest(StoreMark& out) {
    return WithReader("read", [&](ScoreConnection& connection) { return connection.Newest(out); });
}

// Asks the store for no data: it compares the marks left by probes, reads and posts. Once the
// store is gone, read and write keep their StoreHealth defaults.
StoreHealth StoreBackend::Health() {
    StoreHealth health;
    health.kind = store_.Kind();
    if (gone_) {
        std::lock_guard<std::mutex> lock(goneMutex_);
        health.problem = goneWhy_;
        return health;
    }
    // Down: the last call of its kind failed.
    auto up = [&](const std::atomic<int64_t>& good, const std::atomic<int64_t>& bad) {
        // A tie counts as up: good 5000 and bad 5000 is up, bad 5001 is down until a success at
        // 5001 or later.
        return good.load() >= bad.load();
    };
    health.read = up(readGood_, readBad_);
    health.write = up(writeGood_, writeBad_);
    if (!health.read || !health.write) {
        std::lock_guard<std::mutex> lock(logMutex_);
        // The text can be empty while reading is down, because a successful post clears it.
        health.problem = lastError_.empty() ? "the store does not answer" : lastError_;
    }
    return health;
}

void StoreBackend::LogStoreError(const char* what, const std::string& error) {
    std::lock_guard<std::mutex> lock(logMutex_);
    std::string line = std::string(what) + ": " + error;
    // A failure that repeats is printed once. The kind is part of the comparison, so the same
    // error from a read and from a post makes two lines.
    if (line == lastError_) return;
    lastError_ = line;
    fprintf(stderr, "snufflewick-scores: store %s failed: %s\n", what, error.c_str());
}
