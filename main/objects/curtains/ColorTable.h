#ifndef KYRX_OBJECTS_CURTAINS_COLORTABLE_H
#define KYRX_OBJECTS_CURTAINS_COLORTABLE_H

#include <array>
#include <vector>

/// The colours of a curtain's CLUT data: at least 256 RGBA entries, so that
/// every byte index has one.
class ColorTable {
public:
    explicit ColorTable(int n = 256);

    /// Makes room for n entries (at least 256), all opaque black. Without
    /// memory it reports so and keeps none.
    void SetSize(int n);

    void Print() const;

    int nColors;
    std::vector<std::array<unsigned char, 4>> entries;
};

#endif
