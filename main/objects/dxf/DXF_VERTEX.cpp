/*
 * Reads one vertex record up to the next code 0, which stays current for the caller.
 */
#include "objects/dxf/DXF_VERTEX.h"

#include <cstdlib>

int DXF_VERTEX::readFrom(std::FILE*)
{
    while (readNext() == 0 && groupCode != 0) {
        // Tested before processEntry, so that pairs handled there count too.
        if (valueOutOfRange()) outOfRange = true;
        if (processEntry()) continue;
        const char* v = valueString.c_str();
        switch (groupCode) {
        case 10:
        case 20:
        case 30:
            point[groupCode / 10 - 1] = static_cast<float>(realValue());
            break;
        case 71:
        case 72:
        case 73:
        case 74:
            indices[groupCode - 71] = std::atoi(v);
            break;
        }
    }
    return 0;
}
