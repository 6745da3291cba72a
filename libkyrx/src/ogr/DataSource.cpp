/*
 * Opens a vector dataset under a process-wide lock and hands out its layers, each tied to the
 * dataset's shared pointer. An empty source answers with size 0, empty layers and an empty name.
 */
#include "kyrx/ogr/DataSource.h"

#include "kyrx/ogr/GdalCompat.h"
#include "kyrx/ogr/SharedFromOgr.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace kyrx {
namespace ogr {

boost::mutex DataSource::registrarMutex;

DataSource::DataSource(const boost::filesystem::path& path)
{
    boost::mutex::scoped_lock lock(registrarMutex);
    dataset_ = compat::openVector(path);
}

int DataSource::size() const
{
    return dataset_ ? dataset_->GetLayerCount() : 0;
}

Layer DataSource::operator[](int index) const
{
    // size() is 0 without a dataset, so this test also keeps the dereference below from a null
    // pointer.
    if (index < 0 || index >= size())
        return Layer();
    return Layer(make_shared_from_ogr(dataset_->GetLayer(index), dataset_));
}

Layer DataSource::operator[](const std::string& name) const
{
    if (!dataset_)
        return Layer();
    return Layer(make_shared_from_ogr(dataset_->GetLayerByName(name.c_str()), dataset_));
}

std::string DataSource::GetName() const
{
    return dataset_ ? dataset_->GetDescription() : std::string();
}

} // namespace ogr
} // namespace kyrx
