#ifndef KYRX_OBJECTS_COMPOSITES_BOUNDARY_H
#define KYRX_OBJECTS_COMPOSITES_BOUNDARY_H

#include "engine/model/CompositeObject.h"

#include <memory>
#include <vector>

class EventType;
class PoseDeletedWatch;

/// A composite object that watches its operands cross a plane through its
/// own position, turned by its own heading and pitch: an operand that moves
/// to the other side fires "boundaryCrossedIn" or "boundaryCrossedOut" on
/// the high-level event mediator, with the boundary's pose and the
/// operand's. Another object's surface may also bound the inside: only
/// points above it (or only points not above it) can be inside. Drawn as
/// a wall along its local x axis.
class Boundary : public CompositeObject {
public:
    /// The words of its own table (CommandTables lists them).
    static const CommandTable<Boundary>& boundaryWords();

    enum BoundaryKeyword { Scale = 8,
                           HeightRatio,
                           Yaw,
                           Pitch,
                           Roll };

    explicit Boundary(void* creator);
    ~Boundary() override;
    /// Writes its keyword file.
    bool writesOwnFormat() const override { return true; }

    static Object* instantiate();
    /// Registers the type "Boundary" (extension "boundary") and its two
    /// events, once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;
    static const char* const BoundaryNames[];
    static EventType* boundaryCrossedInInputType();
    static EventType* boundaryCrossedOutInputType();

    int manage(PosableStateBase* pose) override;
    void PoseChanged(PosableStateBase* pose, long mask) override;
    int readFrom(std::FILE* file) override;
    int processField(int keyword, char** fields) override;
    int writeTo(std::FILE* file) override;
    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    int list(Tcl_Interp* interp) override;
    void DrawLowRes(float detail, const DrawContext& context) override;
    int DrawHighRes(int pass, const DrawContext& context) override;

    /// Evaluates operand index (all for a negative index), firing an event
    /// for each that changed sides.
    void evaluatePose(int index);
    /// The side of a pose: -1 inside, 1 outside.
    int evaluatePose(PosableStateBase* pose);

    /// The surface that bounds the inside, or null; inside when not above
    /// reverses it.
    void setSurface(Object* object, bool insideWhenNotAbove);
    Object* getSurface() const { return surface; }
    float getHeightRatio() const { return heightRatio; }
    int getSidesCapacity() const { return static_cast<int>(sides.size()); }
    int getStoredSide(int index) const { return index >= 0 && index < getSidesCapacity() ? sides[index] : 0; }

private:
    unsigned char suspended;
    std::vector<int> sides;
    float heightRatio;
    float sinHeading;
    float cosHeading;
    float sinPitch;
    float cosPitch;
    Object* surface;
    unsigned char insideWhenNotAbove;
    /// Clears the surface when its pose is deleted.
    std::unique_ptr<PoseDeletedWatch> surfaceWatch;
};

#endif
