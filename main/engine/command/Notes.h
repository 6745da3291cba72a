#ifndef KYRX_ENGINE_NOTES_H
#define KYRX_ENGINE_NOTES_H

#include "engine/model/Pickable.h"
#include "engine/pose/OrientationInfo.h"
#include "engine/window/WindowNotes.h"
#include "utilities/Persistence.h"

#include <string>

struct CommandWords;
class DrawContext;
class Window3D;
struct Tcl_Interp;

/// The notes of the process: bookmarks of the main window's view in space
/// and time. A note holds where the view stood (position, orientation,
/// scale), the scene time and the clock's time scale when it was taken,
/// with a label, three free codes and a description. Notes are kept in
/// notes files (XML, ".kynotes"), exported as text tables (".txt", ".csv")
/// and backed up in "notes_backup.kynotes" at every change of the current
/// note. The view flies back to a note in 0.75 s of clock time.
///
/// One store serves every window: each draws the notes and picks them, and
/// the time strip marks their times. The notes panel of the interface
/// (Tcl namespace Notes) mirrors the store and drives it through the
/// command `kynotes`.
class Notes : public Persistence, public Pickable, public WindowNotes {
public:
    /// One note; the store owns the notes of its list.
    struct NoteType {
        double time = 0;
        double timeScale = 1;
        std::string description;
        double position[3] = {0, 0, 0};
        /// Type 3: components 0 pitch, 1 heading, 2 roll, in degrees.
        OrientationInfo orientation;
        double scale = 1;
        int id = 0;
        std::string label;
        std::string codes[3];
        NoteType* next = nullptr;
    };

    /// A store bound to the window whose view it captures and moves; makes
    /// the command `kynotes` in the shared interpreter.
    explicit Notes(Window3D* window);
    ~Notes() override;

    // Files.
    /// Appends the notes of a notes file, each listed, made current and
    /// published; a file that cannot be read or parsed is reported.
    std::string Load(const std::string& path) override { return Open(path); }
    /// Load, answering why the file could not be read or parsed; empty when
    /// it was read.
    std::string Open(const std::string& path);
    /// With notes in the store, or with none after deletions a file still
    /// holds: a text export for a name ending in ".txt" or ".csv";
    /// otherwise the notes file under the name (the store's own file name
    /// when empty; with neither, the interface is asked for one).
    /// Answers why nothing could be written (reported as well); empty when
    /// the file was written or there was nothing to write.
    std::string Save(const std::string& name);
    /// Writes every note to "notes_backup.kynotes"; the store's file name
    /// stays. A backup that cannot be written is reported and shown in the
    /// interface's error window once, not again until one was written.
    void Backup();

    // Notes and the view.
    /// A new note of the present view and clock, with no id, label or place
    /// in the list.
    void CreateNote(NoteType*& note);
    /// Takes the present clock and view into the note.
    void Snapshot(NoteType* note);
    /// Shows the current note in the panel's detail fields and writes the
    /// backup.
    void PublishCurrent();
    void ResetCursor() override { cursor = first; }
    /// The time of the cursor's note, moving the cursor on; 0 at the end.
    double GetNextTime() override;

    // Editing (the kynotes words).
    int Add();
    void Delete();
    void Adjust();
    void ChangeCurrent(const std::string& id);
    void ChangeCurrent(int id);
    void ChangeLabel(const std::string& text);
    void ChangeDescription(const std::string& text);
    void ChangeCode(int n, const std::string& text);
    /// Makes the note current and starts a flight to it.
    void Activate(const std::string& id);
    /// One step of the flight; the window's idle work runs it.
    void move() override;
    bool isMoving() const override { return moving != 0; }

    // Drawing and picking.
    void Draw(Window3D* window) override;
    void renderPickableObject(const DrawContext& context) override;
    int pickAction(unsigned short type, InputInfo* info, unsigned int* names, int count) override;

    // Queries.
    const NoteType* getFirst() const { return first; }
    const NoteType* getCurrent() const { return current; }
    /// Whether notes were added, changed or deleted since the store last
    /// wrote a notes file (a store left empty that no file has held has
    /// nothing to save).
    bool hasUnsavedChanges() const { return changedSinceSaved; }
    Window3D* getWindow() const override { return window; }

    /// The `kynotes` command; argv[0] is the command name.
    int kynotesCommand(Tcl_Interp* interp, int argc, const char** argv);

    static const char* const backupName;

private:
    static int notesCmd(void* data, Tcl_Interp* interp, int objc, struct Tcl_Obj* const objv[]);
    /// Writes every note as a notes file to the open write file.
    bool writeNotes(std::FILE* out) const;
    /// The failure, or empty when the table was written.
    std::string writeExport(const std::string& name) const;
    /// Saves the notes file under the path (the store's name when empty);
    /// the failure, or empty when it was written. The failure is reported,
    /// or, given `untold`, put there as it would be reported instead.
    std::string saveNotesFile(const boost::filesystem::path& path, std::string* untold = nullptr);
    void append(NoteType* note);
    NoteType* find(int id) const;
    void listInsert(const NoteType& note);
    void listDelete(int id);
    void listSelect(int id);
    /// The scene clock's system time.
    double systemTime() const;

    Window3D* window;
    NoteType* first;
    /// The last note of the list, where the next one goes.
    NoteType* last = nullptr;
    NoteType* current;
    NoteType* flightStart;
    NoteType* cursor;
    int moving;
    double flightStartTime;
    int noteCount;
    int picking;
    /// The last backup could not be written, and that was told.
    bool backupFailing = false;
    /// Notes were added, changed or deleted since the last notes file was
    /// written (the backup aside).
    bool changedSinceSaved = false;
};

#endif
