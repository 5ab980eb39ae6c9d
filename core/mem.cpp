#include "core/mem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/file.h"

static BlockHeader* dynamic_head = nullptr;
static BlockHeader* storage_head = nullptr;

static constexpr const char* MARKER_DYNAMIC = "mem_dynamic";
static constexpr const char* MARKER_STORAGE = "mem_storage";

static bool mem_is_dynamic(int kind) { return kind == MEM_DYNAMIC; }

// The last large block given back, kept for the next large request it holds, with the
// bytes it holds after its header.
static BlockHeader* kept_block = nullptr;
static uint32_t kept_size = 0;

// The kept block when it holds `size` bytes without wasting more than as much again, else
// a new one from the system.
static void* mem_take_raw(uint32_t size)
{
    if (size >= MEM_KEEP_MIN && kept_block && kept_size >= size && kept_size / 2 <= size) {
        BlockHeader* raw = kept_block;
        kept_block = nullptr;
        return raw;
    }
    return std::malloc(sizeof(BlockHeader) + static_cast<size_t>(size));
}

// A large block is kept in place of the one kept before; any other goes back at once.
static void mem_give_raw(BlockHeader* header)
{
    if (header->size < MEM_KEEP_MIN) {
        std::free(header);
        return;
    }
    std::free(kept_block);
    kept_block = header;
    kept_size = header->size;
}

// The marker holds the header's address at the platform's pointer width, little-endian
// whatever the processor. A marker that cannot be written (read-only directory, or
// anything but a regular file in its place: a link, a FIFO, a directory) is skipped:
// the allocation itself has succeeded and the run goes on.
static void mem_marker_write(const char* name, const BlockHeader* header)
{
    unsigned char bytes[sizeof(void*)];
    uintptr_t address = reinterpret_cast<uintptr_t>(header);
    for (unsigned char& byte : bytes) {
        byte = static_cast<unsigned char>(address & 0xFF);
        address >>= 8;
    }
    if (FILE* file = file_open(name, FILE_WRITE)) {
        std::fwrite(bytes, 1, sizeof bytes, file);
        std::fclose(file);
    }
}

void* mem_alloc(int kind, uint32_t size, const char* label)
{
    (void)label;  // names the buffer at the call site only
    void* raw = mem_take_raw(size);
    if (!raw)
        return nullptr;
    auto* header = static_cast<BlockHeader*>(raw);
    BlockHeader*& head = mem_is_dynamic(kind) ? dynamic_head : storage_head;
    header->next = head;
    header->prev = nullptr;
    if (!head)
        mem_marker_write(mem_is_dynamic(kind) ? MARKER_DYNAMIC : MARKER_STORAGE, header);
    else
        head->prev = header;
    head = header;
    header->marker = MEM_MARKER_BASE + kind;
    header->size = size;
    return header + 1;
}

void mem_free(void* address)
{
    BlockHeader* header = static_cast<BlockHeader*>(address) - 1;
    const bool dynamic = header->marker == MEM_MARKER_BASE;
    BlockHeader*& head = dynamic ? dynamic_head : storage_head;
    const char* marker = dynamic ? MARKER_DYNAMIC : MARKER_STORAGE;
    BlockHeader* older = header->next;
    BlockHeader* newer = header->prev;
    if (older && newer) {
        older->prev = newer;
        newer->next = older;
    } else if (older) {
        older->prev = nullptr;
        head = older;
    } else if (newer) {
        newer->next = nullptr;
        mem_marker_write(marker, newer);
    } else {
        head = nullptr;
        file_remove(marker);
    }
    mem_give_raw(header);
}

// Whole 32-bit words first, then the last 0 to 3 bytes one at a time. memcpy keeps the
// word stores free of alignment and aliasing assumptions; compilers turn it into stores.
void mem_fill(void* destination, uint32_t count, int value)
{
    const uint8_t byte = static_cast<uint8_t>(value & 0xFF);
    const uint32_t word = byte * 0x01010101u;
    auto* out = static_cast<uint8_t*>(destination);
    for (uint32_t i = 0; i < count / 4; ++i, out += 4)
        std::memcpy(out, &word, 4);
    for (uint32_t i = 0; i < count % 4; ++i)
        *out++ = byte;
}

void mem_markers_remove()
{
    file_remove(MARKER_DYNAMIC);
    file_remove(MARKER_STORAGE);
}

BlockHeader* mem_dynamic_head() { return dynamic_head; }
BlockHeader* mem_storage_head() { return storage_head; }
