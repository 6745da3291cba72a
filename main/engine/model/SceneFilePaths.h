#ifndef KYRX_ENGINE_SCENEFILEPATHS_H
#define KYRX_ENGINE_SCENEFILEPATHS_H

#include "kyrx/Budget.h"
#include "kyrx/XmlDoc.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>

/// The file names of scene files and of the files they name, and the scene
/// files being read. Collections read scene files and the scene writes
/// them; both take their names from here (SceneFile answers under the same
/// names).
class SceneFilePaths {
public:
    /// A file name of a scene file taken from the scene's directory; a
    /// name beginning with "/" is used unchanged.
    static boost::filesystem::path Resolve(const boost::filesystem::path& dir, const std::string& name);
    /// The file of an object's part (a chart's picture, a vessel's source
    /// file, ...) named in a scene: as Resolve. Scenes saved before named
    /// parts relative to the working folder: a relative name that names no
    /// file below dir but one in the working folder answers that one, by
    /// its full name; one that names a file in neither answers the name
    /// below dir, under which the reader reports it.
    static boost::filesystem::path ResolvePart(const boost::filesystem::path& dir, const std::string& name);
    /// The file name a saved scene writes for a file that an object, a
    /// texture or an object's part was read from (relative names are of
    /// the working folder). With a dir: an absolute name as it is, a
    /// relative one below dir. Without one: a file in the folder of the
    /// scene file being written (Writing), or below it, relative to that
    /// folder, which is where the scene's reader looks for it; any other
    /// file by its full name, so that the scene reads the same files
    /// wherever it is read from. An empty name, which names no file, stays
    /// empty.
    static boost::filesystem::path SavedName(const boost::filesystem::path& dir, const boost::filesystem::path& name);

    /// Marks the scene file being written for as long as it lives: the
    /// names SavedName writes without a dir are relative to its folder.
    class Writing {
    public:
        explicit Writing(const boost::filesystem::path& file);
        ~Writing();
        Writing(const Writing&) = delete;
        Writing& operator=(const Writing&) = delete;

    private:
        boost::filesystem::path previous;
    };

    /// Where an element of a scene file stands, to follow a message about
    /// it: " (line <n> of <file>)", " (in <file>)" when its line is not
    /// known, and nothing for an element of no file.
    static std::string ElementPlace(const kyrx::xml::Doc::NodeCursor& element);

    /// Scene files read from scene files nest at most this deep.
    static const int maximumNesting = 32;

    /// What one load of a scene file makes through the scene files it
    /// includes draws from the load's budget (kyrx::Budget): each Object
    /// and Collection element of an included file (an object, a collection,
    /// or a file it includes in turn) draws what a piece of a drawing does,
    /// kyrx::Budget::kVerticesPerPiece. A file that includes another twice,
    /// which includes another twice, and so on, doubles the load at every
    /// level; past the budget the load reads nothing more, with a message
    /// (what it made stays). Counts an Object or Collection element about
    /// to be read, when it is read from an included file; false once the
    /// load under way has passed its limit (the element and the rest are
    /// not read).
    static bool admitElement();
    /// The load under way has passed its limit or its budget
    /// (kyrx::Budget): nothing more of it is read.
    static bool cutShort();
    /// Why the last load stopped at its limit or its budget; empty when it
    /// did not.
    static std::string lastCutShort();
    /// Marks a scene file as being read for as long as it lives. A file
    /// already being read, or one nested deeper than maximumNesting, is
    /// refused with a message, so that scenes that include themselves or
    /// each other are read once; so is a name of something other than a
    /// regular file (a named pipe, a device), which would never end. The
    /// outermost one begins a load, and the load's budget unless a load is
    /// under way already.
    class Reading {
    public:
        explicit Reading(const boost::filesystem::path& file);
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;
        bool refused() const { return !entered; }

    private:
        kyrx::Budget::Load budget;
        bool entered = false;
    };
    /// Whether a scene file is being read (what it names may come later in
    /// it).
    static bool reading();
};

#endif
