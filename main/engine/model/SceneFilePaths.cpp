#include "engine/model/SceneFilePaths.h"

#include "utilities/Report.h"
#include "kyrx/RegularFile.h"

#include <boost/filesystem/operations.hpp>

#include <vector>

namespace {

// The scene files being read, outermost first.
std::vector<boost::filesystem::path>& filesBeingRead()
{
    static std::vector<boost::filesystem::path> files;
    return files;
}

// The file's one name whatever the spelling ("./", "..", links).
boost::filesystem::path identity(const boost::filesystem::path& file)
{
    boost::system::error_code error;
    boost::filesystem::path name = boost::filesystem::canonical(file, error);
    return error ? boost::filesystem::absolute(file).lexically_normal() : name;
}

// What the load under way has made through its included files, and how it
// ended.
struct Load {
    boost::filesystem::path file;
    bool cut = false;
    std::string cutShort;
};

Load& load()
{
    static Load current;
    return current;
}

// Counts one element of an included file; false, with the message the
// first time, once the load has passed its budget.
bool admit()
{
    Load& l = load();
    if (l.cut) return false;
    try {
        kyrx::Budget::Draw(kyrx::Budget::kVerticesPerPiece, "an object of the scene files that " + l.file.string() + " includes");
        return true;
    } catch (const kyrx::BudgetRefusal& refusal) {
        l.cut = true;
        l.cutShort = std::string(refusal.what()) + "; the rest is not read";
        reportError(l.cutShort);
        return false;
    }
}

// The folder of the scene file being written; empty while none is.
boost::filesystem::path& folderBeingWritten()
{
    static boost::filesystem::path folder;
    return folder;
}

} // namespace

std::string SceneFilePaths::ElementPlace(const kyrx::xml::Doc::NodeCursor& element)
{
    const kyrx::xml::Doc::Place place = kyrx::xml::Doc::PlaceOf(element);
    if (place.source.empty()) return std::string();
    if (place.line == 0) return " (in " + place.source + ")";
    return " (line " + std::to_string(place.line) + " of " + place.source + ")";
}

SceneFilePaths::Reading::Reading(const boost::filesystem::path& file) : budget(file.string())
{
    std::vector<boost::filesystem::path>& files = filesBeingRead();
    // The outermost file begins a load.
    if (files.empty()) {
        load() = Load();
        load().file = file;
    }
    // A named pipe or a device (a link to /dev/zero) would be read without
    // end; a file that is not there is left to the reader's message.
    const std::string refusal = kyrx::RegularFile::Refusal(file);
    if (!refusal.empty()) {
        reportError("Scene file " + file.string() + ": " + refusal);
        return;
    }
    const boost::filesystem::path name = identity(file);
    for (const boost::filesystem::path& open : files) {
        if (open == name) {
            reportError("Scene file " + file.string() + " is already being read; not read again");
            return;
        }
    }
    if (static_cast<int>(files.size()) >= maximumNesting) {
        reportError("Scene file " + file.string() + " not read: scene files nest at most " +
                    std::to_string(maximumNesting) + " deep");
        return;
    }
    files.push_back(name);
    entered = true;
}

SceneFilePaths::Reading::~Reading()
{
    if (entered) filesBeingRead().pop_back();
}

bool SceneFilePaths::admitElement()
{
    // The outermost file's own elements are bounded by its size; elements
    // read outside a load of a scene file (an object's own XML) by theirs.
    const std::size_t depth = filesBeingRead().size();
    if (depth < 2) return depth == 0 || !load().cut;
    return admit();
}

bool SceneFilePaths::reading() { return !filesBeingRead().empty(); }

bool SceneFilePaths::cutShort()
{
    return !filesBeingRead().empty() && (load().cut || !kyrx::Budget::Refused().empty());
}

std::string SceneFilePaths::lastCutShort()
{
    if (!load().cutShort.empty()) return load().cutShort;
    // While the load is under way (a scene file named by a file being
    // loaded), its budget says; once it has ended, its last word.
    const std::string refused = kyrx::Budget::Refused();
    return refused.empty() ? kyrx::Budget::LastRefusal() : refused;
}

boost::filesystem::path SceneFilePaths::Resolve(const boost::filesystem::path& dir, const std::string& name)
{
    if (!name.empty() && name[0] == '/') return boost::filesystem::path(name);
    return dir / name;
}

boost::filesystem::path SceneFilePaths::ResolvePart(const boost::filesystem::path& dir, const std::string& name)
{
    const boost::filesystem::path below = Resolve(dir, name);
    if (name.empty() || name[0] == '/' || dir.empty()) return below;
    boost::system::error_code error;
    if (boost::filesystem::exists(below, error)) return below;
    const boost::filesystem::path working = boost::filesystem::absolute(name);
    if (boost::filesystem::exists(working, error)) return working;
    return below;
}

boost::filesystem::path SceneFilePaths::SavedName(const boost::filesystem::path& dir,
                                                  const boost::filesystem::path& name)
{
    if (name.empty()) return name;
    if (!dir.empty()) return name.is_absolute() ? name : dir / name;
    const boost::filesystem::path full = boost::filesystem::absolute(name).lexically_normal();
    const boost::filesystem::path& folder = folderBeingWritten();
    if (folder.empty()) return full;
    const boost::filesystem::path inside = full.lexically_relative(folder);
    if (inside.empty() || inside == "." || *inside.begin() == "..") return full;
    return inside;
}

SceneFilePaths::Writing::Writing(const boost::filesystem::path& file) : previous(folderBeingWritten())
{
    folderBeingWritten() = boost::filesystem::absolute(file).lexically_normal().parent_path();
}

SceneFilePaths::Writing::~Writing()
{
    folderBeingWritten() = previous;
}
