#ifndef KYRX_BENCH_GDALREAD_H
#define KYRX_BENCH_GDALREAD_H

// GDAL's C++ read of a vector file, the peer of the program's loads.

#include "BenchTiming.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cstring>
#include <string>

namespace bench {

/// GDAL opening the file with the open options (null: none) and reading
/// every feature of every layer through OGR: each field as text and each
/// geometry's envelope. The seconds it took; `features` is set to how many.
inline double gdalReadEveryFeature(const std::string& path, const char* const* options, long& features)
{
    const double start = now();
    GDALDataset* ds =
        static_cast<GDALDataset*>(GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, options, nullptr));
    long count = 0;
    double sink = 0;
    if (ds) {
        for (int i = 0; i < ds->GetLayerCount(); ++i) {
            OGRLayer* layer = ds->GetLayer(i);
            layer->ResetReading();
            while (OGRFeature* f = layer->GetNextFeature()) {
                ++count;
                for (int k = 0; k < f->GetFieldCount(); ++k)
                    if (f->IsFieldSetAndNotNull(k)) sink += std::strlen(f->GetFieldAsString(k));
                if (OGRGeometry* g = f->GetGeometryRef()) {
                    OGREnvelope e;
                    g->getEnvelope(&e);
                    sink += e.MinX;
                }
                OGRFeature::DestroyFeature(f);
            }
        }
        GDALClose(ds);
    }
    features = count;
    volatile double keep = sink;
    (void)keep;
    return now() - start;
}

} // namespace bench

#endif
