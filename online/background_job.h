// background_job.h -- one piece of work on a thread of its own, its result handed back through a locked slot.
#ifndef SNUFFLEWICK_ONLINE_BACKGROUND_JOB_H
#define SNUFFLEWICK_ONLINE_BACKGROUND_JOB_H

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

// What a worker thread and its owner share besides the result.
struct WorkerFlags {
    std::atomic<bool> cancel{false};    // set by the owner: the work should end soon
    std::atomic<bool> finished{false};  // set by the worker as its last step
};

// Takes over a thread whose owner no longer wants its result: the thread is
// told to cancel and joined once it has finished, never waited for on the
// frame loop. Main thread only.
void RetireWorker(std::thread thread, std::shared_ptr<WorkerFlags> flags);
// Joins the retired threads that have finished.
void ReapWorkers();
// How many retired threads are still running (for tests).
int RetiredWorkers();

// Runs work(cancel) on a new thread. The owner (on the main thread) polls for
// the result; the worker never touches anything but its own work and the
// shared slot, so the owner may drop the job at any time: a late result is
// simply never read.
template <class Result>
class BackgroundJob {
public:
    using Work = std::function<Result(const std::atomic<bool>& cancel)>;

    BackgroundJob() = default;
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;
    // At exit nothing may run on: the work is cancelled and waited for.
    ~BackgroundJob() {
        if (!shared_) return;
        shared_->cancel = true;
        thread_.join();
    }

    // Starts work, dropping a job still running.
    void Start(Work work) {
        Abandon();
        ReapWorkers();
        shared_ = std::make_shared<Shared>();
        thread_ = std::thread([shared = shared_, work = std::move(work)] {
            Result result = work(shared->cancel);
            {
                std::lock_guard<std::mutex> lock(shared->mutex);
                shared->result = std::move(result);
                shared->done = true;
            }
            shared->finished = true;
        });
    }

    bool Running() const { return shared_ != nullptr; }

    // True once, when the work has ended: out takes its result and the job is over.
    bool Poll(Result& out) {
        if (!shared_) return false;
        {
            std::lock_guard<std::mutex> lock(shared_->mutex);
            if (!shared_->done) return false;
            out = std::move(shared_->result);
        }
        thread_.join();  // it has nothing left to do but return
        shared_.reset();
        return true;
    }

    // Drops the job without waiting: its result will never be read.
    void Abandon() {
        if (!shared_) return;
        RetireWorker(std::move(thread_), shared_);
        shared_.reset();
    }

private:
    struct Shared : WorkerFlags {
        std::mutex mutex;
        bool done = false;
        Result result{};
    };
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

#endif
