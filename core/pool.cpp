#include "core/pool.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// The task and its parts are read and taken under the lock, and a part's end is counted
// under it: the caller changes the task only once every part taken has ended, so no worker
// runs a part of a task that is over. Parts are few (a frame's bands), so one lock costs
// nothing measurable.
struct Pool {
    std::mutex lock;
    std::condition_variable work;  // a task has parts left, or the workers must end
    std::condition_variable done;  // the last part of a task ended
    PoolTask task = nullptr;
    void* context = nullptr;
    int32_t parts = 0;
    int32_t next = 0;      // the first part not yet taken
    int32_t finished = 0;  // parts ended
    bool ending = false;
    std::thread threads[POOL_MAX_WORKERS];
    int32_t count = 0;

    // A process that ends without pool_stop still joins its workers: a std::thread
    // destroyed unjoined would end it abnormally.
    ~Pool() { pool_stop(); }
};

Pool pool;

// Takes and runs parts until none is left; called and returns with the lock held.
void pool_take_parts(std::unique_lock<std::mutex>& held)
{
    while (pool.next < pool.parts) {
        const int32_t part = pool.next++;
        const PoolTask task = pool.task;
        void* context = pool.context;
        held.unlock();
        task(context, part);
        held.lock();
        if (++pool.finished == pool.parts)
            pool.done.notify_one();
    }
}

void pool_worker()
{
    std::unique_lock<std::mutex> held(pool.lock);
    for (;;) {
        pool.work.wait(held, [] { return pool.ending || pool.next < pool.parts; });
        if (pool.ending)
            return;
        pool_take_parts(held);
    }
}

}  // namespace

int32_t pool_start(int32_t workers)
{
    pool_stop();
    const int32_t wanted = workers < 0 ? 0 : workers > POOL_MAX_WORKERS ? POOL_MAX_WORKERS : workers;
    for (int32_t i = 0; i < wanted; ++i) {
        try {
            pool.threads[i] = std::thread(pool_worker);
        } catch (const std::system_error&) {
            break;
        }
        pool.count = i + 1;
    }
    return pool.count;
}

void pool_stop()
{
    {
        std::lock_guard<std::mutex> held(pool.lock);
        pool.ending = true;
    }
    pool.work.notify_all();
    for (int32_t i = 0; i < pool.count; ++i)
        pool.threads[i].join();
    pool.count = 0;
    std::lock_guard<std::mutex> held(pool.lock);
    pool.ending = false;
}

int32_t pool_workers() { return pool.count; }

void pool_run(int32_t parts, PoolTask task, void* context)
{
    std::unique_lock<std::mutex> held(pool.lock);
    pool.task = task;
    pool.context = context;
    pool.parts = parts < 0 ? 0 : parts;
    pool.next = 0;
    pool.finished = 0;
    if (pool.count > 0 && pool.parts > 1)
        pool.work.notify_all();
    pool_take_parts(held);
    pool.done.wait(held, [] { return pool.finished == pool.parts; });
    pool.task = nullptr;
    pool.context = nullptr;
    pool.parts = 0;
    pool.next = 0;
}
