// The colour table reader (.clut files): the file is loaded, then looked
// up over its range.
#include "FuzzSupport.h"

#include "engine/texture/Clut.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::quiet();
    Clut clut;
    clut.SetFilename(fuzz::writeFile("table.clut", data, size));
    if (clut.Load() != 0) return 0;
    const int n = clut.GetNumEntries();
    unsigned sum = 0;
    for (int i = 0; i < n; ++i) sum += clut.GetColorAtIndex(i)[0];
    const float low = clut.GetMinheight(), range = clut.GetHeightRange();
    for (int i = 0; i <= 8; ++i) {
        float v = low + range * (i - 1) / 6.0f;
        if (const unsigned char* c = clut.GetColorAtValue(v)) sum += c[1];
        sum += clut.GetInterpolatedComponent(v, 2);
    }
    return sum == 1 ? 0 : 0;
}
