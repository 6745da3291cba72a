#ifndef KYRX_OBJECTS_CURTAINS_COLUMNDATA_H
#define KYRX_OBJECTS_CURTAINS_COLUMNDATA_H

#include <vector>

/// One column of a curtain: a run of samples one depth interval apart, top
/// sample first, each a colour-table index (CLUT data) or an RGBA colour
/// (RGB and RGBA data), and the curtain's horizontal normal at the column.
class ColumnData {
public:
    explicit ColumnData(int n = 0);

    /// Sets the number of samples and makes room for them: n bytes of
    /// indices for the data type 0 (CLUT), n RGBA colours for the others.
    /// Without memory it reports so and keeps no samples.
    void SetSize(int n, int dataType);

    /// The fields on the standard output, for diagnosis.
    void Print() const;

    float normal[3];
    int nSteps;
    std::vector<unsigned char> indices;
    std::vector<unsigned char> colors;
};

#endif
