#ifndef KYRX_SCENE_PICK_H
#define KYRX_SCENE_PICK_H

#include "kyrx/scene/EventState.h"

#include "kyrx/glo/Selection.h"

#include <map>

namespace kyrx {
namespace ui {

/// The result of a pick: the hits of a selection pass keyed by their
/// nearest depth (the first entry is the nearest hit), and the button that
/// asked for the pick.
class Pick : public EventState {
public:
    typedef std::multimap<float, glo::Selection> Selections;

    Pick() : button(0) {}
    Pick(int button, Selections const& selections) : button(button), selections(selections) {}
    Pick(Pick const&) = default;
    Pick& operator=(Pick const&) = default;
    ~Pick() override;

    int button;
    Selections selections;
};

} // namespace ui
} // namespace kyrx

#endif
