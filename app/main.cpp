// Entry point of the presentation on platforms with a plain main().
#include "app/program.h"

int main()
{
    return program_entry(nullptr, nullptr, "", 1);
}
