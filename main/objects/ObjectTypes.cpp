// Every object type registers here, in one explicit list whose order is the
// registry's order (the first type without an extension answers to "."),
// and each alias right after its target. Nothing depends on the order in
// which source files are initialised.
#include "objects/ObjectTypes.h"

#include "engine/model/Object.h"
#include "engine/model/ObjectCollection.h"
#include "engine/tools/RulerTool.h"
#include "objects/animals/WhalePath.h"
#include "objects/annotations/Caption.h"
#include "objects/annotations/Chart.h"
#include "objects/annotations/CoordinateGrid.h"
#include "objects/annotations/Label.h"
#include "objects/annotations/Line.h"
#include "objects/annotations/Points.h"
#include "objects/annotations/Reference.h"
#include "objects/annotations/Sound.h"
#include "objects/annotations/Text.h"
#include "objects/annotations/Triangles.h"
#include "objects/annotations/Tube.h"
#include "objects/charts/S57.h"
#include "objects/charts/S57_area.h"
#include "objects/charts/S57_beacon.h"
#include "objects/charts/S57_bridge.h"
#include "objects/charts/S57_building.h"
#include "objects/charts/S57_buoy.h"
#include "objects/charts/S57_land.h"
#include "objects/charts/S57_landmark.h"
#include "objects/charts/S57_object.h"
#include "objects/charts/S57_sounding.h"
#include "objects/charts/S57_supplemental.h"
#include "objects/composites/AveragingOverview.h"
#include "objects/composites/Boundary.h"
#include "objects/composites/ProximityHighlighter.h"
#include "objects/currents/Current.h"
#include "objects/currents/CurrentLayer.h"
#include "objects/currents/Floater.h"
#include "objects/curtains/Curtain.h"
#include "objects/curtains/Flow.h"
#include "objects/data/DataLines.h"
#include "objects/data/DataPoints.h"
#include "objects/data/DataTriangles.h"
#include "objects/dxf/DXF.h"
#include "objects/dxf/DXF_BLOCK.h"
#include "objects/dxf/DXF_layer.h"
#include "objects/models/X3D.h"
#include "objects/netcdf/NetCDF.h"
#include "objects/screens/ScreenCommands.h"
#include "objects/screens/TextureScreen.h"
#include "objects/soundings/EK500.h"
#include "objects/soundings/FishSchool.h"
#include "objects/soundings/Reson.h"
#include "objects/soundings/SwathStream.h"
#include "objects/soundings/XYZStream.h"
#include "objects/terrain/DynamicTides.h"
#include "objects/terrain/Srtm.h"
#include "objects/terrain/Tarn.h"
#include "objects/terrain/TerrainCommands.h"
#include "objects/terrain/TimeVaryingObject.h"
#include "objects/tools/CursorObject.h"
#include "objects/tools/RubberBandObject.h"
#include "objects/tools/RulerPost.h"
#include "objects/vehicles/Hugin.h"
#include "objects/vehicles/Vip.h"
#include "objects/vessels/BasicAisVessel.h"
#include "objects/vessels/BasicVessel.h"
#include "objects/vessels/NavigationPath.h"
#include "objects/vessels/Vessel.h"
#include "objects/vessels/VesselPredictor.h"

namespace {

// The registry's order, every type and alias of the program; a type takes
// its place in it when it is built (an alias right after its target):
//
//   Line, EK500, S57_sounding, S57_landmark, S57_land, S57_supplemental,
//   S57_buoy, S57_building, S57_bridge, S57_beacon, S57_area, S57_object,
//   S57, DataTriangles, DataPoints, DataLines, DXF_BLOCK, DXF_layer, DXF,
//   VesselPredictor, TimeVaryingObject, TVTarn (alias), Tide (alias),
//   RulerPost, RubberBandObject, X3D, FishSchool, XYZStream, WhalePath, Vip,
//   Vessel, SwathStream, Srtm, Reson, Tube, Triangles, TextureScreen, Text,
//   Sound, Reference, Points, NetCDF, Label, Hugin, Tarn, Flow, Floater,
//   DynamicTides, Curtain, CurrentLayer, Current, CoordinateGrid, Chart,
//   Caption, BasicVessel, NavigationPath, CursorObject,
//   ProximityHighlighter, Boundary, AveragingOverview, ObjectCollection.
void registerAll()
{
    Line::registerType();
    EK500::registerType();
    S57_sounding::registerType();
    S57_landmark::registerType();
    S57_land::registerType();
    S57_supplemental::registerType();
    S57_buoy::registerType();
    S57_building::registerType();
    S57_bridge::registerType();
    S57_beacon::registerType();
    S57_area::registerType();
    S57_object::registerType();
    S57::registerType();
    DataTriangles::registerType();
    DataPoints::registerType();
    DataLines::registerType();
    DXF_BLOCK::registerType();
    DXF_layer::registerType();
    DXF::registerType();
    VesselPredictor::registerType();
    TimeVaryingObject::registerType();
    RulerPost::registerType();
    RubberBandObject::registerType();
    X3D::registerType();
    FishSchool::registerType();
    XYZStream::registerType();
    WhalePath::registerType();
    Vip::registerType();
    Vessel::registerType();
    SwathStream::registerType();
    Srtm::registerType();
    Reson::registerType();
    Tube::registerType();
    Triangles::registerType();
    TextureScreen::registerType();
    Text::registerType();
    Sound::registerType();
    Reference::registerType();
    Points::registerType();
    NetCDF::registerType();
    Label::registerType();
    Hugin::registerType();
    Tarn::registerType();
    Flow::registerType();
    Floater::registerType();
    DynamicTides::registerType();
    Curtain::registerType();
    CurrentLayer::registerType();
    Current::registerType();
    CoordinateGrid::registerType();
    Chart::registerType();
    Caption::registerType();
    BasicVessel::registerType();
    NavigationPath::registerType();
    CursorObject::registerType();
    ProximityHighlighter::registerType();
    Boundary::registerType();
    AveragingOverview::registerType();
    ObjectCollection::registerType();
}

// What the engine makes without naming the types.
Polyline* makeLine() { return new Line; }
LinkageCursor* makeCursor() { return new CursorObject; }
Object* makeRulerPost(ObjectCollection* parent, double x, double y, double z) { return new RulerPost(parent, x, y, z); }

} // namespace

void installObjectTypes()
{
    setObjectTypeList(registerAll);
    registerObjectTypes();
    Polyline::installMaker(makeLine);
    LinkageCursor::installMaker(makeCursor);
    RulerTool::installPostMaker(makeRulerPost);
    TerrainCommands::install();
    ScreenCommands::install();
    BasicAisVessel::install();
    NavigationPath::install();
}
