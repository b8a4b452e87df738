/*
 * Tests RunChunks, which hands chunk numbers 0 to n-1 to worker threads and reports a completed
 * count through an optional callback, limited by an optional window. Each chunk must run exactly
 * once, reported counts must rise and end at the chunk count, no worker may start a chunk a full
 * window past the last reported count, the lowest failing chunk's exception must be the one
 * raised, and a task returning false or a throwing report must end the run early. TAddressSpaceCap
 * lowers RLIMIT_AS for a scope so that thread creation fails.
 */
#include "platform/ParallelChunks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace tabulor {
namespace {

TEST(ParallelChunks, EveryChunkOnceAndDoneInOrder)
{
    for (int threads : {1, 2, 8}) {
        for (std::size_t window : {0u, 1u, 3u}) {
            const std::size_t chunks = 200;
            std::vector<std::atomic<int>> runs(chunks);
            std::atomic<std::size_t> handed{0};
            std::atomic<bool> tooFarAhead{false};
            std::vector<std::size_t> done;
            // worker must lie in 0 to threads-1; with window 3 and a last report of 10, chunk 13
            // or later would already count as too far ahead.
            RunChunks(chunks, threads, [&](int worker, std::size_t c) {
                if (worker < 0 || worker >= threads)
                    throw std::logic_error("worker out of range");
                if (window > 0 && c >= handed.load() + window)
                    tooFarAhead = true;
                ++runs[c];
                return true;
            }, [&](std::size_t n) {
                done.push_back(n);
                // handed mirrors the last report so later chunk starts are checked against it.
                handed = n;
            }, window);
            for (std::size_t c = 0; c < chunks; ++c)
                ASSERT_EQ(runs[c].load(), 1) << c;
            ASSERT_FALSE(done.empty());
            // The final report must equal the chunk count, 200, and each report must exceed the
            // one before.
            EXPECT_EQ(done.back(), chunks);
            for (std::size_t i = 1; i < done.size(); ++i)
                EXPECT_LT(done[i - 1], done[i]);
            EXPECT_FALSE(tooFarAhead) << threads << " threads, window " << window;
        }
    }
}

TEST(ParallelChunks, FailuresOfTheLowestChunkWin)
{
    for (int threads : {1, 4}) {
        try {
            // Chunks 7 and 30 both throw; with 4 threads chunk 30 may fail first, yet the
            // exception raised must be chunk 7's.
            RunChunks(50, threads, [&](int, std::size_t c) {
                if (c == 7 || c == 30)
                    throw std::runtime_error("chunk " + std::to_string(c));
                return true;
            });
            FAIL() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "chunk 7");
        }
        // A task that stops: no chunk after it starts once it has stopped, and the run ends.
        std::atomic<int> after{0};
        RunChunks(1000, threads, [&](int, std::size_t c) {
            if (c > 500)
                ++after;
            // Returning false at chunk 10 stops the run; without the stop all 499 chunks above 500
            // would run, and the bound of 4 allows only a few already started.
            return c != 10;
        }, {}, 2);
        EXPECT_LE(after.load(), 4);
    }
}

TEST(ParallelChunks, AFailingReportStopsTheWorkersAndIsRaised)
{
    for (int threads : {1, 3}) {
        std::atomic<int> ran{0};
        EXPECT_THROW(RunChunks(100, threads, [&](int, std::size_t) {
            ++ran;
            return true;
        }, [&](std::size_t n) {
            // The report throws once 5 chunks are counted; with window 2 workers cannot get far
            // past that, so fewer than 100 run and the error reaches the caller.
            if (n >= 5)
                throw std::runtime_error("disk full");
        }, 2), std::runtime_error);
        EXPECT_LT(ran.load(), 100);
    }
}

// The process's address space may grow by `room` bytes only while it lives: a thread's stack of
// 8 MB does not fit in less.
class TAddressSpaceCap {
public:
    // The cap is the current size from /proc/self/statm, in pages, times the page size, plus room;
    // the old limit is kept for the destructor to restore.
    explicit TAddressSpaceCap(std::size_t room)
    {
        ::getrlimit(RLIMIT_AS, &saved_);
        std::size_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlimit cap = saved_;
        cap.rlim_cur = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + room;
        ::setrlimit(RLIMIT_AS, &cap);
    }
    ~TAddressSpaceCap() { ::setrlimit(RLIMIT_AS, &saved_); }

private:
    rlimit saved_{};
};

// Threads that cannot be started leave the work to those that did, or to the calling thread:
// every chunk still runs once and the run ends.
TEST(ParallelChunks, ThreadsThatCannotStartLeaveTheWorkToTheOthers)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the cap this test sets";
#else
    // 1 MB leaves room for no 8 MB thread stack and 20 MB for a few; either way every chunk runs
    // once and the last report is 100.
    for (std::size_t room : {std::size_t{1} << 20, std::size_t{20} << 20}) {
        const std::size_t chunks = 100;
        std::vector<std::atomic<int>> runs(chunks);
        std::size_t reported = 0;
        {
            TAddressSpaceCap cap(room);
            RunChunks(chunks, 8, [&](int, std::size_t c) {
                ++runs[c];
                return true;
            }, [&](std::size_t n) { reported = n; }, 2);
        }
        for (std::size_t c = 0; c < chunks; ++c)
            ASSERT_EQ(runs[c].load(), 1) << c << ", room " << room;
        EXPECT_EQ(reported, chunks);
    }
#endif
}

}  // namespace
}  // namespace tabulor
