// The colour table reader (.clut files): the file is loaded and looked up
// over its range; saved and loaded again, it must give the same nodes.
#include "FuzzSupport.h"

#include "engine/texture/Clut.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    // Nine probes a sixth of the range apart: i = 0 lies one step below the lowest value, i = 1 on
    // it, i = 7 at low + range and i = 8 one step above, so both ends are overrun.
    for (int i = 0; i <= 8; ++i) {
        float v = low + range * (i - 1) / 6.0f;
        if (const unsigned char* c = clut.GetColorAtValue(v)) sum += c[1];
        sum += clut.GetInterpolatedComponent(v, 2);
    }
    Clut again;
    const boost::filesystem::path saved = fuzz::folder() / "saved.clut";
    // The order matters: the second table is given the file only once the save has succeeded. The
    // equal count lets the walk below stop at the end of either list without missing a node.
    if (clut.Save(saved) != 0 || (again.SetFilename(saved), again.Load()) != 0 || again.GetNumEntries() != n) {
        std::fprintf(stderr, "a loaded table does not save and load back\n");
        std::abort();
    }
    // Written as !(a == b), the test also reports a NaN value, which equals nothing.
    for (const clutnode *a = clut.GetHead(), *b = again.GetHead(); a && b; a = a->next, b = b->next)
        if (!(a->value == b->value) || std::memcmp(a->color, b->color, 4) != 0) {
            std::fprintf(stderr, "node %.17g saved and loaded back as %.17g\n", a->value, b->value);
            std::abort();
        }
    return sum == 1 ? 0 : 0;
}
