#include "objects/charts/S57.h"

#include "engine/draw/DrawStateScope.h"
#include "engine/event/InputMediator.h"
#include "engine/model/ObjectType.h"
#include "engine/scene/Scene3D.h"
#include "engine/scene/SceneFile.h"
#include "objects/charts/ChartReader.h"
#include "objects/charts/S57Layer.h"
#include "objects/charts/S57_beacon.h"
#include "utilities/BaseThread.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"
#include "utilities/EngineContext.h"
#include "utilities/LoadMessages.h"
#include "utilities/MarkupText.h"
#include "utilities/ProgramInterp.h"
#include "utilities/Report.h"
#include "utilities/XmlElement.h"

#include "kyrx/ogr/DataSource.h"

#include <boost/filesystem/operations.hpp>

#include <exception>
#include <locale>
#include <memory>
#include <set>
#include <sstream>

#include <tcl.h>

float& S57::dim = engineContext.chartDim;

namespace {

int dimWord(S57&, const CommandWords& w)
{
    if (w.count() == 1) {
        double value = 0.0;
        if (Tcl_GetDouble(w.interp, w[1], &value) != TCL_OK) return TCL_ERROR;
        S57::dim = static_cast<float>(value);
        if (globalInputMediator) globalInputMediator->Trigger(Scene3D::objectChangedEvent(), nullptr, nullptr);
    }
    return w.answer(formatC("%.9g", static_cast<double>(S57::dim)));
}

const CommandTable<S57>& words()
{
    static const CommandTable<S57> table{{"dim", 0, 1, "usage: dim [value]", dimWord}};
    return table;
}

[[maybe_unused]] const bool wordsListed = enrolWords("S57", &words);

// The factor as a stream writes a float by default (six significant digits).
std::string plainFloat(float value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

} // namespace

S57::S57() : ObjectCollection(1, 0), publishObjects(true) {}

S57::~S57()
{
    if (readSource) Tcl_CancelIdleCall(closeSourceWhenDue, this);
}

void S57::registerType() { ObjectType<S57>::registerAs("S57", "000", defaultContextMenu); }

ObjectRegistrationEntry* S57::getRegistrationEntry() { return ObjectType<S57>::entry(); }

int S57::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    if (words().run(*this, argc, argv, 0, interp, code)) return code;
    return ObjectCollection::perform(argc, argv, interp);
}

void S57::getHtmlInfo(std::stringstream& out, short level)
{
    out << "<h" << level << ">S57</h" << level << ">";
    out << "<form action=\"/command/ky/tellObject/" << GetId()
        << "/dim/dimVal\">Dim <input type=\"text\" name=\"dimVal\" value=\"" << plainFloat(dim)
        << "\"/><input type=\"submit\" value=\"Modify\"/></form><br>";
    ObjectCollection::getHtmlInfo(out, level);
}

int S57::Load()
{
    if (GetFilename().empty()) return 1;
    // The chart takes its name before its layers join it, so that they are
    // filed under its address (as they are when a scene file names it).
    if (!getAddress()) registerLabel();
    return LoadS57(GetFilename());
}

Object* S57::LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file)
{
    Object::LoadXML(node, dir, file);
    node.GetFirstAttribute("publishObjects").GetFlag(publishObjects);
    if (auto a = node.GetFirstAttribute("encfile")) LoadS57(SceneFile::Resolve(dir, a.Value()));
    // The layers shown or hidden when the scene was saved.
    applyLayersShown(node);
    if (auto a = node.GetFirstAttribute("dim")) {
        try {
            dim = a.Value<float>();
        } catch (const std::exception&) {
            reportError("The chart brightness " + a.Value() + " is not a number; it stays " + plainFloat(dim));
        }
    }
    return this;
}

bool S57::SaveXMLbyFile() const { return false; }

void S57::SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir)
{
    if (!cellPath.empty()) element.set("encfile", cellPath.string());
    element.setFlag("publishObjects", publishObjects);
    element.set("dim", dim);
    ObjectCollection::SaveXMLattributes(element, dir);
}

kyrx::Point<double> S57::getPreferredOffset()
{
    BBox box = GetBoundingBox();
    if (!box.hasVolume()) return ObjectCollection::getPreferredOffset();
    return kyrx::Point<double>((box.west + box.east) / 2, (box.south + box.north) / 2, 0.0);
}

int S57::LoadS57(const boost::filesystem::path& cell)
{
    // What GDAL reports of a cell it refuses is the reason of this one line.
    LoadMessages opening(LoadMessages::Warnings::Held);
    std::unique_ptr<kyrx::ogr::DataSource> source(new kyrx::ogr::DataSource(cell));
    if (!*source) {
        const std::string reason = opening.toldByCaller();
        reportError("Error opening: " + cell.filename().string() + (reason.empty() ? "" : " (" + reason + ")"));
        return 1;
    }
    opening.succeeded();
    cellPath = boost::filesystem::absolute(cell);
    const int count = source->size();
    reportNotice(cell.filename().string());
    reportNotice(std::to_string(count) + " layers");
    // The cell's index of long names serves its features' references while
    // it is read; nothing looks a feature up by its long name afterwards.
    S57_object::LnamMap lnamMap;
    // Only the layers whose class the catalogue gives a scene class are read.
    std::vector<kyrx::ogr::Layer> shown;
    std::vector<int> hiddenLayers;
    for (int i = 0; i < count; ++i) {
        kyrx::ogr::Layer layer = (*source)[i];
        if (S57_object::getLayerInfo(layer.GetDefinition().GetName()).sceneClass())
            shown.push_back(layer);
        else
            hiddenLayers.push_back(i);
    }
    {
        ChartProjector projector;
        ChartReader reader(shown);
        for (std::size_t i = 0; i < reader.size(); ++i) extractLayer(reader, i, lnamMap, projector);
    }
    noteReferencesNotShown(*source, hiddenLayers, lnamMap);
    noteLayersShown();
    const boost::filesystem::path directory = cellPath.parent_path();
    for (auto& entry : lnamMap)
        if (entry.second) entry.second->resolveReferences(lnamMap, directory);
    closeSourceLater(std::move(source));
    return 0;
}

void S57::closeSourceLater(std::unique_ptr<kyrx::ogr::DataSource> source)
{
    // Without the program's event loop (or off its thread) it closes here.
    if (!programInterp() || !BaseThread::isCurrent()) return;
    // A cell read again first closes the source of the read before.
    if (readSource) {
        Tcl_CancelIdleCall(closeSourceWhenDue, this);
        closeSource();
    }
    readSource = std::move(source);
    // The views draw the cell in the idle cycle that follows the read (the
    // idle loop's turn comes then, its timer having run out during the
    // read); the cycle after that closes the source.
    cyclesToWait = 1;
    Tcl_DoWhenIdle(closeSourceWhenDue, this);
}

void S57::closeSourceWhenDue(void* data)
{
    S57* cell = static_cast<S57*>(data);
    if (cell->cyclesToWait > 0) {
        --cell->cyclesToWait;
        Tcl_DoWhenIdle(closeSourceWhenDue, data);
        return;
    }
    cell->closeSource();
}

void S57::closeSource()
{
    readSource.reset();
}

void S57::extractLayer(ChartReader& reader, std::size_t which, S57_object::LnamMap& lnamMap,
                       ChartProjector& projector)
{
    std::unique_ptr<S57Layer> chartLayer(new S57Layer(reader, which, publishObjects, projector));
    chartLayer->indexFeatures(lnamMap);
    if (chartLayer->GetObjectCount() != 0) AddObject(chartLayer.release(), 1);
}

void S57::noteReferencesNotShown(kyrx::ogr::DataSource& source, const std::vector<int>& hiddenLayers,
                                 const S57_object::LnamMap& lnamMap)
{
    // Only structures resolve their references; a cell whose references
    // all resolve reads no layer twice.
    std::set<std::string> unresolved;
    for (const auto& entry : lnamMap)
        if (dynamic_cast<S57_beacon*>(entry.second))
            for (const std::string& reference : entry.second->getLongNameRefs())
                if (!lnamMap.count(reference)) unresolved.insert(reference);
    for (std::size_t i = 0; i < hiddenLayers.size() && !unresolved.empty(); ++i) {
        kyrx::ogr::Layer layer = source[hiddenLayers[i]];
        const std::string acronym = layer.GetDefinition().GetName();
        layer.ResetReading();
        for (kyrx::ogr::Feature feature = layer.GetNextFeature(); feature; feature = layer.GetNextFeature()) {
            auto lnam = feature["LNAM"];
            if (!lnam) continue;
            auto found = unresolved.find(lnam.GetValue<std::string>());
            if (found == unresolved.end()) continue;
            notShown[*found] = acronym;
            unresolved.erase(found);
        }
    }
}

const std::string* S57::classNotShown(const std::string& lnam) const
{
    auto found = notShown.find(lnam);
    return found == notShown.end() ? nullptr : &found->second;
}

void S57::keepFeatureState(DrawStateScope& state)
{
    // The features set their colours, lighting and line widths of their own.
    state.keepCurrent();
    state.keep(GL_LIGHTING);
    state.keep(DrawState::Item::LineWidth);
}

void S57::DrawLowRes(float detail, const DrawContext& context)
{
    DrawStateScope state(context);
    keepFeatureState(state);
    ObjectCollection::DrawLowRes(detail, context);
}

int S57::DrawHighRes(int pass, const DrawContext& context)
{
    DrawStateScope state(context);
    keepFeatureState(state);
    return ObjectCollection::DrawHighRes(pass, context);
}
