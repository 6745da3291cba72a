/*
 * Takes the pairs DXF records share from the reader's current pair; 0 leaves any other code to the
 * caller.
 */
#include "objects/dxf/DXF_thing.h"

#include <cstdlib>

DXF_thing::~DXF_thing() = default;

int DXF_thing::processEntry()
{
    switch (groupCode) {
    case 2:
        name = valueString;
        return 1;
    case 5:
        setHandle(valueString.c_str());
        return 1;
    case 8:
        layer = valueString;
        return 1;
    default:
        return 0;
    }
}

void DXF_thing::setHandle(const char* text)
{
    // Base 16: "1F" gives 31.
    handle = static_cast<unsigned>(std::strtoul(text, nullptr, 16));
}
