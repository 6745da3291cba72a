/*
 * Answers the height of the tide at a place and time from two grids and two series of samples. The
 * grids hold a delay in seconds and a factor for each cell; a lookup takes the delay off the time
 * asked for, finds the sample in force then, raw before predicted, and multiplies it by the
 * factor. LoadXML must fill the grids before a cell has an answer, while the series may be missing
 * and can be read again later by the update command. Idle keeps the time that a lookup with a NaN
 * time falls back on, and announces a change when the raw sample in force moves on.
 */
#include "objects/terrain/DynamicTides.h"

#include "engine/command/kyCommandInterface.h"
#include "engine/event/InputMediator.h"
#include "engine/model/ObjectCollection.h"
#include "engine/model/ObjectType.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/scene/Scene3D.h"
#include "engine/scene/SceneFile.h"
#include "objects/terrain/TextNumberReader.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"
#include "utilities/DottedAddress.h"
#include "utilities/EngineContext.h"
#include "utilities/ProgramInterp.h"
#include "utilities/Report.h"
#include "utilities/XmlElement.h"

#include "kyrx/FromText.h"
#include "kyrx/RegularFile.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <set>

namespace {

// The set is made on the first call, so it exists for whichever constructor runs first, even one
// that runs before main.
std::set<const DynamicTides*>& liveTides()
{
    static std::set<const DynamicTides*> live;
    return live;
}

struct FileCloser {
    void operator()(std::FILE* f) const
    {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A whole-text positive number of the element, else 0.
template <class T>
T positiveAttribute(const Object::XmlNode& node, const char* name)
{
    auto attribute = node.GetFirstAttribute(name);
    if (!attribute) return 0;
    try {
        T value = kyrx::FromText<T>(attribute.Value());
        // Infinity passes the comparison with 0, so it is tested apart; NaN fails it. LoadXML
        // takes the 0 returned for each unusable value as a reason to refuse the element.
        return value > 0 && std::isfinite(static_cast<double>(value)) ? value : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

void fireObjectChanged()
{
    if (globalInputMediator) globalInputMediator->Trigger(Scene3D::objectChangedEvent(), nullptr, nullptr);
}

// Sources the interface procedures of the tide models; the interpreter's
// state is kept, since objects are made in the middle of other commands.
void sourceInterfaceScript()
{
    Tcl_Interp* interp = programInterp();
    if (!interp) return;
    const char* appdir = Tcl_GetVar(interp, "appdir", TCL_GLOBAL_ONLY);
    if (!appdir) return;
    boost::filesystem::path script = boost::filesystem::path(appdir) / "object" / "DynamicTides.tcl";
    Tcl_InterpState state = Tcl_SaveInterpState(interp, TCL_OK);
    // The message is put together before the state is restored, since the restore puts the
    // caller's result back in place of the error. A saved state must be restored or discarded
    // once, so no return may come between the two calls.
    if (Tcl_EvalFile(interp, script.string().c_str()) != TCL_OK)
        reportError("Could not read the tide scripts " + script.string() + ": " + Tcl_GetStringResult(interp));
    Tcl_RestoreInterpState(interp, state);
}

// A table of the tides, read whole: only a regular file (a named pipe or a
// device would never end); null after the message otherwise.
File openTable(const boost::filesystem::path& path)
{
    std::string refusal;
    File file(kyrx::RegularFile::Open(path, "rb", refusal));
    if (!file) reportError("Could not open " + path.string() + (refusal.empty() ? "" : ": " + refusal));
    return file;
}

} // namespace

DynamicTides*& DynamicTides::defaultTides = engineContext.defaultTides;

const char* const DynamicTides::configUsage =
    "Usage: config {daysAhead [<days>] | daysBack [<days>] | predicted [<file>] | raw [<file>]}";
const char* const DynamicTides::updateUsage = "Usage: update {predicted | raw | web}";

// A sample holds from its own time until the next one, without interpolation: with start 100 and
// step 60, t = 219 gives floor(1.98) = 1, the sample that began at 160. Before the start, past the
// last sample or without a usable step the answer is false and value is left untouched. The tests
// are negated so that a NaN fails them too.
bool DynamicTides::Series::at(double t, float& value) const
{
    if (!(step > 0) || !std::isfinite(step) || !(t >= start)) return false;
    double i = std::floor((t - start) / step);
    // Compared as a double before the cast, because an index from a far-off or infinite time would
    // not fit an integer.
    if (!(i < static_cast<double>(samples.size()))) return false;
    value = samples[static_cast<std::size_t>(i)];
    return true;
}

// Width and height of 0 put every cell outside the grid, so lookups answer 0 and never touch the
// empty vectors.
DynamicTides::DynamicTides()
    : Object(1, 0x201), width(0), height(0), spacing(0), daysAhead(2), daysBack(2), currentTime(0),
      lastSampleIndex(0), sampleSeen(false)
{
    takeStartingFlags(DynamicTides::startingFlags());
    liveTides().insert(this);
    sourceInterfaceScript();
}

DynamicTides::~DynamicTides()
{
    liveTides().erase(this);
    // The default is shared through the engine context and would otherwise go on pointing at the
    // deleted model.
    if (defaultTides == this) defaultTides = nullptr;
}

// Only the pointer's value is looked up and nothing is read through it, so a pointer kept from
// earlier may be asked about after its model is gone.
bool DynamicTides::exists(const DynamicTides* tides) { return tides && liveTides().count(tides) > 0; }

void DynamicTides::registerType() { ObjectType<DynamicTides>::registerAs("DynamicTides", "", defaultContextMenu); }

ObjectRegistrationEntry* DynamicTides::getRegistrationEntry() { return ObjectType<DynamicTides>::entry(); }

// ---------------------------------------------------------------- answers

void DynamicTides::cellOf(double x, double y, int& column, int& row)
{
    // With the grid at x = 100 and a spacing of 50, x = 230 gives 2.6 and so column 2. Without a
    // pose the grid's corner lies at the origin.
    kyrx::Point<double> p = posable ? posable->getPosition(PoseMask::CurrentPosition) : kyrx::Point<double>(0, 0, 0);
    // The answer for "no cell", set before the early returns; the lookups by column and row refuse
    // it in their range checks.
    column = row = -1;
    if (!(spacing > 0)) return;
    double c = (x - p[0]) / spacing, r = (y - p[1]) / spacing;
    // Far outside the grid stays outside whatever an int holds.
    if (!(c > -2 && c < width + 1.0) || !(r > -2 && r < height + 1.0)) return;
    column = static_cast<int>(c);
    row = static_cast<int>(r);
}

float DynamicTides::getTideOffset(double x, double y, double t)
{
    int column, row;
    cellOf(x, y, column, row);
    return getTideOffset(column, row, t);
}

float DynamicTides::getTideOffset(int column, int row, double t)
{
    if (column < 0 || column >= width || row < 0 || row >= height) return 0;
    // Cells lie row by row with the smallest y first, as readGrid stores them. The row is widened
    // before the multiplication so that a large grid does not overflow an int.
    std::size_t i = static_cast<std::size_t>(row) * width + column;
    return getTideOffsetGiven(offsets[i], multipliers[i], t);
}

void DynamicTides::getTimeOffsetAndMultiplier(double x, double y, float& offset, float& multiplier)
{
    int column, row;
    cellOf(x, y, column, row);
    getTimeOffsetAndMultiplier(column, row, offset, multiplier);
}

void DynamicTides::getTimeOffsetAndMultiplier(int column, int row, float& offset, float& multiplier)
{
    if (column < 0 || column >= width || row < 0 || row >= height) {
        // A multiplier of 0 makes getTideOffsetGiven answer 0 as well, so a caller may pass the
        // pair on without testing for the edge of the grid.
        offset = multiplier = 0;
        return;
    }
    std::size_t i = static_cast<std::size_t>(row) * width + column;
    offset = offsets[i];
    multiplier = multipliers[i];
}

float DynamicTides::getTideOffsetGiven(float offset, float multiplier, double t) const
{
    // NaN asks for the time of the last Idle. If that is NaN too, neither series has a sample and
    // the answer is 0.
    if (std::isnan(t)) t = currentTime;
    // In double precision: a float holds today's epoch seconds only to
    // some minutes, which would pick the wrong sample near its edges.
    double d = t - offset;
    float value;
    // Predicted tides only fill in where the raw series has no sample. The lookup is at the
    // delayed time: an offset of 1200 seconds at t = 10000 takes the sample in force at 8800.
    if (raw.at(d, value) || predicted.at(d, value)) return multiplier * value;
    return 0;
}

// ---------------------------------------------------------------- files

bool DynamicTides::readSeries(const boost::filesystem::path& path, Series& series)
{
    // False means only that the file could not be opened, and the series then keeps what it had. A
    // file with unusable contents empties the series and still counts as read.
    File file = openTable(path);
    if (!file) return false;
    TextNumberReader in(file.get());
    const auto empty = [&series](const std::string& why) {
        series.samples.clear();
        // The end moves back to the start so that the emptied series covers no stretch of time in
        // updateTimeSpan.
        series.end = series.start;
        reportError(why + "; the series is empty");
        return true;
    };
    double count;
    // The count is read as a double so that fractions and numbers too large for an int can be told
    // and refused. It has no value until the read succeeds, so that test must come first.
    if (!in.next(count) || !(count >= 0) || count != std::floor(count) ||
        count > std::numeric_limits<int>::max())
        return empty(path.string() + " does not begin with a sample count");
    // A word that is no finite number (nan, inf, a gigabyte of zeros) is
    // no time, step or sample: the series is refused at it.
    std::string refusal;
    // Fills refusal as well as answering, so refusal is up to date only after this has been
    // called.
    const auto refused = [&] { return !(refusal = in.lastWordRefusal(path.string())).empty(); };
    // (A failed read leaves its number as it was: 0.)
    double start = 0, step = 0;
    // A file that merely ends here is not refused: start or step stays 0, and a step of 0 is
    // reported below.
    if (!in.next(start) && refused()) return empty(refusal);
    if (!in.next(step) && refused()) return empty(refusal);
    // The samples are kept as they arrive, so that a count the file does
    // not back allocates nothing.
    std::vector<float> samples;
    double value;
    while (samples.size() < count && in.next(value)) samples.push_back(static_cast<float>(value));
    // The loop above stops alike at a bad word, at the end of the file and at the full count. Only
    // a bad word empties the series; a file that is too short keeps the samples it has.
    if (refused()) return empty(refusal);
    if (samples.size() < count)
        reportError(formatC("%s holds %zu of the %.0f samples it announces", path.string().c_str(),
                            samples.size(), count));
    if (!(step > 0) || !std::isfinite(step))
        reportError(path.string() + " has no usable step between its samples; the series answers no tide");
    // The samples are stored even without a usable step; Series::at then refuses every time.
    series.samples.swap(samples);
    series.start = start;
    series.step = step;
    series.end = start + step * series.count();
    return true;
}

// The cells are written only once all w times h values have been read, so a failed read leaves
// them as they were.
bool DynamicTides::readGrid(const boost::filesystem::path& path, int w, int h, float factor,
                            std::vector<float>& cells)
{
    File file = openTable(path);
    if (!file) return false;
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    TextNumberReader in(file.get());
    std::vector<float> values;
    double value;
    while (values.size() < n && in.next(value)) values.push_back(static_cast<float>(value));
    // A word that is no finite number is no cell's value: the grid is
    // refused at it.
    const std::string refusal = in.lastWordRefusal(path.string());
    if (!refusal.empty()) {
        reportError(refusal + ": the tide grid is not loaded");
        return false;
    }
    if (values.size() < n) {
        reportError(formatC("%s holds %zu of the %d x %d values of the tide grid", path.string().c_str(),
                            values.size(), w, h));
        return false;
    }
    cells.assign(n, 0.0f);
    // The file lists the row of greatest y first.
    for (std::size_t k = 0; k < n; ++k) {
        // For a grid of 3 columns and 2 rows, the first value (k = 0) goes to row 1, column 0, and
        // the last (k = 5) to row 0, column 2.
        std::size_t row = static_cast<std::size_t>(h) - 1 - k / w, column = k % w;
        cells[row * w + column] = values[k] * factor;
    }
    return true;
}

// To be called after either series changes. The span runs from the earlier start to the later end,
// and the parent is told that its own box no longer holds.
void DynamicTides::updateTimeSpan()
{
    bbox.start = std::min(raw.start, predicted.start);
    bbox.end = std::max(raw.end, predicted.end);
    if (ObjectCollection* p = getParent()) p->setBBoxStale();
}

// On failure the object deletes itself and returns null, so it must have been made with new, and
// the caller may go on only with the returned pointer.
Object* DynamicTides::LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file)
{
    Object::LoadXML(node, dir, file);
    if (node) {
        // A missing attribute leaves the member as it is, while one that is present but unusable
        // sets it to 0 and fails the check below.
        if (node.GetFirstAttribute("width")) width = positiveAttribute<int>(node, "width");
        if (node.GetFirstAttribute("height")) height = positiveAttribute<int>(node, "height");
        if (node.GetFirstAttribute("spacing")) spacing = positiveAttribute<float>(node, "spacing");
    }
    if (!(width > 0) || !(height > 0) || !(spacing > 0)) {
        reportError("Invalid or missing width, hieght, or spacing field in DynamicTides specification");
        delete this;
        return nullptr;
    }
    auto offsetFile = node.GetFirstAttribute("offset_file");
    if (!offsetFile) {
        reportError("No offset_file given!");
        delete this;
        return nullptr;
    }
    auto multiplierFile = node.GetFirstAttribute("multiplier_file");
    // Offsets are written in minutes and held in seconds.
    elementFiles[0] = SceneFile::ResolvePart(dir, offsetFile.Value());
    if (multiplierFile) elementFiles[1] = SceneFile::ResolvePart(dir, multiplierFile.Value());
    bool read = readGrid(elementFiles[0], width, height, 60.0f, offsets);
    if (read && !multiplierFile) reportError("No multiplier_file given!");
    if (!read || !multiplierFile ||
        !readGrid(elementFiles[1], width, height, 1.0f, multipliers)) {
        delete this;
        return nullptr;
    }
    // The series are optional: one that cannot be read is reported and the model still loads. The
    // path is kept either way, so saving writes it out again.
    if (auto a = node.GetFirstAttribute("raw_file")) readSeries(elementFiles[2] = SceneFile::ResolvePart(dir, a.Value()), raw);
    if (auto a = node.GetFirstAttribute("predicted_file"))
        readSeries(elementFiles[3] = SceneFile::ResolvePart(dir, a.Value()), predicted);
    updateTimeSpan();
    std::string name = getAddress() ? getAddress()->getName() : GetLabel();
    // The update command reads these files, not the ones named in the element, until config gives
    // other names. A model named Bay gets auto_raw_Bay.txt.
    rawPath = dir / ("auto_raw_" + name + ".txt");
    predictedPath = dir / ("auto_predicted_" + name + ".txt");
    return this;
}

void DynamicTides::SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir)
{
    Object::SaveXMLattributes(element, dir);
    element.set("width", width);
    element.set("height", height);
    element.set("spacing", spacing);
    // In the order of the indices LoadXML gives elementFiles; changing one without the other would
    // save paths under the wrong attributes.
    static const char* const names[4] = {"offset_file", "multiplier_file", "raw_file", "predicted_file"};
    for (int i = 0; i < 4; ++i)
        if (!elementFiles[i].empty()) element.set(names[i], SceneFile::SavedName(dir, elementFiles[i]).string());
}

std::string DynamicTides::SaveXMLrefusal() const
{
    // LoadXML refuses an element without its grids, so a model that never loaded them could not be
    // read back. An empty answer means there is no objection.
    return elementFiles[0].empty() ? "it has no offset and multiplier grids" : std::string();
}

// ---------------------------------------------------------------- cycle and drawing

void DynamicTides::Idle(double t)
{
    Object::Idle(t);
    currentTime = t;
    if (!(raw.step > 0) || !std::isfinite(raw.step)) return;
    // Only steps of the raw series count: with start 0 and step 360, going from t = 700 to 719
    // stays at index 1 and is silent, while 720 gives 2 and fires the event.
    double i = std::trunc((t - raw.start) / raw.step);
    if (!std::isfinite(i)) return;
    // Clamped because converting a double beyond the range of the integer is undefined; a NaN or
    // infinite index has already returned.
    long index = static_cast<long>(std::max(-1e15, std::min(1e15, i)));
    // The flag makes the first index count as a change even when it is 0, the value
    // lastSampleIndex starts with.
    if (sampleSeen && index == lastSampleIndex) return;
    sampleSeen = true;
    lastSampleIndex = index;
    fireObjectChanged();
}

void DynamicTides::DrawLowRes(float, const DrawContext&)
{
    if (width < 1 || height < 2) return;
    // NaN makes each lookup use the time of the last Idle.
    const double now = std::numeric_limits<double>::quiet_NaN();
    EnableTexture(0);
    glNormal3f(0, 0, 1);
    glColor3f(1, 1, 1);
    // One strip for each pair of neighbouring rows, its vertices alternating between them: 3
    // columns give 6 vertices and 4 triangles. The last row only closes the strip before it.
    for (int r = 0; r + 1 < height; ++r) {
        glBegin(GL_TRIANGLE_STRIP);
        for (int k = 0; k < width; ++k) {
            glVertex3f(k * spacing, r * spacing, getTideOffset(k, r, now));
            glVertex3f(k * spacing, (r + 1) * spacing, getTideOffset(k, r + 1, now));
        }
        glEnd();
    }
    DisableTexture();
}

// ---------------------------------------------------------------- Tcl

int DynamicTides::named(const CommandWords& w, int i, DynamicTides*& tides, bool* otherType)
{
    tides = nullptr;
    if (otherType) *otherType = false;
    const char* word = w[i];
    // A word that is empty or begins with {} names no model and is no error, so a caller must test
    // tides as well as the code.
    if (word[0] == '\0' || std::strncmp(word, "{}", 2) == 0) return TCL_OK;
    Addressable* found = nullptr;
    Object* object = nullptr;
    int code = kyCommandInterface::findObject(word, found, object, 1);
    if (code != TCL_OK) return code;
    tides = dynamic_cast<DynamicTides*>(object);
    if (!tides) {
        // Lets the caller tell an object of another type from a name that findObject turned down,
        // as both return an error code.
        if (otherType) *otherType = true;
        return w.error(std::string(word) + " is not of type DynamicTides.  Discarding.");
    }
    return TCL_OK;
}

void DynamicTides::fetchFromWeb()
{
    Tcl_Interp* interp = programInterp();
    if (!interp) return;
    std::string address = getAddress() ? getAddress()->getAddress() : GetLabel();
    const std::vector<std::vector<std::string>> calls = {
        {"dtGetRawTides", address, std::to_string(daysBack)},
        {"dtGetPredictedTides", address, std::to_string(daysBack), std::to_string(daysAhead)}};
    for (const auto& words : calls) {
        int code = evalWords(interp, words);
        // A failure is handed to Tcl's background error handling, so the second call runs even
        // when the first one fails.
        if (code != TCL_OK) Tcl_BackgroundException(interp, code);
    }
    // Keeps what the last procedure left as its result from becoming the answer of the update
    // command.
    Tcl_ResetResult(interp);
}

// The words reach the object's private parts through this.
struct DynamicTidesWords {
    static int appendUsage(const CommandWords& w, const char* usage)
    {
        // The argument list is variable, so its end must be a null of pointer type. Returning
        // TCL_OK makes the usage an ordinary answer, not a script error.
        Tcl_AppendResult(w.interp, usage, static_cast<char*>(nullptr));
        return TCL_OK;
    }
    static int config(DynamicTides& t, const CommandWords& w)
    {
        const std::string what = w[1];
        // The words after the setting's name: its value, when given.
        CommandWords setting{w.argc, w.argv, w.first + 1, w.interp};
        if (w.count() >= 1 && (what == "daysAhead" || what == "daysBack"))
            return getOrSetInt(setting, what == "daysAhead" ? t.daysAhead : t.daysBack, "%d");
        if (w.count() >= 1 && (what == "predicted" || what == "raw")) {
            boost::filesystem::path& path = what == "raw" ? t.rawPath : t.predictedPath;
            // The new name replaces only the last part: /data/auto_raw_Bay.txt with x.txt becomes
            // /data/x.txt. Nothing is read until the next update.
            if (setting.count() >= 1) path = path.parent_path() / setting[1];
            return w.answer(path.string());
        }
        return appendUsage(w, DynamicTides::configUsage);
    }
    static int update(DynamicTides& t, const CommandWords& w)
    {
        const std::string what = w.count() >= 1 ? w[1] : "";
        if (what == "web") {
            t.fetchFromWeb();
            return TCL_OK;
        }
        if (!what.empty() && what != "predicted" && what != "raw") return appendUsage(w, DynamicTides::updateUsage);
        // Each test leaves out the other series' word, so update without a word reads both. A file
        // that cannot be read is reported, but the command still succeeds.
        if (what != "raw") DynamicTides::readSeries(t.predictedPath, t.predicted);
        if (what != "predicted") DynamicTides::readSeries(t.rawPath, t.raw);
        t.updateTimeSpan();
        return TCL_OK;
    }
    static const CommandTable<DynamicTides>& table()
    {
        static const CommandTable<DynamicTides> words{
            {"update", 0, -1, DynamicTides::updateUsage, update},
            {"config", 1, -1, DynamicTides::configUsage, config, ownCount},
        };
        return words;
    }
};

// Wanted only for its initialiser, which enrols the table as the program starts; the value itself
// is not read here.
[[maybe_unused]] const bool tableListed = enrolWords("DynamicTides", &DynamicTidesWords::table);

// The model's own words come first, and a word its table does not take goes on to Object.
int DynamicTides::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    if (DynamicTidesWords::table().run(*this, argc, argv, 0, interp, code)) return code;
    return Object::perform(argc, argv, interp);
}

int DynamicTides::list(Tcl_Interp* interp)
{
    Tcl_AppendResult(interp, DynamicTidesWords::table().list().c_str(), static_cast<char*>(nullptr));
    return Object::list(interp);
}
