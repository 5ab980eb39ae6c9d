// Files the program opens by name (the property file, log.txt, the marker files, the
// pictures, the tracks): opened without waiting and taken only when they are regular
// files, so that a directory, a FIFO or a device in their place is refused instead of
// blocking or never ending. Also the removal of such files, and writes to standard
// output and standard error that never wait. Used by core, image and sound.
#pragma once
#include <cstddef>
#include <cstdio>

enum FileMode {
    FILE_READ,    // "rb"; a link is followed to what it names
    FILE_WRITE,   // "wb", created or truncated; a link is refused, never followed
    FILE_APPEND,  // "ab", created when missing; a link is refused, never followed
};

// Why an open gave no stream.
enum FileStatus {
    FILE_OPENED,
    FILE_CANNOT_OPEN,  // missing, not permitted, a link where none is followed
    FILE_DIRECTORY,
    FILE_NOT_REGULAR,  // a FIFO, a device, a socket, or for writing a file of several names
};

// The stream of the regular file at `path`, or null with the reason in *status (when
// status is not null). A file to be written must also have no other name (no hard link
// elsewhere), and is truncated only once it has passed these checks.
FILE* file_open(const char* path, FileMode mode, FileStatus* status = nullptr);

// Appends the bytes to the regular file `path` (opened as FILE_APPEND) in one write: the
// file holds all of them or, when the write falls short (a full disk), none, as it is
// cut back to its length before the write. False when they were not appended.
bool file_append_whole(const char* path, const char* bytes, size_t length);

// Takes an advisory lock on the regular file `path` (made when missing, never through a
// link) and holds it until the process ends. The file itself is left in place: removing
// it would let two runs lock two different files of the same name.
enum FileLock {
    FILE_LOCK_TAKEN,
    FILE_LOCK_BUSY,         // another process holds it
    FILE_LOCK_UNAVAILABLE,  // no such file can be had here (a read-only folder, a FIFO)
};
FileLock file_lock(const char* path);

// The folder the presentation's pictures and tracks are read from: "data" in the working
// folder, or the one --data names; the shot tool and the benchmarks point it elsewhere.
extern const char* g_data_folder;
// Writes g_data_folder/name into out (a buffer of `size` bytes), cut short if it does not
// fit.
void file_data_path(const char* name, char* out, int size);

// Deletes `path` when it is a regular file (a link is not one); true when it was deleted.
// Makes only calls that a signal handler may make.
bool file_remove(const char* path);

// Writes to standard output or standard error (stream is stdout or stderr) as much of
// the bytes as it can take at once; the rest is dropped, so that a pipe nobody reads or
// a stopped terminal never stops the caller. False when anything was dropped.
bool file_write_console(FILE* stream, const char* bytes, size_t length);
