// Worker threads that run the numbered parts of one task beside the thread that asks for
// it, which takes parts too and returns when every part is done. The frame composition
// splits its rows over them. One thread (the main thread) starts, stops and runs it.
#pragma once
#include <cstdint>

constexpr int32_t POOL_MAX_WORKERS = 15;

using PoolTask = void (*)(void* context, int32_t part);

// Stops any workers running, then starts `workers` of them (at most POOL_MAX_WORKERS, none
// for 0 or less). Gives how many run: fewer when the system refuses a thread.
int32_t pool_start(int32_t workers);
// Ends and joins the workers; nothing when none run.
void pool_stop();
int32_t pool_workers();

// Runs task(context, part) once for each part 0 ... parts - 1, on the caller and the idle
// workers, each part on one thread and in no set order, and returns when all are done.
void pool_run(int32_t parts, PoolTask task, void* context);
