#include "core/file.h"

const char* g_data_folder = "data";

void file_data_path(const char* name, char* out, int size)
{
    std::snprintf(out, size_t(size), "%s/%s", g_data_folder, name);
}

#ifdef _WIN32

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

// Windows has no FIFOs or devices under a working folder's names, and its remove()
// deletes files only: the plain C library serves.
static constexpr const char* file_modes[] = {"rb", "wb", "ab"};

FILE* file_open(const char* path, FileMode mode, FileStatus* status)
{
    FILE* stream = std::fopen(path, file_modes[mode]);
    if (status)
        *status = stream ? FILE_OPENED : FILE_CANNOT_OPEN;
    return stream;
}

bool file_append_whole(const char* path, const char* bytes, size_t length)
{
    FILE* stream = file_open(path, FILE_APPEND);
    if (!stream)
        return false;
    const int fd = _fileno(stream);
    const long start = _lseek(fd, 0, SEEK_END);
    const bool whole = start >= 0 && _write(fd, bytes, static_cast<unsigned>(length)) == static_cast<int>(length);
    [[maybe_unused]] const bool cut_back = !whole && start >= 0 && _chsize(fd, start) == 0;
    std::fclose(stream);
    return whole;
}

// Opened with no sharing: a second process cannot open it while this one has it open.
FileLock file_lock(const char* path)
{
    if (_sopen(path, _O_CREAT | _O_RDWR | _O_NOINHERIT, _SH_DENYRW, _S_IREAD | _S_IWRITE) >= 0)
        return FILE_LOCK_TAKEN;
    return errno == EACCES ? FILE_LOCK_BUSY : FILE_LOCK_UNAVAILABLE;
}

bool file_remove(const char* path)
{
    return std::remove(path) == 0;
}

bool file_write_console(FILE* stream, const char* bytes, size_t length)
{
    return std::fwrite(bytes, 1, length, stream) == length;
}

#else

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

static constexpr const char* file_modes[] = {"rb", "wb", "ab"};
// O_NONBLOCK keeps the open itself from waiting: a FIFO without a writer, a device
// waiting for its line. A FIFO opened for writing without a reader fails with ENXIO.
static constexpr int file_flags[] = {
    O_RDONLY,
    O_WRONLY | O_CREAT | O_NOFOLLOW,
    O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW,
};

static FileStatus file_status_of_error(int error)
{
    if (error == EISDIR)
        return FILE_DIRECTORY;
    if (error == ENXIO)
        return FILE_NOT_REGULAR;
    return FILE_CANNOT_OPEN;
}

static FileStatus file_check(int fd, FileMode mode)
{
    struct stat info;
    if (fstat(fd, &info) != 0)
        return FILE_CANNOT_OPEN;
    if (S_ISDIR(info.st_mode))
        return FILE_DIRECTORY;
    if (!S_ISREG(info.st_mode))
        return FILE_NOT_REGULAR;
    // A hard link is a name of a file that may live anywhere else as well.
    if (mode != FILE_READ && info.st_nlink > 1)
        return FILE_NOT_REGULAR;
    return FILE_OPENED;
}

// The checks passed: the file is cut to nothing only now, and reads and writes wait as
// usual again (a regular file never makes them wait for long).
static FILE* file_stream(int fd, FileMode mode)
{
    if (mode == FILE_WRITE && ftruncate(fd, 0) != 0)
        return nullptr;
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return nullptr;
    return fdopen(fd, file_modes[mode]);
}

FILE* file_open(const char* path, FileMode mode, FileStatus* status)
{
    FileStatus result = FILE_CANNOT_OPEN;
    FILE* stream = nullptr;
    const int fd = open(path, file_flags[mode] | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        result = file_status_of_error(errno);
    } else {
        result = file_check(fd, mode);
        if (result == FILE_OPENED)
            stream = file_stream(fd, mode);
        if (!stream) {
            close(fd);
            if (result == FILE_OPENED)
                result = FILE_CANNOT_OPEN;
        }
    }
    if (status)
        *status = result;
    return stream;
}

bool file_append_whole(const char* path, const char* bytes, size_t length)
{
    FILE* stream = file_open(path, FILE_APPEND);
    if (!stream)
        return false;
    const int fd = fileno(stream);
    const off_t start = lseek(fd, 0, SEEK_END);
    const bool whole = start >= 0 && write(fd, bytes, length) == static_cast<ssize_t>(length);
    [[maybe_unused]] const bool cut_back = !whole && start >= 0 && ftruncate(fd, start) == 0;
    std::fclose(stream);
    return whole;
}

FileLock file_lock(const char* path)
{
    const int fd = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return FILE_LOCK_UNAVAILABLE;
    FileLock result = FILE_LOCK_UNAVAILABLE;
    if (file_check(fd, FILE_READ) == FILE_OPENED)
        result = flock(fd, LOCK_EX | LOCK_NB) == 0 ? FILE_LOCK_TAKEN : errno == EWOULDBLOCK ? FILE_LOCK_BUSY : result;
    if (result != FILE_LOCK_TAKEN)
        close(fd);
    return result;
}

bool file_remove(const char* path)
{
    struct stat info;
    return lstat(path, &info) == 0 && S_ISREG(info.st_mode) && unlink(path) == 0;
}

// Pieces of at most PIPE_BUF bytes, each written only when poll says the stream takes
// it now: a pipe then has room for the whole piece, which it writes at once.
bool file_write_console(FILE* stream, const char* bytes, size_t length)
{
    const int fd = fileno(stream);
    while (length > 0) {
        pollfd ready{fd, POLLOUT, 0};
        if (poll(&ready, 1, 0) != 1 || !(ready.revents & POLLOUT))
            return false;
        const size_t piece = length < PIPE_BUF ? length : PIPE_BUF;
        const ssize_t written = write(fd, bytes, piece);
        if (written <= 0)
            return false;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

#endif
