#ifndef KYRX_TERRAIN_QPN_DATA_H
#define KYRX_TERRAIN_QPN_DATA_H

class QPN_DataHandler;

/// One sounding handed to a cell: position in scene coordinates, height
/// (positive up) and an optional second value (NaN when there is none).
/// The kind of the record names the gridding method: it makes the matching
/// cell aggregator.
class QPN_Data {
public:
    QPN_Data();
    QPN_Data(float x, float y, float z, float alternate);
    virtual ~QPN_Data();

    /// A new aggregator for a cell centred at (x, y), owned by the caller;
    /// the plain record makes none.
    virtual QPN_DataHandler* NewHandler(double x, double y);

    float x;
    float y;
    float z;
    float alternate;
};

#endif
