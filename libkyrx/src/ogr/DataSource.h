#ifndef KYRX_OGR_DATASOURCE_H
#define KYRX_OGR_DATASOURCE_H

#include "kyrx/ogr/Layer.h"

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include <string>

class GDALDataset;

namespace kyrx {
namespace ogr {

/// An opened vector data source (S-57 cells among them), read-only. It
/// closes with the last handle; layers and definitions taken from it keep
/// it open while they exist.
class DataSource {
public:
    /// Serialises driver registration and opening, which share GDAL's
    /// process-wide driver registry.
    static boost::mutex registrarMutex;

    DataSource() = default;
    /// Empty when the path does not exist or no driver reads it.
    explicit DataSource(const boost::filesystem::path& path);

    explicit operator bool() const { return static_cast<bool>(dataset_); }

    int size() const;
    /// Empty for an index outside [0, size()).
    Layer operator[](int index) const;
    /// Empty when no layer has that name.
    Layer operator[](const std::string& name) const;
    std::string GetName() const;

private:
    boost::shared_ptr<GDALDataset> dataset_;
};

} // namespace ogr
} // namespace kyrx

#endif
