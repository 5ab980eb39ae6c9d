#include "core/mem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

BlockHeader* header_of(void* block) { return static_cast<BlockHeader*>(block) - 1; }

// The marker file's content for a header: its address, pointer-wide, little-endian.
std::string marker_bytes(const BlockHeader* header)
{
    std::string bytes;
    uintptr_t address = reinterpret_cast<uintptr_t>(header);
    for (size_t i = 0; i < sizeof(void*); ++i, address >>= 8)
        bytes.push_back(static_cast<char>(address & 0xFF));
    return bytes;
}

bool exists(const char* name) { return std::filesystem::exists(name); }

TEST(Mem, FirstAllocationWritesTheMarkerAndLaterOnesLeaveIt)
{
    TempWorkDir dir;
    void* a = mem_alloc(MEM_DYNAMIC, 16, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(read_file("mem_dynamic"), marker_bytes(header_of(a)));
    void* b = mem_alloc(MEM_DYNAMIC, 16, "b");
    EXPECT_EQ(read_file("mem_dynamic"), marker_bytes(header_of(a)));
    EXPECT_FALSE(exists("mem_storage"));
    EXPECT_EQ(header_of(a)->marker, 123456);
    EXPECT_EQ(header_of(b)->next, header_of(a));
    EXPECT_EQ(header_of(a)->prev, header_of(b));
    EXPECT_EQ(mem_dynamic_head(), header_of(b));
    mem_free(b);
    mem_free(a);
}

// Three blocks, the oldest first, and one of them released: the list links the two left,
// the newer as its head, and the marker names the older.
TEST(Mem, ReleasingOneBlockRelinksTheListAndMarksTheOldest)
{
    const struct {
        const char* which;
        size_t released;
    } cases[] = {{"newest", 2}, {"middle", 1}, {"oldest", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.which);
        TempWorkDir dir;
        std::vector<void*> blocks;
        for (const char* name : {"a", "b", "c"}) {
            blocks.push_back(mem_alloc(MEM_DYNAMIC, 8, name));
            ASSERT_NE(blocks.back(), nullptr);
        }
        mem_free(blocks[c.released]);
        blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(c.released));
        BlockHeader* older = header_of(blocks[0]);
        BlockHeader* newer = header_of(blocks[1]);
        EXPECT_EQ(read_file("mem_dynamic"), marker_bytes(older));
        EXPECT_EQ(mem_dynamic_head(), newer);
        EXPECT_EQ(newer->prev, nullptr);
        EXPECT_EQ(newer->next, older);
        EXPECT_EQ(older->prev, newer);
        EXPECT_EQ(older->next, nullptr);
        mem_free(blocks[0]);
        mem_free(blocks[1]);
        EXPECT_FALSE(exists("mem_dynamic"));
        EXPECT_EQ(mem_dynamic_head(), nullptr);
    }
}

TEST(Mem, StorageBlocksUseTheirOwnListAndFile)
{
    TempWorkDir dir;
    void* d = mem_alloc(MEM_DYNAMIC, 4, "d");
    void* s = mem_alloc(MEM_STORAGE, 4, "s");
    EXPECT_EQ(header_of(s)->marker, 123457);
    EXPECT_EQ(header_of(s)->size, 4u);
    EXPECT_EQ(header_of(s)->next, nullptr);
    EXPECT_EQ(mem_storage_head(), header_of(s));
    EXPECT_EQ(mem_dynamic_head(), header_of(d));
    EXPECT_EQ(read_file("mem_storage"), marker_bytes(header_of(s)));
    const std::string dynamic_marker = read_file("mem_dynamic");
    mem_free(s);
    EXPECT_FALSE(exists("mem_storage"));
    EXPECT_EQ(read_file("mem_dynamic"), dynamic_marker);
    EXPECT_EQ(mem_storage_head(), nullptr);
    EXPECT_EQ(mem_dynamic_head(), header_of(d));
    mem_free(d);
}

// A large block given back comes back for the next request it holds, tracked as any new
// block; a request it would hold with more than as much to spare, a larger one, or a small
// one gets a block of its own.
TEST(Mem, ALargeBlockGivenBackServesTheNextLargeRequest)
{
    TempWorkDir dir;
    const uint32_t large = 2 * MEM_KEEP_MIN + 65536;
    void* first = mem_alloc(MEM_STORAGE, large, "picture");
    ASSERT_NE(first, nullptr);
    std::memset(first, 0x5A, large);
    mem_free(first);
    EXPECT_FALSE(exists("mem_storage"));

    void* small = mem_alloc(MEM_STORAGE, 64, "small");
    EXPECT_NE(small, first);
    void* again = mem_alloc(MEM_DYNAMIC, large - 4096, "picture again");
    EXPECT_EQ(again, first);
    // Its pages were never given back: they still hold what was written.
    EXPECT_EQ(static_cast<const uint8_t*>(again)[large / 2], 0x5A);
    EXPECT_EQ(header_of(again)->size, large - 4096);
    EXPECT_EQ(header_of(again)->marker, MEM_MARKER_BASE + MEM_DYNAMIC);
    EXPECT_EQ(mem_dynamic_head(), header_of(again));
    EXPECT_EQ(read_file("mem_dynamic"), marker_bytes(header_of(again)));
    mem_free(again);

    // Kept now at large - 4096 bytes: neither a larger request nor one it would hold twice
    // over takes it.
    void* larger = mem_alloc(MEM_STORAGE, large, "larger");
    EXPECT_NE(larger, first);
    void* smaller = mem_alloc(MEM_STORAGE, (large - 4096) / 2 - 4096, "smaller");
    EXPECT_NE(smaller, first);
    mem_free(smaller);
    mem_free(larger);
    mem_free(small);
    EXPECT_FALSE(exists("mem_storage"));
    EXPECT_EQ(mem_storage_head(), nullptr);
}

TEST(Mem, SizeZeroGivesAUsableAddress)
{
    TempWorkDir dir;
    void* block = mem_alloc(MEM_STORAGE, 0, "empty");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(header_of(block)->size, 0u);
    mem_free(block);
}

TEST(Mem, MarkerLeftByAnEarlierRunIsOverwritten)
{
    TempWorkDir dir;
    write_file("mem_dynamic", "stale marker from before");
    void* a = mem_alloc(MEM_DYNAMIC, 1, "a");
    EXPECT_EQ(read_file("mem_dynamic"), marker_bytes(header_of(a)));
    mem_free(a);
    EXPECT_FALSE(exists("mem_dynamic"));
}

// A marker path that is a non-empty directory can be neither written nor deleted,
// even by root; allocation and release still work.
TEST(Mem, UnwritableMarkerDoesNotStopAllocation)
{
    TempWorkDir dir;
    std::filesystem::create_directory("mem_storage");
    write_file("mem_storage/keep", "x");
    void* a = mem_alloc(MEM_STORAGE, 32, "a");
    void* b = mem_alloc(MEM_STORAGE, 32, "b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::memset(a, 1, 32);
    mem_free(a);
    mem_free(b);
    EXPECT_EQ(mem_storage_head(), nullptr);
    EXPECT_TRUE(std::filesystem::is_directory("mem_storage"));
}

// Whatever stands in a marker's place other than a regular file (a link to a file
// elsewhere, a FIFO, an empty directory) is neither written nor deleted, and allocation
// goes on as when the file cannot be written.
TEST(Mem, MarkerPlaceTakenByAnythingButAFileIsLeftAlone)
{
    const struct {
        const char* what;
        void (*make)();
    } cases[] = {
        {"link", [] { std::filesystem::create_symlink("elsewhere", "mem_dynamic"); }},
        {"fifo", [] { ASSERT_EQ(mkfifo("mem_dynamic", 0644), 0); }},
        {"directory", [] { std::filesystem::create_directory("mem_dynamic"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkDir dir;
        write_file("elsewhere", "keep");
        c.make();
        const auto kind = std::filesystem::symlink_status("mem_dynamic").type();
        void* a = mem_alloc(MEM_DYNAMIC, 8, "a");
        void* b = mem_alloc(MEM_DYNAMIC, 8, "b");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        mem_free(a);
        mem_free(b);
        EXPECT_EQ(mem_dynamic_head(), nullptr);
        EXPECT_EQ(std::filesystem::symlink_status("mem_dynamic").type(), kind);
        EXPECT_EQ(read_file("elsewhere"), "keep");
    }
}

// The way out of a process that cannot release its blocks: the regular marker files go,
// a link in a marker's place stays.
TEST(Mem, MarkersRemovedWithoutReleasing)
{
    TempWorkDir dir;
    void* a = mem_alloc(MEM_DYNAMIC, 8, "a");
    void* b = mem_alloc(MEM_STORAGE, 8, "b");
    ASSERT_TRUE(exists("mem_dynamic") && exists("mem_storage"));
    mem_markers_remove();
    EXPECT_FALSE(exists("mem_dynamic"));
    EXPECT_FALSE(exists("mem_storage"));
    mem_free(a);
    mem_free(b);
    write_file("elsewhere", "keep");
    std::filesystem::create_symlink("elsewhere", "mem_storage");
    mem_markers_remove();
    EXPECT_TRUE(std::filesystem::is_symlink("mem_storage"));
    EXPECT_EQ(read_file("elsewhere"), "keep");
}

struct FillCase {
    uint32_t count;
    int value;
    uint8_t expected_byte;
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << "count " << c.count << " value " << c.value; }

class MemFill : public testing::TestWithParam<FillCase> {};

// Fills inside a guarded buffer at every start offset: exactly `count` bytes change.
TEST_P(MemFill, FillsExactlyCountBytes)
{
    const FillCase fill = GetParam();
    for (size_t offset = 0; offset < 4; ++offset) {
        std::vector<uint8_t> buffer(64, 0xAA);
        mem_fill(buffer.data() + 8 + offset, fill.count, fill.value);
        for (size_t i = 0; i < buffer.size(); ++i) {
            const bool inside = i >= 8 + offset && i < 8 + offset + fill.count;
            EXPECT_EQ(buffer[i], inside ? fill.expected_byte : 0xAA) << "offset " << offset << " byte " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MemFill,
                         testing::Values(FillCase{0, 0x55, 0x55}, FillCase{7, 0x00, 0x00}, FillCase{7, 0x3C, 0x3C},
                                         FillCase{8, 0x01, 0x01}, FillCase{33, 0x1FF, 0xFF}),
                         [](const auto& info) {
                             return "Count" + std::to_string(info.param.count) + "Value" + std::to_string(info.param.value);
                         });

}  // namespace
