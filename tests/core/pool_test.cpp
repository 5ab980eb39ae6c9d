// The worker pool: every part of a task runs once, on the caller and the workers, and
// pool_run returns only when all have ended; start and stop can be repeated.
#include "core/pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

struct Record {
    std::vector<std::atomic<int32_t>> runs;
    std::atomic<int32_t> running{0};
    std::atomic<int32_t> others_started{0};  // parts other than 0 begun
    bool wait_for_others = false;
    bool others_during_first = false;  // part 0 saw another part begin before it ended
    std::mutex lock;
    std::set<std::thread::id> threads;
    explicit Record(int32_t parts) : runs(size_t(parts)) {}
};

// Each part counts itself. The caller takes part 0 first; with workers it waits there
// (for at most 10 s) until another part begins, which only a worker can then take.
void record_part(void* context, int32_t part)
{
    Record& record = *static_cast<Record*>(context);
    ++record.running;
    if (part != 0)
        ++record.others_started;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (part == 0 && record.wait_for_others && record.others_started == 0 &&
           std::chrono::steady_clock::now() < give_up)
        std::this_thread::yield();
    if (part == 0)
        record.others_during_first = record.others_started > 0;
    {
        std::lock_guard<std::mutex> held(record.lock);
        record.threads.insert(std::this_thread::get_id());
    }
    ++record.runs[size_t(part)];
    --record.running;
}

class PoolTest : public testing::Test {
protected:
    void TearDown() override { pool_stop(); }
};

TEST_F(PoolTest, EveryPartRunsOnceAndAllHaveEndedWhenRunReturns)
{
    const struct {
        int32_t workers, parts;
    } cases[] = {{0, 5}, {1, 1}, {1, 7}, {3, 3}, {3, 16}, {4, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, " << c.parts << " parts");
        ASSERT_EQ(pool_start(c.workers), c.workers);
        EXPECT_EQ(pool_workers(), c.workers);
        for (int round = 0; round < 3; ++round) {
            Record record(c.parts);
            record.wait_for_others = c.workers > 0 && c.parts > 1;
            pool_run(c.parts, record_part, &record);
            EXPECT_EQ(record.running, 0);
            for (int32_t part = 0; part < c.parts; ++part)
                EXPECT_EQ(record.runs[size_t(part)], 1) << "part " << part;
            EXPECT_LE(int32_t(record.threads.size()), c.workers + 1);
            EXPECT_EQ(record.others_during_first, record.wait_for_others) << "a worker took a part";
            if (c.workers == 0) {
                EXPECT_EQ(*record.threads.begin(), std::this_thread::get_id());
            }
        }
    }
}

TEST_F(PoolTest, NoPartsReturnsAtOnceAndStopEndsTheWorkers)
{
    ASSERT_EQ(pool_start(2), 2);
    Record record(0);
    pool_run(0, record_part, &record);
    EXPECT_TRUE(record.threads.empty());
    pool_stop();
    EXPECT_EQ(pool_workers(), 0);
    pool_stop();
    // Without workers the caller runs every part itself.
    Record alone(4);
    pool_run(4, record_part, &alone);
    ASSERT_EQ(alone.threads.size(), 1u);
    EXPECT_EQ(*alone.threads.begin(), std::this_thread::get_id());
}

TEST_F(PoolTest, WorkerCountIsLimited)
{
    EXPECT_EQ(pool_start(-3), 0);
    EXPECT_EQ(pool_start(POOL_MAX_WORKERS + 10), POOL_MAX_WORKERS);
}

}  // namespace
