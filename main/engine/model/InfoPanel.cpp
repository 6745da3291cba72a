#include "engine/model/InfoPanel.h"

#include "engine/model/Object.h"
#include "engine/model/ObjectCollection.h"
#include "engine/model/ObjectScene.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<const Object*>& explained()
{
    static std::vector<const Object*> shown;
    return shown;
}

} // namespace

void InfoPanel::explain(Object& object, unsigned* names, int count)
{
    std::vector<const Object*>& shown = explained();
    if (std::find(shown.begin(), shown.end(), &object) == shown.end()) shown.push_back(&object);
    object.ShowInfo(names, count);
}

void InfoPanel::infoCleared() { explained().clear(); }

void InfoPanel::objectGoing(const Object& object)
{
    for (const Object* shown : explained())
        for (const Object* o = shown; o; o = o->getParent())
            if (o == &object) {
                // The scene's clearing empties the note too.
                explained().clear();
                ObjectScene::installed().resetInfo();
                return;
            }
}

void InfoPanel::objectDestroyed(const Object& object)
{
    std::vector<const Object*>& shown = explained();
    shown.erase(std::remove(shown.begin(), shown.end(), &object), shown.end());
}
