#include "objects/soundings/SwathStream.h"

#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"
#include "engine/event/InputMediator.h"
#include "engine/model/ObjectType.h"
#include "engine/model/ObjectViews.h"
#include "engine/pose/ObjectPoseState.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/scene/Scene3D.h"
#include "objects/soundings/KeywordLine.h"
#include "objects/soundings/QPN_Quadtree.h"
#include "objects/soundings/SwathBuffer.h"
#include "objects/terrain/XYZPoint.h"
#include "objects/terrain/XYZPointAvg.h"
#include "objects/terrain/XYZPointWA.h"
#include "utilities/CLocale.h"
#include "utilities/EngineContext.h"
#include "utilities/Report.h"

#include "utilities/TextLineReader.h"

#include <GL/glew.h>
#include <boost/filesystem/path.hpp>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

bool finite3(double a, double b, double c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

// A read of the swath file takes at most this many characters, and a cycle
// at most this many reads: an input that never ends (a device) is read on
// a bounded amount a cycle. No part of a record (its header, a sounding)
// is longer.
const std::size_t swathReadMost = 4096;
const int swathReadsPerIdle = 200;

// The parts of a record: its header and each of its soundings.
const char* const recordHeader =
    "Pos: (easting northing) %f %f Attitude: (roll pitch heading heave) %f %f %f %f Soundings: %d";
const char* const recordSounding = "%f %f %f";

bool blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

} // namespace

namespace {

// What every swath stream shares: the one quadtree of soundings, how
// soundings are put into it (the first stream read says), and whether a
// master stream has been made.
struct SharedSwaths {
    std::unique_ptr<QPN_Quadtree> quadtree;
    std::string soundingtype;
    bool soundingtypeSet = false;
    int masterpresent = 0;

    bool isFresh() const { return !quadtree && soundingtype.empty() && !soundingtypeSet && masterpresent == 0; }
};

EngineContextValues<SharedSwaths> sharedSwaths;

} // namespace

std::unique_ptr<QPN_Quadtree>& SwathStream::quadtree = sharedSwaths.values.quadtree;
std::string& SwathStream::soundingtype = sharedSwaths.values.soundingtype;
bool& SwathStream::soundingtypeSet = sharedSwaths.values.soundingtypeSet;
int& SwathStream::masterpresent = sharedSwaths.values.masterpresent;

SwathStream::SwathStream()
    : Object(false, 1), soundingCount(0), swathCount(0), master(0), radius(0), roll(0), pitch(0), heading(0),
      badRecords(0)
{
    posable = new ObjectPoseState(this, "SwathStream_" + std::to_string(GetId()), OrientationInfo::YawPitchRoll);
    if (masterpresent == 0) {
        masterpresent = 1;
        master = 1;
    }
    if (Scene3D::mainScene) Scene3D::mainScene->requestNewSubwindow(this, ObjectViews::installed().window3D(engineContext.mainWindow));
    reportDebug("SwathStream::Constructor " + std::to_string(GetId()));
}

SwathStream::~SwathStream() = default;

void SwathStream::registerType() { ObjectType<SwathStream>::registerAs("SwathStream", "sws", defaultContextMenu); }

ObjectRegistrationEntry* SwathStream::getRegistrationEntry() { return ObjectType<SwathStream>::entry(); }

QPN_Quadtree* SwathStream::sharedQuadtree() { return quadtree.get(); }

int SwathStream::Load()
{
    const int result = Object::Load();
    // A stream whose load failed is thrown away: it hands the master mark
    // back, so that the next stream made draws the shared quadtree.
    if (result != 0 && master) {
        master = 0;
        masterpresent = 0;
    }
    return result;
}

int SwathStream::readFrom(std::FILE* file)
{
    std::string line, name, method, text;
    double resolution = 1.0, number = 0;
    bool tooLong = false, begun = false;
    const std::size_t lineLimit = 499;
    int lineCount = 0;
    while (TextLineReader::readBounded(file, lineLimit, line, tooLong)) {
        // Its lines are short: a longer one (a file of another kind) stops
        // the reading there.
        if (tooLong) {
            reportError(formatC("Swath stream %s: line %d is longer than %zu characters",
                                GetFilename().string().c_str(), lineCount + 1, lineLimit));
            return 1;
        }
        ++lineCount;
        if (!begun) {
            const std::string begin = "BEGIN SWATH_STREAM";
            begun = line.size() >= begin.size() && line.compare(line.size() - begin.size(), begin.size(), begin) == 0;
            if (!begun) continue;
        }
        const char* l = line.c_str();
        if (KeywordLine::token(l, "FNAME", 499, text)) name = text;
        if (KeywordLine::token(l, "FTYPE", 99, text)) fileType = text;
        if (KeywordLine::number(l, "RESOLUTION", number)) resolution = number;
        if (KeywordLine::number(l, "RADIUS", number)) radius = number;
        if (KeywordLine::token(l, "HANDLER", 123, text)) method = text;
    }
    // A stream that would set nothing up fails its load before anything
    // shared is fixed.
    const auto refuse = [this](const std::string& reason) {
        reportError("Swath stream " + GetFilename().string() + ": " + reason);
        return 1;
    };
    if (name.empty()) return refuse("no swath file is named (FNAME after a BEGIN SWATH_STREAM line)");
    if (fileType != "ascii")
        return refuse("the swath file type \"" + fileType + "\" is not read (FTYPE ascii is)");
    if (!std::isfinite(resolution) || !(resolution > 0))
        return refuse(formatC("invalid resolution %g: it must be a number above 0", resolution));
    // As written (from the working folder), else beside the keyword file.
    // A named pipe is opened without waiting for its writer.
    auto opened = std::make_unique<kyrx::StreamFileReader>(swathReadMost);
    if (!opened->Open(name) &&
        (boost::filesystem::path(name).is_absolute() || !opened->Open(GetFilename().parent_path() / name)))
        return refuse("cannot open the swath file " + name);
    swathFile = std::move(opened);
    seeking = seekInLine = false;
    soundingsLeft = -1;
    if (method == "swa") InitializeWA(radius);
    Initialize(static_cast<float>(resolution), method.c_str());
    // The stream stands at the first swath's position: what a pipe holds
    // now may not show it yet, and then its first swath places it. The
    // bytes looked at stay to be read.
    CLocaleScope c;
    double p[2] = {0, 0};
    std::size_t used = 0;
    const Scan first = scanHeld(" Pos: (easting northing) %f %f", p, used);
    if (first == Scan::Whole && std::isfinite(p[0]) && std::isfinite(p[1])) SetPosition(p[0], p[1], 0);
    placed = first != Scan::Short;
    return 0;
}

void SwathStream::InitializeWA(double r) { radius = std::isfinite(r) && r > 0 ? r : 0; }

void SwathStream::Initialize(float resolution, const char* method)
{
    reportDebug("Initializing SwathStream " + std::to_string(GetId()));
    if (!soundingtypeSet) {
        soundingtype = method ? method : "";
        soundingtypeSet = true;
    }
    reportDebug(formatC("Res: %f Type: %s", resolution, soundingtype.c_str()));
    if (!quadtree) quadtree.reset(new QPN_Quadtree(resolution));
    swathBuffer.reset(new SwathBuffer(posable->getPosition(PoseMask::CurrentPosition), 100));
    reportDebug("Done SwathStream initialization");
}

void SwathStream::Idle(double t)
{
    Object::Idle(t);
    if (swathFile) LoadNext();
}

SwathStream::Scan SwathStream::match(const char* text, std::size_t n, bool final, const char* pattern, double* values, std::size_t& used)
{
    std::size_t at = 0;
    Scan result = Scan::Whole;
    for (const char* p = pattern; *p && result == Scan::Whole; ++p) {
        if (*p == ' ') {
            while (at < n && blank(text[at])) ++at;
        } else if (*p == '%' && (p[1] == 'f' || p[1] == 'd')) {
            while (at < n && blank(text[at])) ++at;
            std::size_t end = at;
            while (end < n && text[end] != '\0' && !blank(text[end])) ++end;
            if (end == n && !final) {
                result = Scan::Short;
                break;
            }
            const char* start = text + at;
            char* stop = nullptr;
            if (*++p == 'd') {
                errno = 0;
                const long v = std::strtol(start, &stop, 10);
                *values++ = errno == ERANGE || v > INT_MAX || v < INT_MIN ? static_cast<double>(LONG_MAX) : v;
            } else {
                *values++ = std::strtod(start, &stop);
            }
            if (stop == start)
                result = Scan::Unlike;
            else
                at = static_cast<std::size_t>(stop - text);
        } else if (at == n) {
            result = final ? Scan::Unlike : Scan::Short;
        } else if (text[at] != *p) {
            result = Scan::Unlike;
        } else {
            ++at;
        }
    }
    used = at;
    return result;
}

SwathStream::Scan SwathStream::scanHeld(const char* pattern, double* values, std::size_t& used)
{
    bool final = false;
    for (;;) {
        const std::size_t n = swathFile->HeldBytes();
        const Scan m = match(swathFile->Held(), n, final, pattern, values, used);
        if (m == Scan::Whole) return Scan::Whole;
        if (m == Scan::Unlike || n >= swathReadMost) return Scan::Unlike;
        // Either a byte more comes or none does.
        const kyrx::StreamFileReader::Supply supply = swathFile->Hold(n + 1);
        if (supply == kyrx::StreamFileReader::Enough) continue;
        if (supply == kyrx::StreamFileReader::NothingNow || (supply == kyrx::StreamFileReader::NoWriter && n == 0))
            return Scan::Short;
        // At the end of a regular file, or of what a pipe's writer wrote
        // before it went, the part ends where the bytes end.
        final = true;
    }
}

void SwathStream::resync()
{
    ++badRecords;
    if (badRecords <= 20) reportWarning(formatC("Swath %d of %s skipped: the record is damaged", swathCount + 1,
                                                GetFilename().filename().string().c_str()));
    seeking = true;
    seekInLine = false;
    seekRecord();
}

void SwathStream::seekRecord()
{
    // The search goes from where the damaged record stopped matching, as
    // from the start of a line.
    std::size_t passed = 0;
    for (int reads = 0; reads < swathReadsPerIdle && passed < swathReadsPerIdle * swathReadMost; ++reads) {
        const kyrx::StreamFileReader::Supply supply = swathFile->Hold(4);
        const char* held = swathFile->Held();
        const std::size_t n = swathFile->HeldBytes();
        if (!seekInLine && n >= 4 && std::memcmp(held, "Pos:", 4) == 0) {
            seeking = false;
            return;
        }
        const char* end = nullptr;
        for (std::size_t i = 0; i < n && !end; ++i)
            if (held[i] == '\n' || held[i] == '\r') end = held + i;
        if (end) {
            const std::size_t line = static_cast<std::size_t>(end - held) + 1;
            swathFile->Take(line);
            passed += line;
            seekInLine = false;
            continue;
        }
        if (supply == kyrx::StreamFileReader::FileEnd) {
            // At the end no record follows: the next cycle finds the end.
            swathFile->Take(n);
            seeking = seekInLine = false;
            return;
        }
        if (supply == kyrx::StreamFileReader::NothingNow && (seekInLine ? n == 0 : n < 4)) return;
        // A line without its end, or the start of a line too short to begin
        // a record that its writer left when it went.
        swathFile->Take(n);
        passed += n;
        seekInLine = supply != kyrx::StreamFileReader::NoWriter;
        if (supply == kyrx::StreamFileReader::NoWriter) return;
    }
}

bool SwathStream::readHeader()
{
    // White space before the record, a bounded amount a cycle.
    for (std::size_t blanks = 0;;) {
        const kyrx::StreamFileReader::Supply supply = swathFile->Hold(1);
        const char* held = swathFile->Held();
        const std::size_t n = swathFile->HeldBytes();
        std::size_t i = 0;
        while (i < n && blank(held[i])) ++i;
        swathFile->Take(i);
        blanks += i;
        if (i < n) break;
        if (supply == kyrx::StreamFileReader::FileEnd) {
            swathFile.reset();
            return false;
        }
        if (supply != kyrx::StreamFileReader::Enough || blanks >= swathReadMost) return false;
    }
    double v[7];
    std::size_t used = 0;
    const Scan got = scanHeld(recordHeader, v, used);
    if (got == Scan::Short) return false;
    swathFile->Take(used);
    if (got == Scan::Unlike || !finite3(v[0], v[1], v[5]) || !finite3(v[2], v[3], v[4]) || v[6] < 0 ||
        v[6] > maxSoundingsPerSwath) {
        resync();
        return false;
    }
    roll = v[2], pitch = v[3], heading = v[4];
    if (!placed) SetPosition(v[0], v[1], 0);
    placed = true;
    posable->setPosition(v[0], v[1], v[5], PoseMask::CurrentPosition);
    soundingsLeft = static_cast<int>(v[6]);
    return true;
}

void SwathStream::LoadNext()
{
    if (fileType != "ascii" || !swathFile) return;
    if (seeking) return seekRecord();
    CLocaleScope c;
    if (soundingsLeft < 0 && !readHeader()) return;
    // The soundings as they come: a swath that a pipe's writer has not
    // sent whole goes on in the next cycle.
    bool damaged = false;
    while (soundingsLeft > 0) {
        double s[3];
        std::size_t used = 0;
        const Scan got = scanHeld(recordSounding, s, used);
        if (got == Scan::Short) return;
        swathFile->Take(used);
        if (got == Scan::Unlike) {
            damaged = true;
            break;
        }
        --soundingsLeft;
        const double se = s[0], sn = s[1], sh = s[2];
        if (!finite3(se, sn, sh)) continue;
        if (soundingtype == "s") {
            XYZPoint p(static_cast<float>(se), static_cast<float>(sn), static_cast<float>(sh),
                       std::numeric_limits<float>::quiet_NaN());
            quadtree->AddNode(p, se, sn);
        } else if (soundingtype == "sa") {
            XYZPointAvg p(static_cast<float>(se), static_cast<float>(sn), static_cast<float>(sh),
                          std::numeric_limits<float>::quiet_NaN());
            quadtree->AddNode(p, se, sn);
        } else if (soundingtype == "swa") {
            XYZPointWA p(static_cast<float>(se), static_cast<float>(sn), static_cast<float>(sh),
                         std::numeric_limits<float>::quiet_NaN(), static_cast<float>(radius));
            quadtree->AddNodeToArea(p, se - radius, sn - radius, se + radius, sn + radius);
        }
        ++soundingCount;
    }
    soundingsLeft = -1;
    // A swath whose soundings break off still counts as read.
    if (damaged) resync();
    ++swathCount;
    if (globalInputMediator) globalInputMediator->Trigger(Scene3D::objectChangedEvent(), nullptr, nullptr);
}

void SwathStream::drawQuadtree(bool lowRes, int pass, int& result, const DrawContext& context)
{
    if (!quadtree || !master) return;
    const float exaggeration = context.heightExaggeration();
    // The tree holds scene coordinates; this frame stands at the pose.
    const kyrx::Point<double> at = posable->getPosition(PoseMask::CurrentPosition);
    quadtree->setDrawOrigin(at[0], at[1], at[2]);
    glColor3f(1, 1, 1);
    EnableTexture(0);
    if (lowRes)
        quadtree->Draw(2, exaggeration);
    else
        result = quadtree->DrawLine(pass, context.dominantEye());
    DisableTexture();
}

void SwathStream::DrawLowRes(float detail, const DrawContext& context)
{
    DrawStateScope state(context);
    state.keepCurrent();
    DrawShip(context);
    // The soundings are shaded, whatever lighting the ship was drawn in.
    state.enable(GL_LIGHTING);
    int unused = 1;
    drawQuadtree(true, 0, unused, context);
    if (swathBuffer) swathBuffer->Draw(detail, context);
}

int SwathStream::DrawHighRes(int pass, const DrawContext& context)
{
    DrawStateScope state(context);
    state.keepCurrent();
    int result = 1;
    drawQuadtree(false, pass, result, context);
    if (result == 1) {
        if (swathBuffer) swathBuffer->Draw(0, context);
        DrawShip(context);
    }
    return result;
}

void SwathStream::ShowInfo(unsigned* names, int count)
{
    if (Scene3D* scene = Scene3D::mainScene) {
        scene->appendInfo(formatC("Sounding count: %li", static_cast<long>(soundingCount)), true);
        scene->appendInfo(formatC("Swath count: %li", static_cast<long>(swathCount)), true);
        scene->appendInfo("--- Generic Info:---\n", false);
    }
    Object::ShowInfo(names, count);
}

void SwathStream::DrawShip(const DrawContext& context)
{
    DrawStateScope state(context);
    glPushMatrix();
    state.enable(GL_LINE_SMOOTH);
    glColor3f(0.8f, 0.8f, 1.0f);
    glScalef(0.3f, 0.3f, 0.3f);
    glRotated(heading, 0, 0, -1);
    glRotated(pitch, 1, 0, 0);
    glRotated(roll, 0, 1, 0);
    struct Face {
        float n[3];
        int count;
        float v[5][3];
    };
    static const Face faces[] = {
        {{0, 0, -1}, 5, {{5, -25, 0}, {5, 25, 0}, {0, 35, 0}, {-5, 25, 0}, {-5, -25, 0}}},
        {{0, 0, 1}, 5, {{5, -25, 5}, {5, 25, 5}, {0, 35, 5}, {-5, 25, 5}, {-5, -25, 5}}},
        {{1, 0, 0}, 4, {{5, -25, 0}, {5, 25, 0}, {5, 25, 5}, {5, -25, 5}}},
        {{-1, 0, 0}, 4, {{-5, -25, 0}, {-5, 25, 0}, {-5, 25, 5}, {-5, -25, 5}}},
        {{0, -1, 0}, 4, {{-5, -25, 0}, {5, -25, 0}, {5, -25, 5}, {-5, -25, 5}}},
        {{-0.89443f, 0.44721f, 0}, 4, {{-5, 25, 0}, {0, 35, 0}, {0, 35, 5}, {-5, 25, 5}}},
        {{0.89443f, 0.44721f, 0}, 4, {{5, 25, 0}, {0, 35, 0}, {0, 35, 5}, {5, 25, 5}}},
        {{0, 0, 1}, 4, {{-4, 0, 10}, {4, 0, 10}, {4, 25, 10}, {-4, 25, 10}}},
    };
    for (const Face& f : faces) {
        glBegin(GL_POLYGON);
        glNormal3fv(f.n);
        for (int i = 0; i < f.count; ++i) glVertex3fv(f.v[i]);
        glEnd();
    }
    glBegin(GL_LINES);
    static const float posts[4][2] = {{-4, 0}, {4, 0}, {-4, 25}, {4, 25}};
    for (const auto& p : posts) {
        glVertex3f(p[0], p[1], 5);
        glVertex3f(p[0], p[1], 10);
    }
    glEnd();
    glPopMatrix();
}
