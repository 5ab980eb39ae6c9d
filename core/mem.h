// Tracked memory: every buffer of the program comes from mem_alloc, which links it into
// one of two lists by kind. While a list holds blocks, its marker file ("mem_dynamic",
// "mem_storage") holds the address of its oldest block's header. Main thread only.
#pragma once
#include <cstdint>

enum MemKind { MEM_DYNAMIC = 0, MEM_STORAGE = 1 };

constexpr int32_t MEM_MARKER_BASE = 123456;

// A block of at least this size that is given back is kept, off both lists, for the next
// request of the same size or a little less: a program replacing a picture of a 4K screen
// (33 MB) or a photograph asks for one as large at once, and the system's allocator would
// unmap the old one and fault every page of the new one in again. One block is kept, the
// last given back.
constexpr uint32_t MEM_KEEP_MIN = uint32_t(16) << 20;

// The header in front of every block: four words (16 bytes on 32-bit, 24 on 64-bit).
struct BlockHeader {
    BlockHeader* next;  // older block of the same list, null for the oldest
    BlockHeader* prev;  // newer block of the same list, null for the newest
    uint32_t size;      // bytes the caller asked for
    int32_t marker;     // MEM_MARKER_BASE + kind
};

void* mem_alloc(int kind, uint32_t size, const char* label);
void mem_free(void* address);
void mem_fill(void* destination, uint32_t count, int value);

// Deletes both marker files, for a process that ends without releasing its blocks (a
// signal that cannot wait for shutdown). Only regular files are deleted; safe to call
// from a signal handler.
void mem_markers_remove();

// Newest block of each list, for tests and diagnostics.
BlockHeader* mem_dynamic_head();
BlockHeader* mem_storage_head();
