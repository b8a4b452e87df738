#include "platform/ParallelChunks.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>

namespace tabulor {

int AvailableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int n = CPU_COUNT(&set);
        if (n > 0)
            return n;
    }
    unsigned hw = std::thread::hardware_concurrency();
    return hw > 0 ? static_cast<int>(hw) : 1;
}

int ThreadsFor(int requested)
{
    // More threads than this buy nothing here and would use up the grid's text blocks.
    constexpr int kMaxThreads = 64;
    return std::clamp(requested > 0 ? requested : AvailableCores(), 1, kMaxThreads);
}

void RunChunks(std::size_t chunks, int threads,
               const std::function<bool(int, std::size_t)>& task,
               const std::function<void(std::size_t)>& done, std::size_t window)
{
    if (chunks == 0)
        return;
    threads = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), chunks));
    if (threads == 1) {
        for (std::size_t c = 0; c < chunks; ++c) {
            bool more = task(0, c);
            if (done)
                done(c + 1);
            if (!more)
                break;
        }
        return;
    }

    std::atomic<std::size_t> next{0};
    // Chunks above this one are not started: a task asked to stop, or raised.
    std::atomic<std::size_t> stopAfter{chunks};
    std::mutex mutex;
    std::condition_variable changed;  // a chunk finished or a worker left: the caller looks
    std::condition_variable room;     // more chunks are done: waiting workers look
    std::vector<char> finished(chunks, 0);
    std::vector<std::exception_ptr> errors(chunks);
    std::exception_ptr doneError;
    std::size_t reported = 0;
    int running = threads;

    auto lowerStop = [&](std::size_t c) {
        std::size_t cur = stopAfter.load();
        while (c < cur && !stopAfter.compare_exchange_weak(cur, c)) {
        }
    };
    auto work = [&](int worker) {
        for (;;) {
            std::size_t c = next.fetch_add(1);
            if (c >= chunks || c > stopAfter.load())
                break;
            if (window > 0) {
                std::unique_lock lock(mutex);
                room.wait(lock, [&] { return c < reported + window || c > stopAfter.load(); });
                if (c > stopAfter.load())
                    break;
            }
            bool more = false;
            try {
                more = task(worker, c);
            } catch (...) {
                errors[c] = std::current_exception();
            }
            if (!more)
                lowerStop(c);
            std::lock_guard lock(mutex);
            finished[c] = 1;
            changed.notify_one();
        }
        std::lock_guard lock(mutex);
        --running;
        changed.notify_one();
    };

    {
        std::vector<std::jthread> pool;
        pool.reserve(static_cast<std::size_t>(threads));
        // A system that starts no more threads (its limit, or no memory for a stack) has the
        // work done by those that started: a worker left waiting for chunks nobody reports
        // would never end.
        try {
            for (int w = 0; w < threads; ++w)
                pool.emplace_back(work, w);
        } catch (const std::system_error&) {
            std::lock_guard lock(mutex);
            running -= threads - static_cast<int>(pool.size());
        }
        if (pool.empty())
            return RunChunks(chunks, 1, task, done, window);
        std::unique_lock lock(mutex);
        for (;;) {
            std::size_t prefix = reported;
            while (prefix < chunks && finished[prefix])
                ++prefix;
            if (prefix > reported) {
                if (done && !doneError) {
                    lock.unlock();
                    try {
                        done(prefix);
                    } catch (...) {
                        doneError = std::current_exception();
                        lowerStop(0);
                    }
                    lock.lock();
                }
                // Published only once handed on: a waiting worker then adds to what is done.
                reported = prefix;
                room.notify_all();
                continue;
            }
            if (running == 0)
                break;
            changed.wait(lock);
        }
    }  // the workers are joined here
    if (doneError)
        std::rethrow_exception(doneError);
    // Chunks after a stop may have run as well; what they raised is not the first failure.
    for (std::size_t c = 0; c < chunks && c <= stopAfter.load(); ++c)
        if (errors[c])
            std::rethrow_exception(errors[c]);
}

}  // namespace tabulor
