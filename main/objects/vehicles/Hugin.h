#ifndef KYRX_OBJECTS_VEHICLES_HUGIN_H
#define KYRX_OBJECTS_VEHICLES_HUGIN_H

#include "engine/model/Object.h"
#include "objects/vessels/Tail.h"

/// The marker of an autonomous underwater vehicle: an elongated orange body
/// with a wake that grows as it moves. It asks the main window for a
/// sub-window of its own that shows it; a double click couples the clicked
/// window's view to it, and a second one releases the view. Its position
/// comes from a marker file (a line of any text, then "x y z") or from any
/// pose change.
class Hugin : public Object {
public:
    Hugin();
    ~Hugin() override;
    /// Registers "Hugin" (no extension), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    void PoseChanged(PosableStateBase* pose, long mask) override;
    int readFrom(std::FILE* file) override;
    /// Read only: there is no writer for its marker files.
    bool writesOwnFormat() const override { return false; }
    void DrawLowRes(float detail, const DrawContext& context) override;
    int DrawHighRes(int pass, const DrawContext& context) override;
    int pickAction(unsigned short action, InputInfo* info, unsigned* names, int count) override;

    Tail& getTail() { return tail; }
    /// Couples the window's view to the marker, or releases it when it is
    /// coupled; true when it is coupled afterwards.
    bool toggleViewLock(Window3D* window);

private:
    Tail tail;
};

#endif
