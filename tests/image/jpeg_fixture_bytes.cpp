// The fixtures' helpers that need no encoder and no peer decoder (jpeg_fixtures.h):
// hand-made bytes and test names. The web build's decoder tests link them alone.
#include "jpeg_fixtures.h"

#include <cctype>

std::string bytes(std::initializer_list<int> list)
{
    std::string out;
    for (int b : list)
        out.push_back(static_cast<char>(b));
    return out;
}

std::string fixture_test_name(std::string name)
{
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}
