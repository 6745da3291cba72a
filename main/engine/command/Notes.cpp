#include "engine/command/Notes.h"

#include "engine/clock/SceneClock.h"
#include "engine/draw/DrawStateScope.h"
#include "engine/event/InputMediator.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/scene/Scene3D.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"
#include "utilities/AttributeTable.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"
#include "utilities/InterfaceInterp.h"
#include "utilities/MarkupText.h"
#include "utilities/Report.h"
#include "utilities/ShownText.h"
#include "utilities/SmallMaths.h"
#include "utilities/Stopwatch.h"

#include "kyrx/ReplacingFile.h"
#include "kyrx/XmlDoc.h"
#include "kyrx/XmlParseError.h"


#include <GL/glew.h>
#include <GL/glu.h>
#include <GL/glut.h>
#include <boost/filesystem/operations.hpp>
#include <boost/lexical_cast.hpp>
#include <tcl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <sstream>
#include <stdexcept>
#include <vector>

const char* const Notes::backupName = "notes_backup.kynotes";

namespace {

const double flightSeconds = 0.75;

// A number written so that reading it back gives the same double.
std::string number(double v)
{
    return formatC("%.17g", v);
}

// One word of a panel script that Tcl takes literally, whatever it holds.
std::string literal(const std::string& text)
{
    const char* words[1] = {text.c_str()};
    char* merged = Tcl_Merge(1, words);
    std::string word = merged;
    Tcl_Free(merged);
    return word;
}

// A note's time as the time strip writes scene time: a calendar text in
// the clock's time zone, as precise as the note's time scale calls for.
std::string timeText(double time, double timeScale)
{
    const SceneClock* clock = SceneClock::current();
    const float zone = clock ? clock->getTimezone() : 0.0f;
    return SceneClock::timeText(time, zone, timeScale);
}

void panel(const std::string& script)
{
    ToglWindow::Tcl_Eval(script.c_str());
}

// A field of the text export: as it is in a ".txt" table; in a ".csv" one
// quoted when it holds a separator, a quote or a line end. The ".csv"
// table separates its fields by a bare comma, so that a quoted field
// starts right after it, as spreadsheets read quoted fields.
std::string exportField(const std::string& text, bool csv)
{
    if (!csv || text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// Ids and code numbers: leading blanks, a sign and digits; 0 without them.
int integerWord(const std::string& text)
{
    return static_cast<int>(parseLong(text.c_str()));
}

PosableStateBase* viewPose(Window3D* window)
{
    ViewManager* view = window ? window->getViewInfo() : nullptr;
    return view ? view->getPosable() : nullptr;
}

int kyAdd(Notes& n, const CommandWords&)
{
    n.Add();
    return TCL_OK;
}
int kyDelete(Notes& n, const CommandWords&)
{
    n.Delete();
    return TCL_OK;
}
int kySelectChanged(Notes& n, const CommandWords& w)
{
    n.ChangeCurrent(std::string(w[1]));
    return TCL_OK;
}
int kySelectActivated(Notes& n, const CommandWords& w)
{
    n.Activate(w[1]);
    return TCL_OK;
}
int kyChangeLabel(Notes& n, const CommandWords& w)
{
    n.ChangeLabel(w[1]);
    return TCL_OK;
}
int kyChangeDescription(Notes& n, const CommandWords& w)
{
    n.ChangeDescription(w[1]);
    return TCL_OK;
}
int kyChangeCode(Notes& n, const CommandWords& w)
{
    n.ChangeCode(integerWord(w[1]), w[2]);
    return TCL_OK;
}
// A save or an open that failed answers an error with the reason, which has
// gone to the error stream as well, so that a caller can tell it from success.
int failedWith(Tcl_Interp* in, const std::string& failure)
{
    if (failure.empty())
        return TCL_OK;
    Tcl_SetObjResult(in, Tcl_NewStringObj(failure.c_str(), -1));
    return TCL_ERROR;
}
int kySave(Notes& n, const CommandWords& w)
{
    return failedWith(w.interp, n.Save(w[1]));
}
int kyAdjust(Notes& n, const CommandWords&)
{
    n.Adjust();
    return TCL_OK;
}
int kyOpen(Notes& n, const CommandWords& w)
{
    return failedWith(w.interp, n.Open(w[1]));
}
int kyUnsaved(Notes& n, const CommandWords& w)
{
    Tcl_SetObjResult(w.interp, Tcl_NewIntObj(n.hasUnsavedChanges() ? 1 : 0));
    return TCL_OK;
}

const CommandTable<Notes>& kynotesWords()
{
    static const CommandTable<Notes> table{
        {"add", 0, -1, "usage: kynotes add", kyAdd},
        {"delete", 0, -1, "usage: kynotes delete", kyDelete},
        {"selectChanged", 1, -1, "usage: kynotes selectChanged <id>", kySelectChanged},
        {"selectActivated", 1, -1, "usage: kynotes selectActivated <id>", kySelectActivated},
        {"changeLabel", 1, -1, "usage: kynotes changeLabel <text>", kyChangeLabel},
        {"changeDescription", 1, -1, "usage: kynotes changeDescription <text>", kyChangeDescription},
        {"changeCode", 2, -1, "usage: kynotes changeCode <1|2|3> <text>", kyChangeCode},
        {"save", 0, -1, "usage: kynotes save [<file>]", kySave},
        {"adjust", 0, -1, "usage: kynotes adjust", kyAdjust},
        {"open", 1, -1, "usage: kynotes open <file>", kyOpen},
        {"unsaved", 0, -1, "usage: kynotes unsaved", kyUnsaved},
    };
    return table;
}

[[maybe_unused]] const bool kynotesWordsListed = enrolWords("kynotes", &kynotesWords);

// The attributes of a Note element; a number that does not read throws.
// Texts that are not UTF-8 are read as ISO 8859-1, as older notes files
// were written.
using NoteAttribute = kyrx::xml::Doc::AttributeCursor;
using Note = Notes::NoteType;

// A numeric attribute: a finite number, else std::invalid_argument with
// the reason (a flight to a NaN time or place would leave the clock or the
// view there).
double finiteNumber(const NoteAttribute& a)
{
    const double value = a.Value<double>();
    if (!std::isfinite(value)) throw std::invalid_argument("is not a number");
    return value;
}

template <int component>
void readPosition(Note& n, const NoteAttribute& a)
{
    n.position[component] = finiteNumber(a);
}

template <int component>
void readOrientation(Note& n, const NoteAttribute& a)
{
    n.orientation.axis[component] = finiteNumber(a);
}

template <int code>
void readCode(Note& n, const NoteAttribute& a)
{
    n.codes[code] = shownText(a.Value());
}

const AttributeTable<Note, NoteAttribute>& noteAttributes()
{
    static const AttributeTable<Note, NoteAttribute> table{
        {"label", [](Note& n, const NoteAttribute& a) { n.label = shownText(a.Value()); }},
        {"code1", readCode<0>},
        {"code2", readCode<1>},
        {"code3", readCode<2>},
        {"time", [](Note& n, const NoteAttribute& a) { n.time = finiteNumber(a); }},
        {"timeScale", [](Note& n, const NoteAttribute& a) { n.timeScale = finiteNumber(a); }},
        {"x", readPosition<0>},
        {"y", readPosition<1>},
        {"z", readPosition<2>},
        {"scale",
         [](Note& n, const NoteAttribute& a) {
             n.scale = finiteNumber(a);
             if (!(n.scale > 0)) throw std::invalid_argument("is not a positive number");
         }},
        {"heading", readOrientation<0>},
        {"pitch", readOrientation<1>},
        {"roll", readOrientation<2>},
    };
    return table;
}

} // namespace

Notes::Notes(Window3D* w)
    : Pickable(1), window(w), first(nullptr), current(nullptr), flightStart(nullptr), cursor(nullptr), moving(0),
      flightStartTime(0), noteCount(0), picking(0)
{
    if (ToglWindow::interp)
        Tcl_CreateObjCommand(ToglWindow::interp, "kynotes", notesCmd, this, nullptr);
}

Notes::~Notes()
{
    if (ToglWindow::interp) {
        Tcl_CmdInfo info;
        if (Tcl_GetCommandInfo(ToglWindow::interp, "kynotes", &info) && info.objClientData == this)
            Tcl_DeleteCommand(ToglWindow::interp, "kynotes");
    }
    for (NoteType* n = first; n;) {
        NoteType* next = n->next;
        delete n;
        n = next;
    }
    delete flightStart;
}

int Notes::notesCmd(void* data, Tcl_Interp* in, int objc, Tcl_Obj* const objv[])
{
    std::vector<const char*> argv(objc + 1, nullptr);
    for (int i = 0; i < objc; ++i)
        argv[i] = Tcl_GetString(objv[i]);
    return static_cast<Notes*>(data)->kynotesCommand(in, objc, argv.data());
}

int Notes::kynotesCommand(Tcl_Interp* in, int argc, const char** argv)
{
    Tcl_ResetResult(in);
    int code = TCL_OK;
    if (kynotesWords().run(*this, argc, argv, 1, in, code))
        return code;
    Tcl_AppendResult(in, "Unknown kynotes command.\n", (char*)nullptr);
    return TCL_ERROR;
}

// --- the list and the view ------------------------------------------------

void Notes::append(NoteType* note)
{
    note->next = nullptr;
    if (!first)
        first = note;
    else
        last->next = note;
    last = note;
    current = note;
}

Notes::NoteType* Notes::find(int id) const
{
    for (NoteType* n = first; n; n = n->next)
        if (n->id == id)
            return n;
    return nullptr;
}

double Notes::systemTime() const
{
    const SceneClock* clock = SceneClock::current();
    return clock ? clock->getSysTime() : Stopwatch::systemTime();
}

void Notes::CreateNote(NoteType*& note)
{
    note = new NoteType;
    Snapshot(note);
}

void Notes::Snapshot(NoteType* note)
{
    if (!note)
        return;
    note->time = SceneClock::getKYTime();
    const SceneClock* clock = SceneClock::current();
    note->timeScale = clock ? clock->getScale() : 1.0;
    PosableStateBase* pose = viewPose(window);
    if (!pose)
        return;
    const kyrx::Point<double> p = pose->getPosition(PoseMask::CurrentPosition);
    for (int i = 0; i < 3; ++i)
        note->position[i] = p[i];
    note->scale = pose->getScale(PoseMask::CurrentScale);
    if (const OrientationInfo* o = pose->getOrientation(PoseMask::CurrentOrientation))
        note->orientation = *o;
}

double Notes::GetNextTime()
{
    if (!cursor)
        return 0;
    const double t = cursor->time;
    cursor = cursor->next;
    return t;
}

// --- the panel --------------------------------------------------------------

void Notes::listInsert(const NoteType& note)
{
    const std::string id = std::to_string(note.id);
    panel("$Notes::left.listScroll.list insert " + id + " " + id + " -text " + literal(note.label) +
          " -image bitmap_notes_red_ball");
}

void Notes::listDelete(int id)
{
    panel("$Notes::left.listScroll.list delete " + std::to_string(id));
}

void Notes::listSelect(int id)
{
    panel("$Notes::left.listScroll.list selection set " + std::to_string(id));
}

void Notes::PublishCurrent()
{
    panel("$Notes::details.name.e delete 0 end; $Notes::details.time.e delete 0 end; $Notes::details.position.e "
          "delete 0 end;  $Notes::details.textScroll.text delete 1.0 end; $Notes::codes.one delete 0 end; "
          "$Notes::codes.two delete 0 end; $Notes::codes.three delete 0 end; ");
    if (!current)
        return;
    const NoteType& n = *current;
    panel("$Notes::details.name.e insert 0 " + literal(n.label));
    panel("$Notes::details.time.e insert 0 " + literal(timeText(n.time, n.timeScale)));
    panel("$Notes::details.position.e insert 0 " +
          literal(formatC("%f %f %f", n.position[0], n.position[1], n.position[2])));
    panel("$Notes::details.textScroll.text insert end " + literal(n.description));
    panel("$Notes::codes.one insert 0 " + literal(n.codes[0]));
    panel("$Notes::codes.two insert 0 " + literal(n.codes[1]));
    panel("$Notes::codes.three insert 0 " + literal(n.codes[2]));
    Backup();
}

// --- editing ------------------------------------------------------------------

int Notes::Add()
{
    NoteType* note = nullptr;
    CreateNote(note);
    note->id = noteCount++;
    note->label = std::to_string(note->id);
    listInsert(*note);
    listSelect(note->id);
    append(note);
    changedSinceSaved = true;
    PublishCurrent();
    return 0;
}

void Notes::Delete()
{
    if (!current)
        return;
    NoteType* gone = current;
    NoteType* previous = nullptr;
    for (NoteType* n = first; n && n != gone; n = n->next)
        previous = n;
    if (previous)
        previous->next = gone->next;
    else
        first = gone->next;
    if (last == gone)
        last = previous;
    if (cursor == gone)
        cursor = gone->next;
    listDelete(gone->id);
    current = gone->next ? gone->next : first;
    delete gone;
    // Any deletion is a change, but for the last note of a store that no
    // file has held: then nothing is left to lose.
    changedSinceSaved = first != nullptr || !GetFilename().empty();
    PublishCurrent();
}

void Notes::Adjust()
{
    if (!current)
        return;
    Snapshot(current);
    changedSinceSaved = true;
    PublishCurrent();
}

void Notes::ChangeCurrent(const std::string& id)
{
    ChangeCurrent(integerWord(id));
}

void Notes::ChangeCurrent(int id)
{
    NoteType* note = find(id);
    if (!note || note == current)
        return;
    current = note;
    PublishCurrent();
}

void Notes::ChangeLabel(const std::string& text)
{
    if (!current)
        return;
    changedSinceSaved |= current->label != text;
    current->label = text;
    listDelete(current->id);
    listInsert(*current);
}

void Notes::ChangeDescription(const std::string& text)
{
    if (!current)
        return;
    // The panel hands the text over at every key, changed or not.
    changedSinceSaved |= current->description != text;
    current->description = text;
}

void Notes::ChangeCode(int n, const std::string& text)
{
    if (!current || n < 1 || n > 3)
        return;
    changedSinceSaved |= current->codes[n - 1] != text;
    current->codes[n - 1] = text;
}

// --- flights --------------------------------------------------------------------

void Notes::Activate(const std::string& id)
{
    ChangeCurrent(id);
    delete flightStart;
    flightStart = nullptr;
    CreateNote(flightStart);
    moving = 1;
    flightStartTime = systemTime();
    // A view locked to an object cannot be moved; views here are never
    // locked, as there are no couplings of the view to objects yet.
}

void Notes::move()
{
    PosableStateBase* pose = viewPose(window);
    // A flight whose target went away (or that has no view) ends at once.
    if (!current || !flightStart || !pose) {
        moving = 0;
        return;
    }
    const NoteType& S = *flightStart;
    const NoteType& T = *current;
    const double t = (systemTime() - flightStartTime) / flightSeconds;
    SceneClock* clock = SceneClock::current();
    if (t >= 1) {
        if (clock)
            clock->setTimeAndScale(T.time, T.timeScale);
        pose->setPosition(T.position, PoseMask::CurrentPosition);
        pose->setOrientation(T.orientation, PoseMask::CurrentOrientation);
        pose->setScale(T.scale, PoseMask::CurrentScale);
        moving = 0;
        return;
    }
    if (clock)
        clock->setTimeAndScale(S.time + t * (T.time - S.time), T.timeScale);
    double position[3];
    for (int i = 0; i < 3; ++i)
        position[i] = S.position[i] + t * (T.position[i] - S.position[i]);
    pose->setPosition(position, PoseMask::CurrentPosition);
    OrientationInfo orientation;
    orientation.type = T.orientation.type;
    orientation.magnitude = T.orientation.magnitude;
    orientation.axis = kyrx::Point<double>(interpolateDegrees(S.orientation.axis[0], T.orientation.axis[0], t),
                                           interpolateDegrees(S.orientation.axis[1], T.orientation.axis[1], t),
                                           interpolateDegrees(S.orientation.axis[2], T.orientation.axis[2], t));
    pose->setOrientation(orientation, PoseMask::CurrentOrientation);
    pose->setScale(S.scale + t * (T.scale - S.scale), PoseMask::CurrentScale);
}

// --- drawing and picking -----------------------------------------------------------

void Notes::Draw(Window3D* target)
{
    if (!target || !first)
        return;
    ViewManager* view = target->getViewInfo();
    if (!view)
        return;
    const kyrx::Point<double> R = view->getReferencePoint();
    const kyrx::Point<double> cursorPoint = target->getCursorPosOnSurface(false);
    const double pixel = cursorPoint.IsValid() ? view->getPixelSizeAt(cursorPoint) : 0;
    GLUquadric* sphere = gluNewQuadric();
    const DrawContext context = target->drawContext(DrawContext::Pass::Overlay);
    DrawStateScope state(context);
    // The markers' colours, the spheres' normals, and the lighting switched
    // off for a label.
    state.keepCurrent();
    state.keep(GL_LIGHTING);
    // The markers take their colour under the scene's lights too: the
    // materials they track come back as they were.
    for (GLenum face : {GL_FRONT, GL_BACK})
        for (GLenum part : {GL_AMBIENT, GL_DIFFUSE})
            state.keep(DrawState::Item::Material, face << 16 | part);
    state.enable(GL_COLOR_MATERIAL);
    state.colorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glColor3f(1, 0.3f, 0.3f);
    state.pointSize(10);
    for (NoteType* n = first; n; n = n->next) {
        if (picking)
            glPushName(static_cast<GLuint>(n->id));
        const float x = static_cast<float>(n->position[0] - R[0]);
        const float y = static_cast<float>(n->position[1] - R[1]);
        const float z = static_cast<float>(n->position[2] - R[2]);
        glBegin(GL_POINTS);
        glVertex3f(x, y, z);
        glEnd();
        glPushMatrix();
        glTranslatef(x, y, z);
        if (sphere)
            gluSphere(sphere, 0.5, 20, 20);
        glPopMatrix();
        if (cursorPoint.IsValid()) {
            const double dx = cursorPoint[0] - n->position[0], dy = cursorPoint[1] - n->position[1];
            const double d2 = dx * dx + dy * dy;
            if (d2 < 100 * pixel * pixel || d2 < 4) {
                glColor4f(1, 1, 1, 1);
                glDisable(GL_LIGHTING);
                target->printAt(x, y, z, n->label.c_str(), 0, GLUT_BITMAP_HELVETICA_18, 0, 0, false);
                glEnable(GL_LIGHTING);
                glColor3f(1, 0.3f, 0.3f);
            }
        }
        if (picking)
            glPopName();
    }
    if (sphere)
        gluDeleteQuadric(sphere);
}

void Notes::renderPickableObject(const DrawContext& context)
{
    Window3D* target = Window3D::drawnIn(context);
    picking = 1;
    Draw(target);
    picking = 0;
}

int Notes::pickAction(unsigned short, InputInfo*, unsigned int* names, int)
{
    if (names && names[0] > 0)
        ChangeCurrent(static_cast<int>(names[1]));
    return 1;
}

// --- files ---------------------------------------------------------------------------

std::string Notes::Open(const std::string& path)
{
    kyrx::xml::Doc doc;
    try {
        doc.ParseFile(path);
    } catch (const std::exception& e) {
        boost::system::error_code error;
        const bool there = boost::filesystem::exists(path, error);
        const std::string problem =
            "Error parsing " + path + ": " + (there ? kyrx::xml::ParseError::Describe(e) : std::string("no such file"));
        reportError(problem);
        return problem;
    }
    // The name is kept once the file has been read, so that a save without
    // a name never overwrites a file that could not be read.
    SetFilename(path);
    // A file that holds no note loads nothing: that is no success.
    const auto nothing = [&path] {
        const std::string problem = "Notes file " + path + " holds no notes: nothing loaded";
        reportError(problem);
        return problem;
    };
    kyrx::xml::Doc::NodeCursor root = doc.GetFirstNode("Notes");
    if (!root)
        return nothing();
    bool added = false;
    for (kyrx::xml::Doc::NodeCursor element = root.GetFirstNode("Note"); element; element.Next("Note")) {
        NoteType note;
        note.description = shownText(element.Value());
        std::string failed;
        for (kyrx::xml::Doc::AttributeCursor a = element.GetFirstAttribute(); a; ++a) {
            const std::string name = a.Name();
            try {
                noteAttributes().read(note, name, a);
            } catch (const std::invalid_argument& e) {
                failed = name + "=\"" + a.Value() + "\" " + e.what();
                break;
            } catch (const std::exception&) {
                failed = name + "=\"" + a.Value() + "\" is not a number";
                break;
            }
        }
        if (!failed.empty()) {
            reportError("Note skipped in " + path + ": " + failed);
            continue;
        }
        note.orientation.type = OrientationInfo::YawPitchRoll;
        NoteType* loaded = new NoteType(note);
        loaded->id = noteCount++;
        listInsert(*loaded);
        append(loaded);
        added = true;
    }
    // The last note read is the current one; it is shown, and the backup
    // written, once for the whole file.
    if (added) {
        listSelect(current->id);
        PublishCurrent();
        // The views show the new notes' markers.
        if (globalInputMediator)
            globalInputMediator->Trigger(Scene3D::sceneChangedEvent(), nullptr, nullptr);
    }
    return added ? std::string() : nothing();
}

bool Notes::writeNotes(std::FILE* out) const
{
    std::string text = "<?xml version=\"1.0\"?>\n<Notes>\n";
    for (const NoteType* n = first; n; n = n->next) {
        text += "\t<Note";
        auto attribute = [&](const char* name, const std::string& value) {
            text += std::string(" ") + name + "=\"" + xmlText(value, true) + "\"";
        };
        attribute("label", n->label);
        attribute("code1", n->codes[0]);
        attribute("code2", n->codes[1]);
        attribute("code3", n->codes[2]);
        attribute("x", number(n->position[0]));
        attribute("y", number(n->position[1]));
        attribute("z", number(n->position[2]));
        attribute("heading", number(n->orientation.axis[0]));
        attribute("pitch", number(n->orientation.axis[1]));
        attribute("roll", number(n->orientation.axis[2]));
        attribute("scale", number(n->scale));
        attribute("time", number(n->time));
        attribute("timeScale", number(n->timeScale));
        text += ">" + xmlText(n->description, false) + "</Note>\n";
    }
    text += "</Notes>\n";
    return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}

std::string Notes::saveNotesFile(const boost::filesystem::path& path, std::string* untold)
{
    std::string failure, answer;
    if (OpenWrite(path, failure) != 0) {
        answer = "Can't save, error opening file: " + path.string();
    } else {
        writeNotes(GetWriteFile());
        // A write that failed shows at the commit, which leaves the file as
        // it was.
        if (CommitWrite(failure) == 0)
            return std::string();
        answer = failure;
    }
    if (untold)
        *untold = failure;
    else
        reportError(failure);
    return answer;
}

std::string Notes::writeExport(const std::string& name) const
{
    const bool csv = name.size() >= 4 && name.compare(name.size() - 4, 4, ".csv") == 0;
    // The table takes the place of a file of that name only when it is
    // whole (kyrx::ReplacingFile).
    kyrx::ReplacingFile file(name);
    if (!file.IsOpen()) {
        const std::string failure = "Can't save, error opening file: " + name;
        reportError(failure);
        return failure;
    }
    std::ostringstream out;
    const char* const separator = csv ? "," : ", ";
    const char* const names[9] = {"label", "code1", "code2", "code3", "x", "y", "z", "time", "description"};
    for (int i = 0; i < 9; ++i)
        out << (i ? separator : "") << names[i];
    out << "\n";
    for (const NoteType* n = first; n; n = n->next) {
        const std::string fields[9] = {n->label, n->codes[0], n->codes[1],
                                       n->codes[2], number(n->position[0]), number(n->position[1]),
                                       number(n->position[2]), number(n->time), n->description};
        for (int i = 0; i < 9; ++i)
            out << (i ? separator : "") << exportField(fields[i], csv);
        out << "\n";
    }
    const std::string text = out.str();
    std::fwrite(text.data(), 1, text.size(), file.Stream());
    if (!file.Commit()) {
        const std::string failure = "Can't save, error writing file: " + name + ": " + file.Failure();
        reportError(failure);
        return failure;
    }
    return std::string();
}

std::string Notes::Save(const std::string& name)
{
    // An empty store writes nothing, unless its notes were deleted since
    // a file held them: the file then keeps the deletion.
    if (!first && !changedSinceSaved)
        return std::string();
    const boost::filesystem::path leaf = boost::filesystem::path(name).filename();
    const std::string extension = leaf.extension().string();
    if (!name.empty() && (extension == ".txt" || extension == ".csv"))
        return writeExport(name);
    if (name.empty() && GetFilename().empty()) {
        ToglWindow::Tcl_Eval("savenotesas");
        return std::string();
    }
    if (!name.empty())
        SetFilename(name);
    const std::string failure = saveNotesFile(GetFilename());
    // A text table is not read back: only a notes file keeps the notes.
    if (failure.empty())
        changedSinceSaved = false;
    return failure;
}

void Notes::Backup()
{
    std::string failure;
    saveNotesFile(backupName, &failure);
    if (failure.empty()) {
        backupFailing = false;
        return;
    }
    // The notes stay in the store; the user learns once that they are not
    // backed up, where a program started from a desktop shows its errors,
    // rather than at every note.
    if (backupFailing)
        return;
    backupFailing = true;
    reportError(failure);
    InterfaceInterp::showInErrorWindow(failure);
}
