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

#include "kyrx/StreamFile.h"

#include <GL/glew.h>
#include <boost/filesystem/path.hpp>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

bool finite3(double a, double b, double c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

// A read of the swath file takes at most this many characters, and a cycle
// at most this many reads: an input that never ends (a device) is read on
// a bounded amount a cycle.
const std::size_t swathReadMost = 4096;
const int swathReadsPerIdle = 200;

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
      swathFile(nullptr), badRecords(0), swathLines(499, swathReadMost)
{
    posable = new ObjectPoseState(this, "SwathStream_" + std::to_string(GetId()), OrientationInfo::YawPitchRoll);
    if (masterpresent == 0) {
        masterpresent = 1;
        master = 1;
    }
    if (Scene3D::mainScene) Scene3D::mainScene->requestNewSubwindow(this, ObjectViews::installed().window3D(engineContext.mainWindow));
    reportDebug("SwathStream::Constructor " + std::to_string(GetId()));
}

SwathStream::~SwathStream()
{
    if (swathFile) std::fclose(swathFile);
}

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
    std::FILE* opened = kyrx::StreamFile::Open(name, "r");
    if (!opened && !boost::filesystem::path(name).is_absolute())
        opened = kyrx::StreamFile::Open(GetFilename().parent_path() / name, "r");
    if (!opened) return refuse("cannot open the swath file " + name);
    if (swathFile) std::fclose(swathFile);
    swathFile = opened;
    if (method == "swa") InitializeWA(radius);
    Initialize(static_cast<float>(resolution), method.c_str());
    CLocaleScope c;
    double e = 0, n = 0;
    if (std::fscanf(swathFile, " Pos: (easting northing) %lf %lf ", &e, &n) == 2 && std::isfinite(e) &&
        std::isfinite(n))
        SetPosition(e, n, 0);
    std::rewind(swathFile);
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

void SwathStream::resync()
{
    ++badRecords;
    if (badRecords <= 20) reportWarning(formatC("Swath %d of %s skipped: the record is damaged", swathCount + 1,
                                                GetFilename().filename().string().c_str()));
    seeking = true;
    swathLines.reset();
    seekRecord();
}

void SwathStream::seekRecord()
{
    std::string line;
    bool tooLong = false;
    for (int reads = 0; reads < swathReadsPerIdle; ++reads) {
        const long at = std::ftell(swathFile);
        const StreamLineReader::Result got = swathLines.read(swathFile, line, tooLong);
        if (got == StreamLineReader::End || (got == StreamLineReader::Line && line.compare(0, 4, "Pos:") == 0)) {
            seeking = false;
            if (got == StreamLineReader::Line) std::fseek(swathFile, at, SEEK_SET);
            return;
        }
    }
}

void SwathStream::LoadNext()
{
    if (fileType != "ascii" || !swathFile) return;
    if (seeking) return seekRecord();
    CLocaleScope c;
    int ch = std::fgetc(swathFile);
    for (std::size_t blanks = 0; ch != EOF && std::isspace(ch); ch = std::fgetc(swathFile))
        if (++blanks == swathReadMost) return;
    if (ch == EOF) {
        std::fclose(swathFile);
        swathFile = nullptr;
        return;
    }
    std::ungetc(ch, swathFile);
    double e, n, r, p, h, heave;
    int count = 0;
    if (std::fscanf(swathFile, "Pos: (easting northing) %lf %lf ", &e, &n) != 2 ||
        std::fscanf(swathFile, "Attitude: (roll pitch heading heave) %lf %lf %lf %lf ", &r, &p, &h, &heave) != 4 ||
        !finite3(e, n, heave) || !finite3(r, p, h)) {
        resync();
        return;
    }
    if (std::fscanf(swathFile, "Soundings: %d ", &count) != 1 || count < 0 || count > maxSoundingsPerSwath) {
        resync();
        return;
    }
    roll = r, pitch = p, heading = h;
    posable->setPosition(e, n, heave, PoseMask::CurrentPosition);
    for (int i = 0; i < count; ++i) {
        double se, sn, sh;
        if (std::fscanf(swathFile, "%lf %lf %lf ", &se, &sn, &sh) != 3) {
            resync();
            break;
        }
        if (!finite3(se, sn, sh)) continue;
        if (soundingtype == "s") {
            XYZPoint s(static_cast<float>(se), static_cast<float>(sn), static_cast<float>(sh),
                       std::numeric_limits<float>::quiet_NaN());
            quadtree->AddNode(s, se, sn);
        } else if (soundingtype == "sa") {
            XYZPointAvg s(static_cast<float>(se), static_cast<float>(sn), static_cast<float>(sh),
                          std::numeric_limits<float>::quiet_NaN());
            quadtree->AddNode(s, se, sn);
        } else if (soundingtype == "swa") {
            XYZPointWA s(static_cast<float>(se), static_cast<float>(sn), static_cast<float>(sh),
                         std::numeric_limits<float>::quiet_NaN(), static_cast<float>(radius));
            quadtree->AddNodeToArea(s, se - radius, sn - radius, se + radius, sn + radius);
        }
        ++soundingCount;
    }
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
