#ifndef KYRX_OBJECTS_CHARTS_S57_H
#define KYRX_OBJECTS_CHARTS_S57_H

#include "engine/model/ObjectCollection.h"
#include "objects/charts/S57_object.h"

#include "kyrx/ogr/Layer.h"

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kyrx {
namespace ogr {
class DataSource;
}
} // namespace kyrx
class ChartProjector;
class ChartReader;
class DrawStateScope;

/// One S-57 electronic chart cell (a ".000" file): a collection of one
/// chart layer per object class of the cell that the catalogue gives a
/// scene class, with an index of the cell's features by their long names
/// through which, once every layer is read, the features resolve their
/// references to one another and to text files beside the cell.
///
/// The cell also holds the chart brightness factor that every chart of the
/// process shares.
class S57 : public ObjectCollection {
public:
    S57();
    ~S57() override;

    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    /// The cell's word "dim"; everything else is the collection's.
    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    void getHtmlInfo(std::stringstream& out, short level) override;
    /// Reads the cell of the object's file name: 0 done, 1 no name or not opened.
    int Load() override;
    /// Read only: there is no writer for its files.
    bool writesOwnFormat() const override { return false; }
    bool isPlainGrouping() const override { return false; }
    /// The common attributes, then publishObjects, encfile, the layers
    /// shown and hidden (shownLayers, hiddenLayers: labels separated by
    /// ";") and dim.
    Object* LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file) override;
    /// One Object element that reads the same cell back with the same
    /// settings and the same layers shown.
    bool SaveXMLbyFile() const override;
    void SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir) override;
    /// The middle of the cell's extent.
    kyrx::Point<double> getPreferredOffset() override;
    /// The layers' features leave colours and switches of their own: the
    /// chart ends its drawing with those it found.
    void DrawLowRes(float detail, const DrawContext& context) override;
    int DrawHighRes(int pass, const DrawContext& context) override;

    /// Opens and reads one cell into this object: 0 done, 1 not opened.
    int LoadS57(const boost::filesystem::path& cell);
    /// Makes the chart layer of the reader's layer of that number and keeps
    /// it when it holds features. The cell's layers share a projector.
    void extractLayer(ChartReader& reader, std::size_t which, S57_object::LnamMap& lnamMap,
                      ChartProjector& projector);

    /// The class of a referenced feature that the cell holds in a layer it
    /// does not show; null for any other long name.
    const std::string* classNotShown(const std::string& lnam) const;
    bool publishesObjects() const { return publishObjects; }

    /// The chart brightness factor: chart colours are drawn times it.
    static float dimFactor() { return dim; }
    static float& dim;

private:
    static void keepFeatureState(DrawStateScope& state);
    /// Finds, in the layers that are not shown, the features that shown
    /// features refer to and do not find.
    void noteReferencesNotShown(kyrx::ogr::DataSource& source, const std::vector<int>& hiddenLayers,
                                const S57_object::LnamMap& lnamMap);
    /// Closes the cell's source once read (GDAL takes tens of milliseconds
    /// over a large cell): in the program two idle cycles later, on the
    /// main thread, so that the views draw the cell first; elsewhere at
    /// once, as it goes.
    void closeSourceLater(std::unique_ptr<kyrx::ogr::DataSource> source);
    /// The idle call: waits the cycles asked for, then closes the source.
    static void closeSourceWhenDue(void* cell);
    /// Closes the source.
    void closeSource();

    /// Long name to class of the referenced features that are not shown.
    std::map<std::string, std::string> notShown;
    bool publishObjects;
    /// The cell read, for saving; empty until one was read.
    boost::filesystem::path cellPath;
    /// The source read, until it is closed, and the idle cycles to wait
    /// for before closing it.
    std::unique_ptr<kyrx::ogr::DataSource> readSource;
    int cyclesToWait = 0;
};

#endif
