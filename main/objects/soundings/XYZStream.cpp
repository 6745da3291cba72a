#include "objects/soundings/XYZStream.h"

#include "engine/clock/SceneClock.h"
#include "engine/event/InputMediator.h"
#include "engine/model/ObjectType.h"
#include "engine/scene/Scene3D.h"
#include "engine/scene/SceneFile.h"
#include "kyrx/io/SonarPacket.h"
#include "objects/soundings/FishSchool.h"
#include "objects/soundings/KeywordLine.h"
#include "objects/soundings/TarnTree.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"
#include "utilities/Report.h"
#include "utilities/TextLineReader.h"

#include <tcl.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// Whether the line holds nothing but blanks.
bool blankLine(const char* line)
{
    while (*line == ' ' || *line == '\t') ++line;
    return *line == '\0';
}

bool timePaused()
{
    const SceneClock* clock = SceneClock::current();
    return clock && clock->isPaused();
}

bool finitePosition(double x, double y, double z)
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::fabs(x) < 1e12 && std::fabs(y) < 1e12 &&
        std::fabs(z) < 1e7;
}

// Longitudes counted from 0 to 360 eastward (as GMT writes them for such a
// region) are the same meridians as -180 to 180; the zone of the scene's
// projection is chosen from the latter.
double plainLongitude(double longitude)
{
    if (longitude > 180) return longitude - 360;
    if (longitude < -180) return longitude + 360;
    return longitude;
}

} // namespace

const char* const XYZStream::contextMenu =
    "{{Hide} hide {Show Quadtree} showquad {Hide Quadtree} hidequad {Pause} pause {Unpause} unpause}";

XYZStream::XYZStream()
    : ObjectCollection(1, 513), tree(nullptr), resolution(NaN), radius(0), positiveDepth(false),
      useAlternateData(false), paused(0), soundingCount(0), showQuadtree(0), degradation(0), maxDegrade(0),
      lineNumber(0), badLines(0), placed(false), addedSinceIdle(false)
{
}

XYZStream::~XYZStream()
{
    withdraw();
}

void XYZStream::registerType() { ObjectType<XYZStream>::registerAs("XYZStream", "sss", contextMenu); }

ObjectRegistrationEntry* XYZStream::getRegistrationEntry() { return ObjectType<XYZStream>::entry(); }

// ---------------------------------------------------------------- files

int XYZStream::readFrom(std::FILE* file)
{
    reportDebug("XYZStream::readFrom");
    std::string line, name, handler;
    double res = 1.0, rad = 0, number = 0;
    bool tooLong = false, begun = false;
    const std::size_t lineLimit = 499;
    int lineCount = 0;
    while (TextLineReader::readBounded(file, lineLimit, line, tooLong)) {
        // Its lines are short: a longer one (a file of another kind) stops
        // the reading there.
        if (tooLong) {
            reportError(formatC("Line %d of %s is longer than %zu characters: nothing loaded", lineCount + 1,
                                GetFilename().string().c_str(), lineLimit));
            return 1;
        }
        ++lineCount;
        if (!begun) {
            // The BEGIN line must end right after the type.
            begun = line.find("BEGIN SOUNDING_STREAM") != std::string::npos &&
                line.compare(line.size() - std::strlen("SOUNDING_STREAM"), std::string::npos, "SOUNDING_STREAM") == 0;
            if (!begun) continue;
        }
        const char* l = line.c_str();
        std::string text;
        if (KeywordLine::token(l, "FNAME", 499, text)) name = text;
        if (KeywordLine::token(l, "FTYPE", 99, text)) fileType = text;
        if (KeywordLine::number(l, "RESOLUTION", number)) res = number;
        if (KeywordLine::number(l, "RADIUS", number)) rad = number;
        if (KeywordLine::token(l, "HANDLER", 99, text)) handler = text;
        if (KeywordLine::number(l, "POSITIVE_DEPTH", number)) positiveDepth = static_cast<int>(number) != 0;
        if (KeywordLine::number(l, "MAX_DEGRADE", number)) maxDegrade = static_cast<int>(number);
    }
    // Without its BEGIN line the file sets nothing up: the load fails.
    if (!begun) {
        reportError("No BEGIN SOUNDING_STREAM line in " + GetFilename().string() + ": nothing loaded");
        return 1;
    }
    // A stream named after a data file has loaded only when it reads that
    // file into a grid: a file that cannot be opened, or a resolution that
    // makes no grid, is a failed load. Without a data file the stream waits
    // for soundings from Tcl or packets.
    if (!name.empty()) {
        std::replace(name.begin(), name.end(), '\\', '/');
        if (!InitFile(SceneFile::Resolve(GetFilename().parent_path(), name), handler, res, rad)) return 1;
    }
    return 0;
}

int XYZStream::writeTo(std::FILE*) { return 0; }

int XYZStream::save(const boost::filesystem::path&)
{
    reportError("The sounding stream " + GetLabel() + " cannot be saved over its keyword file; ky saveobject saves its grid");
    return 1;
}

int XYZStream::SaveObject(int id, const boost::filesystem::path& path)
{
    if (id != GetId()) return ObjectCollection::SaveObject(id, path);
    return SaveAs(path);
}

int XYZStream::SaveAs(const boost::filesystem::path& path)
{
    if (!tree) {
        reportError("The sounding stream " + GetLabel() + " has no grid to save");
        return 1;
    }
    return tree->SaveAs(path);
}

bool XYZStream::InitFile(const boost::filesystem::path& path, const std::string& handler, double res, double rad)
{
    // A named pipe is opened without waiting for its writer.
    auto opened = std::make_unique<kyrx::StreamFileReader>(longestDataLine);
    if (!opened->Open(path)) {
        reportError("Error opening file: " + path.string());
        return false;
    }
    if (!Initialize(res, handler, rad)) return false;
    dataFile = std::move(opened);
    enlist();
    dataName = path.filename().string();
    lineNumber = 0;
    placed = false;
    if (fileType == "Remus") {
        setGeographic(1);
        return true;
    }
    if (fileType == "llxyz") setGeographic(1);
    // The stream stands at the file's first sounding: header lines before
    // it (GMT's "#" and ">" lines, column names) are passed over. A file
    // with none yet, still being written, places the stream when its first
    // sounding is read, and so does a pipe, whose lines are read once.
    if (!dataFile->IsRegular()) return true;
    std::string reason;
    double p[3];
    for (int n = 0; n < linesPerIdle && !placed; ++n) {
        char* line = nullptr;
        std::size_t length = 0;
        const kyrx::StreamFileReader::Result got = readDataLine(line, length);
        if (got == kyrx::StreamFileReader::End || got == kyrx::StreamFileReader::Waiting) break;
        if (got == kyrx::StreamFileReader::Line && parseLine(line, p, reason)) placeAt(p);
    }
    dataFile->Rewind();
    return true;
}

void XYZStream::placeAt(const double* point)
{
    SetPosition(point[0], point[1], point[2]);
    placed = true;
}

bool XYZStream::Initialize(double res, const std::string& handler, double rad)
{
    if (!std::isfinite(res) || !(res > 0)) {
        reportError(formatC("Invalid sounding stream resolution %g: it must be a number above 0", res));
        return tree != nullptr;
    }
    resolution = static_cast<float>(res);
    radius = std::isfinite(rad) && rad > 0 ? rad : 0;
    if (!tree) {
        auto made = std::make_unique<TarnTree>(useAlternateData);
        made->SetLabel("Tree");
        if (made->Initialize(handler, resolution) && AddObject(made.get(), 1) == 0) tree = made.release();
    }
    if (radius == 0) radius = resolution;
    return tree != nullptr;
}

void XYZStream::childLeft(Object* child)
{
    if (child == tree) tree = nullptr;
}

kyrx::Point<double> XYZStream::project(double lat, double lon) { return projector(spatialReference, lat, lon); }

bool XYZStream::parseLine(const char* line, double* point, std::string& reason)
{
    double v[4];
    const bool remus = fileType == "Remus";
    if (!KeywordLine::numbers(line, v, remus ? 4 : 3, remus)) {
        reason = remus ? "not four numbers" : "not three numbers";
        return false;
    }
    if (!finitePosition(v[0], v[1], v[2]) || (remus && !std::isfinite(v[3]))) {
        reason = "a number out of range";
        return false;
    }
    if (remus || fileType == "llxyz") {
        const double lat = remus ? v[0] : v[1], given = remus ? v[1] : v[0];
        if (std::fabs(lat) > 90 || std::fabs(given) > 360) {
            reason = "latitude or longitude out of range";
            return false;
        }
        const double lon = plainLongitude(given);
        // The first sounding gives the scene its projection when it has none.
        if (remus || !placed) autoProjection(lon, lat);
        const kyrx::Point<double> e = project(lat, lon);
        if (!std::isfinite(e[0]) || !std::isfinite(e[1])) {
            reason = "the position cannot be projected";
            return false;
        }
        point[0] = e[0];
        point[1] = e[1];
        point[2] = remus ? -(v[2] + v[3]) : (positiveDepth ? -v[2] : v[2]);
    } else {
        point[0] = v[0];
        point[1] = v[1];
        point[2] = positiveDepth ? -v[2] : v[2];
    }
    return true;
}

void XYZStream::badLine(const std::string& reason)
{
    ++badLines;
    if (badLines <= reportedBadLines)
        reportWarning(formatC("Line %ld of %s skipped: %s", lineNumber, dataName.c_str(), reason.c_str()));
    if (badLines == reportedBadLines)
        reportWarning("Further bad lines of " + dataName + " are skipped without a message");
}

bool XYZStream::dataFileSettled() const
{
    // The file open, not the one its name leads to now: the writer may have
    // moved it aside or deleted it once done.
    struct stat info;
    return fstat(dataFile->Descriptor(), &info) == 0 && std::time(nullptr) - info.st_mtime >= unfinishedLineWait;
}

kyrx::StreamFileReader::Result XYZStream::readDataLine(char*& line, std::size_t& length)
{
    const kyrx::StreamFileReader::Result got = dataFile->Next(line, length);
    // Half a line, whose writer has not written its end yet, is no
    // sounding: it is read once its end has come, or as it is once the
    // file has settled.
    if (got == kyrx::StreamFileReader::End && dataFile->HasRest() && dataFileSettled() &&
        dataFile->TakeRest(line, length))
        return kyrx::StreamFileReader::Line;
    return got;
}

void XYZStream::LoadNext()
{
    if (readLines() && !timePaused()) changed();
}

bool XYZStream::progress()
{
    if (!dataFile || paused) return false;
    const long before = lineNumber;
    if (readLines()) addedSinceIdle = true;
    return lineNumber != before;
}

bool XYZStream::readLines()
{
    if (!dataFile) return false;
    const int limit = fileType == "Remus" ? 1 : linesPerIdle;
    bool added = false;
    CLocaleScope c;
    for (int n = 0; n < limit && !paused; ++n) {
        char* line = nullptr;
        std::size_t length = 0;
        const kyrx::StreamFileReader::Result got = readDataLine(line, length);
        // At the end, or while a pipe's writer has sent nothing more,
        // nothing is read; a file still being written is read on from
        // here on later cycles.
        if (got == kyrx::StreamFileReader::End || got == kyrx::StreamFileReader::Waiting) break;
        if (got == kyrx::StreamFileReader::Passing) continue;
        ++lineNumber;
        if (got == kyrx::StreamFileReader::LongLine) {
            badLine("longer than 199 characters");
            continue;
        }
        // Blank lines and "#" comment lines (GMT's headers) are no
        // soundings and say nothing.
        if (blankLine(line) || line[0] == '#') continue;
        double p[3];
        std::string reason;
        if (!parseLine(line, p, reason)) {
            badLine(reason);
            continue;
        }
        if (!placed && fileType != "Remus") placeAt(p);
        if (addToGrid(p, radius, NaN, std::numeric_limits<float>::quiet_NaN())) added = true;
    }
    return added;
}

// ---------------------------------------------------------------- soundings

bool XYZStream::addToGrid(const double* point, double r, double t, float alternate)
{
    if (!tree) {
        static ReportOnce noGrid;
        noGrid.report(GetLabel(), Severity::Error, "Sounding refused: the sounding stream " + GetLabel() + " has no grid (give it a file, a handler or initialize)");
        return false;
    }
    if (!tree->AddPoint(point, r, t, alternate)) return false;
    ++soundingCount;
    return true;
}

void XYZStream::AddPoint(double lat, double lon, const kyrx::Point<float>& offset, double t, float alternate,
                         float r)
{
    if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 90 || std::fabs(lon) > 360) {
        static ReportOnce badPosition;
        badPosition.report(GetLabel(), Severity::Warning, formatC("Sounding at latitude %g, longitude %g skipped", lat, lon));
        return;
    }
    const double reach = r < 0 ? radius : r;
    lon = plainLongitude(lon);
    autoProjection(lon, lat);
    const kyrx::Point<double> e = project(lat, lon);
    if (!std::isfinite(e[0]) || !std::isfinite(e[1])) return;
    const double p[3] = {e[0] + offset[0], e[1] + offset[1], offset[2]};
    if (!addToGrid(p, reach, t, alternate)) return;
    if (!timePaused()) changed();
}

void XYZStream::changed()
{
    if (globalInputMediator) globalInputMediator->Trigger(Scene3D::objectChangedEvent(), nullptr, nullptr);
}

void XYZStream::addTargetFile(const boost::filesystem::path& path, double r)
{
    createProgress("Loading " + path.filename().string());
    FishSchool school(path);
    const double east = school.GetBaseEasting(), north = school.GetBaseNorthing(), base = school.GetBaseTime();
    const long count = school.GetFishCount();
    for (long i = 0; i < count; ++i) {
        const FishSchool::Fish& f = school[i];
        if (f.z != 0) {
            const double p[3] = {f.x + east, f.y + north, f.z};
            addToGrid(p, r, f.time + base, static_cast<float>(f.value));
        }
        if (i % 250 == 0) updateProgress(100.0 * static_cast<double>(i) / static_cast<double>(count));
    }
    killProgress();
}

// ---------------------------------------------------------------- cycle

void XYZStream::Idle(double t)
{
    // The cycle's lines are read before the tiles take their cells, so
    // that the frame of this cycle shows every sounding read so far, those
    // of the last cycle's spare time too; they are announced once.
    bool added = addedSinceIdle;
    addedSinceIdle = false;
    if (dataFile && readLines()) added = true;
    if (added && !timePaused()) changed();
    ObjectCollection::Idle(t);
}

void XYZStream::ShowInfo(unsigned* names, int count)
{
    if (Scene3D* scene = Scene3D::mainScene) {
        scene->appendInfo(formatC("Sounding count: %li", soundingCount), true);
        scene->appendInfo("--- Generic Info:---\n", false);
    }
    Object::ShowInfo(names, count);
}

void XYZStream::HandlePacket(Packet& packet)
{
    if (packet) {
        kyrx::binary::Sonar::Channel::BottomDetection bottom(packet->data(), packet->size());
        if (bottom.IsValid()) {
            const kyrx::Vector<float, 3> o = bottom.GetOffset();
            const kyrx::binary::Variance3D v = bottom.GetVariance();
            // A detection without samples carries no alternate value.
            float best = std::numeric_limits<float>::quiet_NaN();
            for (std::size_t i = 0; i < bottom.GetNumSamples(); ++i) {
                const float s = bottom.GetSample(i);
                if (std::isnan(best) || s > best) best = s;
            }
            const float reach = 1.5f * std::max(v.GetX(), v.GetY());
            AddPoint(bottom.GetLatitude(), bottom.GetLongitude(), kyrx::Point<float>(o[0], o[1], o[2]),
                     static_cast<double>(bottom.GetTime()), best, std::isfinite(reach) ? reach : -1.0f);
            return;
        }
        if (bottom.kyrx::binary::Sonar::Channel::Packet::IsValid() && bottom.GetKind() == 1) {
            reportPacketFault("short detection", "bottom detections shorter than their samples claim are skipped (the first had " +
                                                     std::to_string(packet->size()) + " bytes)",
                              Severity::Warning);
            return;
        }
    }
    Object::HandlePacket(packet);
}
