// The decoder's work blocks kept between decodes while held.
#include "image/jpeg_work.h"

#include "core/mem.h"
#include "image/jpeg.h"

struct JpegWork {
    uint8_t* read;       // JPEG_READ_BUFFER_SIZE bytes, or null
    uint8_t* scan;       // scan_size bytes, or null
    uint32_t scan_size;
    int32_t holds;       // jpeg_hold calls not yet ended by jpeg_unhold
};
static JpegWork jpeg_work;

// The scan block, the newer, goes first: the memory's marker file names the oldest
// block, so giving the read buffer back first would have it rewritten.
static void jpeg_work_release()
{
    if (jpeg_work.scan)
        mem_free(jpeg_work.scan);
    if (jpeg_work.read)
        mem_free(jpeg_work.read);
    jpeg_work.read = jpeg_work.scan = nullptr;
    jpeg_work.scan_size = 0;
}

uint8_t* jpeg_work_read()
{
    if (!jpeg_work.read)
        jpeg_work.read = static_cast<uint8_t*>(mem_alloc(MEM_DYNAMIC, JPEG_READ_BUFFER_SIZE, "jpeg read"));
    return jpeg_work.read;
}

uint8_t* jpeg_work_scan(uint32_t size)
{
    if (jpeg_work.scan && jpeg_work.scan_size >= size)
        return jpeg_work.scan;
    if (jpeg_work.scan)
        mem_free(jpeg_work.scan);
    jpeg_work.scan = static_cast<uint8_t*>(mem_alloc(MEM_DYNAMIC, size, "jpeg scan"));
    jpeg_work.scan_size = jpeg_work.scan ? size : 0;
    return jpeg_work.scan;
}

void jpeg_work_end()
{
    if (jpeg_work.holds == 0)
        jpeg_work_release();
}

void jpeg_hold() { ++jpeg_work.holds; }

void jpeg_unhold()
{
    if (jpeg_work.holds > 0 && --jpeg_work.holds == 0)
        jpeg_work_release();
}
