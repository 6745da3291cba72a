#ifndef KYRX_ENGINE_PICKABLE_H
#define KYRX_ENGINE_PICKABLE_H

#include <map>
#include <utility>
#include <vector>

class InputInfo;
class Window3D;

/// Anything that can be picked with the mouse: it owns a pick identity and
/// is registered, per kind of mouse action (the bits of its mask), for
/// picking. The destructor withdraws it, so no registration outlives it.
class Pickable {
public:
    explicit Pickable(unsigned short mask);
    virtual ~Pickable();
    Pickable(const Pickable&) = delete;
    Pickable& operator=(const Pickable&) = delete;

    /// Handles a pick; non-zero when consumed.
    virtual int pickAction(unsigned short action, InputInfo* info, unsigned int* names,
                           int recordCount) = 0;
    /// Draws the pickable geometry for selection.
    virtual void renderPickableObject(Window3D* window) = 0;
    /// True when drawn in scene coordinates under the window's view.
    virtual bool pickAsObject();

    /// Registers again for the bits of the mask.
    void respondTo(unsigned short mask);
    /// Withdraws the bits of the mask from every registration.
    void ignore(unsigned short mask);
    int getPickID() const { return pickID; }
    /// The union of the bits this pickable is registered for.
    unsigned short getPickMask() const;

    /// The registered pickable with that identity, or null.
    static Pickable* find(unsigned id);
    /// Registrations in order: (mask, identity).
    static const std::vector<std::pair<unsigned short, unsigned>>& registrations();

    static int nextPickID;

private:
    int pickID;
};

#endif
