#ifndef KYRX_ENGINE_PICKABLE_H
#define KYRX_ENGINE_PICKABLE_H

class DrawContext;
class InputInfo;

/// Anything that can be clicked in a 3-D window: it owns a pick identity
/// and registers, per kind of mouse action, with the pick interactor. The
/// mask has one nibble per button (1 0x00f, 2 0x0f0, 3 0xf00) and in each
/// the bits click 1, press 2, double click 4. The destructor withdraws it,
/// so no registration outlives it.
class Pickable {
public:
    explicit Pickable(unsigned short mask);
    virtual ~Pickable();
    Pickable(const Pickable&) = delete;
    Pickable& operator=(const Pickable&) = delete;

    /// Handles a pick; non-zero when consumed. names holds the count of the
    /// pickable's own sub-names followed by them; recordCount the hits seen
    /// up to this offer.
    virtual int pickAction(unsigned short action, InputInfo* info, unsigned int* names,
                           int recordCount) = 0;
    /// Draws the pickable geometry for selection.
    virtual void renderPickableObject(const DrawContext& context) = 0;
    /// True when drawn in scene coordinates under the window's view, false
    /// when drawn in the current (screen) transformation.
    virtual bool pickAsObject();

    /// Registers again for the bits of the mask (earlier entries stay).
    void respondTo(unsigned short mask);
    /// Withdraws the bits of the mask from every registration.
    void ignore(unsigned short mask);
    int getPickID() const { return pickID; }
    /// The union of the bits this pickable is registered for.
    unsigned short getPickMask() const;

    /// The registered pickable with that identity, or null.
    static Pickable* find(unsigned id);

    /// The picker that keeps the registrations, as the pickables reach it;
    /// the input layer installs it. Without it nothing is registered: every
    /// mask is empty, find answers null and there is no click to forget.
    struct Picker {
        /// Registers the pickable for the bits of the mask; the picker is
        /// made on the first call.
        void (*enrol)(Pickable* pickable, unsigned short mask) = nullptr;
        /// Withdraws every registration of the pickable, if there is a
        /// picker.
        void (*withdraw)(Pickable* pickable) = nullptr;
        /// Withdraws the bits of the mask.
        void (*ignore)(Pickable* pickable, unsigned short mask) = nullptr;
        unsigned short (*maskOf)(unsigned id) = nullptr;
        Pickable* (*find)(unsigned id) = nullptr;
        /// Forgets the pending press and the last click of the double-click
        /// detector.
        void (*forgetClick)() = nullptr;
    };
    static void installPicker(const Picker& picker);
    /// Forgets the click under way, so that a press that picked something
    /// does not make a click or a double click.
    static void forgetClick();

    static int& nextPickID;

private:
    int pickID;
};

#endif
