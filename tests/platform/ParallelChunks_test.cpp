#include "platform/ParallelChunks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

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
            RunChunks(chunks, threads, [&](int worker, std::size_t c) {
                if (worker < 0 || worker >= threads)
                    throw std::logic_error("worker out of range");
                if (window > 0 && c >= handed.load() + window)
                    tooFarAhead = true;
                ++runs[c];
                return true;
            }, [&](std::size_t n) {
                done.push_back(n);
                handed = n;
            }, window);
            for (std::size_t c = 0; c < chunks; ++c)
                ASSERT_EQ(runs[c].load(), 1) << c;
            ASSERT_FALSE(done.empty());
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
            if (n >= 5)
                throw std::runtime_error("disk full");
        }, 2), std::runtime_error);
        EXPECT_LT(ran.load(), 100);
    }
}

}  // namespace
}  // namespace tabulor
