// background_job.cpp -- the threads whose results nobody wants any more, joined once they have ended.
#include "online/background_job.h"

#include <vector>

namespace {
struct Retired {
    std::thread thread;
    std::shared_ptr<WorkerFlags> flags;
};

// Joins whatever is left at exit; every one of them was told to cancel.
struct RetiredThreads {
    std::vector<Retired> threads;
    ~RetiredThreads() {
        for (Retired& retired : threads) retired.thread.join();
    }
};

RetiredThreads& Threads() {
    static RetiredThreads threads;
    return threads;
}
}  // namespace

void RetireWorker(std::thread thread, std::shared_ptr<WorkerFlags> flags) {
    flags->cancel = true;
    Threads().threads.push_back({std::move(thread), std::move(flags)});
    ReapWorkers();
}

void ReapWorkers() {
    std::vector<Retired>& threads = Threads().threads;
    for (size_t i = 0; i < threads.size();) {
        if (threads[i].flags->finished) {
            threads[i].thread.join();
            threads.erase(threads.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

int RetiredWorkers() {
    ReapWorkers();
    return static_cast<int>(Threads().threads.size());
}
