/*
 * Holds the object-class catalogue as a constant table and answers lookups by acronym. The
 * constructor copies the table into the map's rows, keyed by acronym, and adds one fallback row;
 * the lookup operator then reads those rows and hands out the fallback for an acronym it doesn't
 * find. Each table row carries the address of an entry pointer rather than its value, so a scene
 * class may register after the map is built. For example, BOYLAT leads to the entry pointer of
 * S57_buoy, while DEPARE leads to a pointer that stays null.
 */
#include "objects/charts/S57_LayerMap.h"

#include "engine/model/ObjectType.h"
#include "objects/charts/S57_area.h"
#include "objects/charts/S57_beacon.h"
#include "objects/charts/S57_bridge.h"
#include "objects/charts/S57_building.h"
#include "objects/charts/S57_buoy.h"
#include "objects/charts/S57_land.h"
#include "objects/charts/S57_landmark.h"
#include "objects/charts/S57_sounding.h"
#include "objects/charts/S57_supplemental.h"

namespace {

// The entry pointer of the object classes without a scene class: nothing
// ever assigns it.
ObjectRegistrationEntry* S57_0RegistrationEntry = nullptr;

// Where the scene classes keep their entries.
ObjectRegistrationEntry* const& S57_areaRegistrationEntry = *ObjectType<S57_area>::slot();
// Five rows share this class, the BCN ones. Each has a label of its own, so an unnamed beacon
// still tells its kind: BCNCAR gives "Cardinal beacon", BCNLAT gives "Lateral beacon".
ObjectRegistrationEntry* const& S57_beaconRegistrationEntry = *ObjectType<S57_beacon>::slot();
// Used by the BRIDGE row alone; the bridge supports under PYLONS are a separate object class and
// have no scene class.
ObjectRegistrationEntry* const& S57_bridgeRegistrationEntry = *ObjectType<S57_bridge>::slot();
// Used by BUISGL alone, the single buildings. Built-up areas (BUAARE) go without a scene class, so
// they don't come through here.
ObjectRegistrationEntry* const& S57_buildingRegistrationEntry = *ObjectType<S57_building>::slot();
// Six rows share this class, the BOY ones. Unlike the beacons they also share one label, "Unnamed
// buoy", so the label doesn't tell a lateral buoy from a cardinal one; the row's acronym and class
// name do.
ObjectRegistrationEntry* const& S57_buoyRegistrationEntry = *ObjectType<S57_buoy>::slot();
// Used by LNDARE alone. The neighbouring land classes LNDELV and LNDRGN point to the null entry
// instead.
ObjectRegistrationEntry* const& S57_landRegistrationEntry = *ObjectType<S57_land>::slot();
// Used by LNDMRK alone, and distinct from the land entry above despite the similar name: swapping
// the two would still compile, since both have the same type.
ObjectRegistrationEntry* const& S57_landmarkRegistrationEntry = *ObjectType<S57_landmark>::slot();
// Used by SOUNDG alone, whose label speaks of a group. The sounding datum, M_SDAT, is another
// object class and has no scene class.
ObjectRegistrationEntry* const& S57_soundingRegistrationEntry = *ObjectType<S57_sounding>::slot();
// Four rows share this class: DAYMAR, FOGSIG, LIGHTS and TOPMAR. Each keeps its own label, which
// is what sets an unnamed light apart from an unnamed topmark.
ObjectRegistrationEntry* const& S57_supplementalRegistrationEntry = *ObjectType<S57_supplemental>::slot();

// The table's form of a catalogue row. It is a plain aggregate of pointers, so the table can be
// written as brace lists, whose values must follow the order of the fields here. Swapping acronym
// and class name would still compile, as both are character pointers. The table has to stay below
// the entry references it uses: objects at namespace scope in one file are initialised in the
// order they are declared, and a row takes its address through such a reference.
struct Row {
    // The key of the row in the map, so it has to be unique in the table: a second row with the
    // same acronym would silently replace the first when the constructor copies them.
    const char* acronym;
    // For people to read, not for lookup. It need not be unique: TS_TIS and T_TIMS both carry
    // "Tidal stream - time series".
    const char* className;
    // Taking the address of one of the references above gives the address of the pointer it refers
    // to, the very one the type's slot holds. No row of the table has null here: a class without a
    // scene class points to S57_0RegistrationEntry, whose value is null, so following the address
    // once is valid for every row.
    ObjectRegistrationEntry* const* registrationEntry;
    // Goes with the scene class: a row that gains one should gain a label as well, because the
    // label serves as the prefix for features without a name of their own.
    const char* defaultLabel;
};

// The class names are the S-57 object catalogue's, as written there.
const Row catalogueRows[] = {
    {"ADMARE", "Administration area (Named)", &S57_0RegistrationEntry, ""},
    {"AIRARE", "Airport / airfield", &S57_0RegistrationEntry, ""},
    {"ACHBRT", "Anchor berth", &S57_0RegistrationEntry, ""},
    {"ACHARE", "Anchorage area", &S57_areaRegistrationEntry, "Anchor"},
    {"BCNCAR", "Beacon, cardinal", &S57_beaconRegistrationEntry, "Cardinal beacon"},
    {"BCNISD", "Beacon, isolated danger", &S57_beaconRegistrationEntry, "Isolated danger beacon"},
    {"BCNLAT", "Beacon, lateral", &S57_beaconRegistrationEntry, "Lateral beacon"},
    {"BCNSAW", "Beacon, safe water", &S57_beaconRegistrationEntry, "Safewater beacon"},
    {"BCNSPP", "Beacon, special purpose/general", &S57_beaconRegistrationEntry, "Special purpose beacon"},
    {"BERTHS", "Berth", &S57_0RegistrationEntry, ""},
    {"BRIDGE", "Bridge", &S57_bridgeRegistrationEntry, "Bridge"},
    {"BUISGL", "Building, single", &S57_buildingRegistrationEntry, "Building"},
    {"BUAARE", "Built-up area", &S57_0RegistrationEntry, ""},
    {"BOYCAR", "Buoy, cardinal", &S57_buoyRegistrationEntry, "Unnamed buoy"},
    {"BOYINB", "Buoy, installation", &S57_buoyRegistrationEntry, "Unnamed buoy"},
    {"BOYISD", "Buoy, isolated danger", &S57_buoyRegistrationEntry, "Unnamed buoy"},
    {"BOYLAT", "Buoy, lateral", &S57_buoyRegistrationEntry, "Unnamed buoy"},
    {"BOYSAW", "Buoy, safe water", &S57_buoyRegistrationEntry, "Unnamed buoy"},
    {"BOYSPP", "Buoy, special purpose/general", &S57_buoyRegistrationEntry, "Unnamed buoy"},
    {"CBLARE", "Cable area", &S57_areaRegistrationEntry, "Cable area"},
    {"CBLOHD", "Cable, overhead", &S57_0RegistrationEntry, ""},
    {"CBLSUB", "Cable, submarine", &S57_0RegistrationEntry, ""},
    {"CANALS", "Canal", &S57_0RegistrationEntry, ""},
    {"CANBNK", "Canal bank", &S57_0RegistrationEntry, ""},
    {"CTSARE", "Cargo transshipment area", &S57_0RegistrationEntry, ""},
    {"CAUSWY", "Causeway", &S57_0RegistrationEntry, ""},
    {"CTNARE", "Caution area", &S57_areaRegistrationEntry, "Caution Area"},
    {"CHKPNT", "Checkpoint", &S57_0RegistrationEntry, ""},
    {"CGUSTA", "Coastguard station", &S57_0RegistrationEntry, ""},
    {"COALNE", "Coastline", &S57_0RegistrationEntry, ""},
    {"CONZNE", "Contiguous zone", &S57_0RegistrationEntry, ""},
    {"COSARE", "Continental shelf area", &S57_0RegistrationEntry, ""},
    {"CTRPNT", "Control point", &S57_0RegistrationEntry, ""},
    {"CONVYR", "Conveyor", &S57_0RegistrationEntry, ""},
    {"CRANES", "Crane", &S57_0RegistrationEntry, ""},
    {"CURENT", "Current - non - gravitational", &S57_0RegistrationEntry, ""},
    {"CUSZNE", "Custom zone", &S57_0RegistrationEntry, ""},
    {"DAMCON", "Dam", &S57_0RegistrationEntry, ""},
    {"DAYMAR", "Daymark", &S57_supplementalRegistrationEntry, "Daymark"},
    {"DWRTCL", "Deep water route centerline", &S57_0RegistrationEntry, ""},
    {"DWRTPT", "Deep water route part", &S57_0RegistrationEntry, ""},
    {"DEPARE", "Depth area", &S57_0RegistrationEntry, ""},
    {"DEPCNT", "Depth contour", &S57_0RegistrationEntry, ""},
    {"DISMAR", "Distance mark", &S57_0RegistrationEntry, ""},
    {"DOCARE", "Dock area", &S57_0RegistrationEntry, ""},
    {"DRGARE", "Dredged area", &S57_areaRegistrationEntry, "Dredged Area"},
    {"DRYDOC", "Dry dock", &S57_0RegistrationEntry, ""},
    {"DMPGRD", "Dumping ground", &S57_0RegistrationEntry, ""},
    {"DYKCON", "Dyke", &S57_0RegistrationEntry, ""},
    {"EXEZNE", "Exclusive Economic Zone", &S57_0RegistrationEntry, ""},
    {"FAIRWY", "Fairway", &S57_0RegistrationEntry, ""},
    {"FNCLNE", "Fence/wall", &S57_0RegistrationEntry, ""},
    {"FERYRT", "Ferry route", &S57_0RegistrationEntry, ""},
    {"FSHZNE", "Fishery zone", &S57_0RegistrationEntry, ""},
    {"FSHFAC", "Fishing facility", &S57_0RegistrationEntry, ""},
    {"FSHGRD", "Fishing ground", &S57_0RegistrationEntry, ""},
    {"FLODOC", "Floating dock", &S57_0RegistrationEntry, ""},
    {"FOGSIG", "Fog signal", &S57_supplementalRegistrationEntry, "Fog signal"},
    {"FORSTC", "Fortified structure", &S57_0RegistrationEntry, ""},
    {"FRPARE", "Free port area", &S57_0RegistrationEntry, ""},
    {"GATCON", "Gate", &S57_0RegistrationEntry, ""},
    {"GRIDRN", "Gridiron", &S57_0RegistrationEntry, ""},
    {"HRBARE", "Harbour area (administrative)", &S57_0RegistrationEntry, ""},
    {"HRBFAC", "Harbour facility", &S57_0RegistrationEntry, ""},
    {"HULKES", "Hulk", &S57_0RegistrationEntry, ""},
    {"ICEARE", "Ice area", &S57_0RegistrationEntry, ""},
    {"ICNARE", "Incineration area", &S57_0RegistrationEntry, ""},
    {"ISTZNE", "Inshore traffic zone", &S57_areaRegistrationEntry, "Inshore traffic"},
    {"LAKARE", "Lake", &S57_0RegistrationEntry, ""},
    {"LAKSHR", "Lake shore", &S57_0RegistrationEntry, ""},
    {"LNDARE", "Land area", &S57_landRegistrationEntry, "Land"},
    {"LNDELV", "Land elevation", &S57_0RegistrationEntry, ""},
    {"LNDRGN", "Land region", &S57_0RegistrationEntry, ""},
    {"LNDMRK", "Landmark", &S57_landmarkRegistrationEntry, "Landmark"},
    {"LIGHTS", "Light", &S57_supplementalRegistrationEntry, "Light"},
    {"LITFLT", "Light float", &S57_0RegistrationEntry, ""},
    {"LITVES", "Light vessel", &S57_0RegistrationEntry, ""},
    {"LOCMAG", "Local magnetic anomaly", &S57_0RegistrationEntry, ""},
    {"LOKBSN", "Lock basin", &S57_0RegistrationEntry, ""},
    {"LOGPON", "Log pond", &S57_0RegistrationEntry, ""},
    {"MAGVAR", "Magnetic variation", &S57_0RegistrationEntry, ""},
    {"MARCUL", "Marine farm/culture", &S57_0RegistrationEntry, ""},
    {"MIPARE", "Military practice area", &S57_0RegistrationEntry, ""},
    {"MORFAC", "Mooring/warping facility", &S57_0RegistrationEntry, ""},
    {"NAVLNE", "Navigation line", &S57_0RegistrationEntry, ""},
    {"OBSTRN", "Obstruction", &S57_0RegistrationEntry, ""},
    {"OFSPLF", "Offshore platform", &S57_0RegistrationEntry, ""},
    {"OSPARE", "Offshore production area", &S57_0RegistrationEntry, ""},
    {"OILBAR", "Oil barrier", &S57_0RegistrationEntry, ""},
    {"PILPNT", "Pile", &S57_0RegistrationEntry, ""},
    {"PILBOP", "Pilot boarding place", &S57_0RegistrationEntry, ""},
    {"PIPARE", "Pipeline area", &S57_areaRegistrationEntry, "Pipeline area"},
    {"PIPOHD", "Pipeline, overhead", &S57_0RegistrationEntry, ""},
    {"PIPSOL", "Pipeline, submarine/on land", &S57_0RegistrationEntry, ""},
    {"PONTON", "Pontoon", &S57_0RegistrationEntry, ""},
    {"PRCARE", "Precautionary area", &S57_0RegistrationEntry, ""},
    {"PRDARE", "Production / storage area", &S57_0RegistrationEntry, ""},
    {"PYLONS", "Pylon/bridge support", &S57_0RegistrationEntry, ""},
    {"RADLNE", "Radar line", &S57_0RegistrationEntry, ""},
    {"RADRNG", "Radar range", &S57_0RegistrationEntry, ""},
    {"RADRFL", "Radar reflector", &S57_0RegistrationEntry, ""},
    {"RADSTA", "Radar station", &S57_0RegistrationEntry, ""},
    {"RTPBCN", "Radar transponder beacon", &S57_0RegistrationEntry, ""},
    {"RDOCAL", "Radio calling-in point", &S57_0RegistrationEntry, ""},
    {"RDOSTA", "Radio station", &S57_0RegistrationEntry, ""},
    {"RAILWY", "Railway", &S57_0RegistrationEntry, ""},
    {"RAPIDS", "Rapids", &S57_0RegistrationEntry, ""},
    {"RCRTCL", "Recommended route centerline", &S57_0RegistrationEntry, ""},
    {"RECTRC", "Recommended track", &S57_0RegistrationEntry, ""},
    {"RCTLPT", "Recommended Traffic Lane Part", &S57_0RegistrationEntry, ""},
    {"RSCSTA", "Rescue station", &S57_0RegistrationEntry, ""},
    {"RESARE", "Restricted area", &S57_areaRegistrationEntry, "Restricted Area"},
    {"RETRFL", "Retro-reflector", &S57_0RegistrationEntry, ""},
    {"RIVERS", "River", &S57_0RegistrationEntry, ""},
    {"RIVBNK", "River bank", &S57_0RegistrationEntry, ""},
    {"ROADWY", "Road", &S57_0RegistrationEntry, ""},
    {"RUNWAY", "Runway", &S57_0RegistrationEntry, ""},
    {"SNDWAV", "Sand waves", &S57_0RegistrationEntry, ""},
    {"SEAARE", "Sea area / named water area", &S57_0RegistrationEntry, ""},
    {"SPLARE", "Sea-plane landing area", &S57_0RegistrationEntry, ""},
    {"SBDARE", "Seabed area", &S57_0RegistrationEntry, ""},
    {"SLCONS", "Shoreline Construction", &S57_0RegistrationEntry, ""},
    {"SISTAT", "Signal station, traffic", &S57_0RegistrationEntry, ""},
    {"SISTAW", "Signal station, warning", &S57_0RegistrationEntry, ""},
    {"SILTNK", "Silo / tank", &S57_0RegistrationEntry, ""},
    {"SLOTOP", "Slope topline", &S57_0RegistrationEntry, ""},
    {"SLOGRD", "Sloping ground", &S57_0RegistrationEntry, ""},
    {"SMCFAC", "Small craft facility", &S57_0RegistrationEntry, ""},
    {"SOUNDG", "Sounding", &S57_soundingRegistrationEntry, "Sounding group"},
    {"SPRING", "Spring", &S57_0RegistrationEntry, ""},
    {"SQUARE", "Square", &S57_0RegistrationEntry, ""},
    {"STSLNE", "Straight territorial sea baseline", &S57_0RegistrationEntry, ""},
    {"SUBTLN", "Submarine transit lane", &S57_0RegistrationEntry, ""},
    {"SWPARE", "Swept Area", &S57_0RegistrationEntry, ""},
    {"TESARE", "Territorial sea area", &S57_0RegistrationEntry, ""},
    {"TS_PRH", "Tidal stream - harmonic prediction", &S57_0RegistrationEntry, ""},
    {"TS_PNH", "Tidal stream - non-harmonic prediction", &S57_0RegistrationEntry, ""},
    {"TS_PAD", "Tidal stream panel data", &S57_0RegistrationEntry, ""},
    {"TS_TIS", "Tidal stream - time series", &S57_0RegistrationEntry, ""},
    {"T_HMON", "Tide - harmonic prediction", &S57_0RegistrationEntry, ""},
    {"T_NHMN", "Tide - non-harmonic prediction", &S57_0RegistrationEntry, ""},
    {"T_TIMS", "Tidal stream - time series", &S57_0RegistrationEntry, ""},
    {"TIDEWY", "Tideway", &S57_0RegistrationEntry, ""},
    {"TOPMAR", "Top mark", &S57_supplementalRegistrationEntry, "Topmark"},
    {"TSELNE", "Traffic Separation Line", &S57_0RegistrationEntry, ""},
    {"TSSBND", "Traffic Separation Scheme  Boundary", &S57_0RegistrationEntry, ""},
    {"TSSCRS", "Traffic Separation Scheme Crossing", &S57_0RegistrationEntry, ""},
    {"TSSLPT", "Traffic Separation Scheme  Lane part", &S57_0RegistrationEntry, ""},
    {"TSSRON", "Traffic Separation Scheme  Roundabout", &S57_0RegistrationEntry, ""},
    {"TSEZNE", "Traffic Separation Zone", &S57_0RegistrationEntry, ""},
    {"TUNNEL", "Tunnel", &S57_0RegistrationEntry, ""},
    {"TWRTPT", "Two-way route  part", &S57_0RegistrationEntry, ""},
    {"UWTROC", "Underwater rock / awash rock", &S57_0RegistrationEntry, ""},
    {"UNSARE", "Unsurveyed area", &S57_0RegistrationEntry, ""},
    {"VEGATN", "Vegetation", &S57_0RegistrationEntry, ""},
    {"WATTUR", "Water turbulence", &S57_0RegistrationEntry, ""},
    {"WATFAL", "Waterfall", &S57_0RegistrationEntry, ""},
    {"WEDKLP", "Weed/Kelp", &S57_0RegistrationEntry, ""},
    {"WRECKS", "Wreck", &S57_0RegistrationEntry, ""},
    {"TS_FEB", "Tidal stream - flood/ebb", &S57_0RegistrationEntry, ""},
    {"M_ACCY", "Accuracy of data", &S57_0RegistrationEntry, ""},
    {"M_CSCL", "Compilation scale of data", &S57_0RegistrationEntry, ""},
    {"M_COVR", "Coverage", &S57_0RegistrationEntry, ""},
    {"M_HDAT", "Horizontal datum of data", &S57_0RegistrationEntry, ""},
    {"M_HOPA", "Horizontal datum shift parameters", &S57_0RegistrationEntry, ""},
    {"M_NPUB", "Nautical publication information", &S57_0RegistrationEntry, ""},
    {"M_NSYS", "Navigational system of marks", &S57_0RegistrationEntry, ""},
    {"M_PROD", "Production information", &S57_0RegistrationEntry, ""},
    {"M_QUAL", "Quality of data", &S57_0RegistrationEntry, ""},
    {"M_SDAT", "Sounding datum", &S57_0RegistrationEntry, ""},
    {"M_SREL", "Survey reliability", &S57_0RegistrationEntry, ""},
    {"M_UNIT", "Units of measurement of data", &S57_0RegistrationEntry, ""},
    {"M_VDAT", "Vertical datum of data", &S57_0RegistrationEntry, ""},
    {"C_AGGR", "Aggregation", &S57_0RegistrationEntry, ""},
    {"C_ASSO", "Association", &S57_0RegistrationEntry, ""},
    {"C_STAC", "Stacked on/stacked under", &S57_0RegistrationEntry, ""},
    {"$AREAS", "Cartographic area", &S57_0RegistrationEntry, ""},
    {"$LINES", "Cartographic line", &S57_0RegistrationEntry, ""},
    {"$CSYMB", "Cartographic symbol", &S57_0RegistrationEntry, ""},
    {"$COMPS", "Compass", &S57_0RegistrationEntry, ""},
    {"$TEXTS", "Text", &S57_0RegistrationEntry, ""},
};

} // namespace

// Copies the whole table, so each map owns its strings and doesn't share rows with another map;
// only the entry pointers behind the stored addresses are shared. The table must have been
// initialised before this runs, which matters for a map built as a global in another source file,
// where the order of initialisation between files isn't fixed.
S57_LayerMap::S57_LayerMap()
{
    // Indexing creates a default row for a new acronym, and the assignment then fills it, which is
    // why S57_LayerInfo needs its default constructor. The order of the table has no effect on
    // what a lookup finds, as long as the acronyms differ.
    for (const Row& row : catalogueRows)
        rows[row.acronym] = S57_LayerInfo(row.acronym, row.className, row.registrationEntry, row.defaultLabel);
    // The fallback row, which the lookup relies on being present. It points to the null entry like
    // any class without a scene class, so a caller can ask it for sceneClass() without a special
    // case and gets null.
    rows[""] = S57_LayerInfo("", "", &S57_0RegistrationEntry, "");
}

// Finds the row of an acronym, and never fails: an unknown acronym gets the fallback row. The
// caller can't learn the acronym it asked for from that row, so it should keep its own copy for
// messages. The result refers to a row inside the map, not to a copy, and must not be used after
// the map is gone.
const S57_LayerInfo& S57_LayerMap::operator[](const std::string& acronym) const
{
    // Searches with find because indexing the rows would insert a row for each unknown acronym,
    // and can't be done in a const method.
    auto found = rows.find(acronym);
    // A hit means only that the catalogue knows the class, not that it can be shown: DEPARE is
    // found here, with the name "Depth area", yet its sceneClass() is null.
    if (found != rows.end()) return found->second;
    // A default-made string is the key of the fallback row. The result of find is followed without
    // comparing it to end(), which holds because the constructor enters that row last and nothing
    // in this file removes it. Dropping that line from the constructor would make this step
    // undefined for an unknown acronym.
    return rows.find(std::string())->second;
}
