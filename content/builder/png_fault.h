// libpng's faults as a reason: the error handler that the builder's PNG reader and writer
// give libpng stores the message and jumps back to the caller's setjmp.
#pragma once
#include <csetjmp>
#include <png.h>
#include <string>

struct PngFault {
    jmp_buf jump;
    std::string reason;
};

// The error function for png_create_*_struct, with a PngFault as its error pointer.
inline void png_fault_error(png_structp png, png_const_charp message)
{
    auto* fault = static_cast<PngFault*>(png_get_error_ptr(png));
    fault->reason = message;
    std::longjmp(fault->jump, 1);
}
