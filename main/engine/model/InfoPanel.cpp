#include "engine/model/InfoPanel.h"

#include "engine/model/Object.h"
#include "engine/model/ObjectCollection.h"
#include "engine/model/ObjectScene.h"

#include <algorithm>
#include <vector>

namespace {

// One object the panel describes, with the pick names its lines were
// written for (a sounding group writes the line of the picked marker).
struct Shown {
    Object* object;
    std::vector<unsigned> names;
};

std::vector<Shown>& explained()
{
    static std::vector<Shown> shown;
    return shown;
}

// The interface's count of clearings when the note was last brought up to
// date; a clearing that did not come through the scene (the interface's
// own, when the object list selects) still empties the note.
long& clearsNoted()
{
    static long clears = 0;
    return clears;
}

std::vector<Shown>& shownNow()
{
    std::vector<Shown>& shown = explained();
    const long clears = ObjectScene::installed().infoClears();
    if (clears != clearsNoted()) {
        shown.clear();
        clearsNoted() = clears;
    }
    return shown;
}

bool isOrIsBelow(const Object* o, const Object& ancestor)
{
    for (; o; o = o->getParent())
        if (o == &ancestor) return true;
    return false;
}

} // namespace

void InfoPanel::explain(Object& object, unsigned* names, int count)
{
    std::vector<Shown>& shown = shownNow();
    const auto same = [&](const Shown& s) { return s.object == &object; };
    std::vector<unsigned> picked;
    if (names && count > 0) picked.assign(names, names + count);
    auto it = std::find_if(shown.begin(), shown.end(), same);
    if (it == shown.end())
        shown.push_back({&object, picked});
    else
        it->names = picked;
    object.ShowInfo(names, count);
}

void InfoPanel::infoCleared() { explained().clear(); }

void InfoPanel::objectGoing(const Object& object)
{
    std::vector<Shown>& shown = shownNow();
    const auto going = [&](const Shown& s) { return isOrIsBelow(s.object, object); };
    if (std::none_of(shown.begin(), shown.end(), going)) return;
    // The panel is written afresh with the lines of the objects that stay,
    // in the order they were first shown; the scene's clearing empties the
    // note, which the rewriting fills again.
    std::vector<Shown> staying;
    for (const Shown& s : shown)
        if (!going(s) && !s.object->IsGarbage()) staying.push_back(s);
    ObjectScene::installed().resetInfo();
    for (Shown& s : staying)
        explain(*s.object, s.names.empty() ? nullptr : s.names.data(), static_cast<int>(s.names.size()));
}

void InfoPanel::objectDestroyed(const Object& object)
{
    std::vector<Shown>& shown = explained();
    shown.erase(std::remove_if(shown.begin(), shown.end(), [&](const Shown& s) { return s.object == &object; }),
                shown.end());
}
