#ifndef KYRX_ENGINE_COMPOSITEOBJECT_H
#define KYRX_ENGINE_COMPOSITEOBJECT_H

#include "engine/model/Object.h"
#include "engine/pose/DeletionWatch.h"
#include "engine/pose/PosableStateRelationship.h"

/// A scene object whose own pose is derived from other poses, its operands.
/// It is a pose relationship with the operands as owners and its own pose
/// as target: the relationship manager brings every change of an operand
/// to PoseChanged, which the concrete type provides (one PoseChanged serves
/// both the operands and the object's own pose). This part keeps the
/// operand list, answers the relationship queries, reads and writes the
/// operands in the keyword file and offers the Tcl words that edit them.
///
/// When the last operand's pose is destroyed, an object held by a
/// collection is marked as garbage, for the collection's sweep to remove,
/// instead of being deleted under the collection.
class CompositeObject : public PosableStateRelationship, public Object {
public:
    /// The words of its own table (CommandTables lists them).
    static const CommandTable<CompositeObject>& compositeWords();

    /// The keyword index of "N_RECORDS", the first after the common seven.
    static const int NRecords = 7;
    /// The most operands a keyword file may announce.
    static constexpr int maxRecords = 100000;

    CompositeObject(void* creator, int pickMask, unsigned char makePose);
    /// Detaches every operand and leaves the relationship manager.
    ~CompositeObject() override;

    using Object::replace;

    // The relationship.
    int manage(PosableStateBase* pose) override;
    void relinquish(PosableStateBase* pose) override;
    void replace(PosableStateBase* old, PosableStateBase* replacement) override;
    int numManaging() override;
    long getType(long flags, PosableStateBase* pose) override;
    PosableStateBase* getPoseOfOwner(int index) override;
    PosableStateBase* getPoseOfTarget(int index) override;

    // The object.
    int readFrom(std::FILE* file) override;
    int processField(int keyword, char** fields) override;
    int writeTo(std::FILE* file) override;
    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    int list(Tcl_Interp* interp) override;
    void DrawLowRes(float detail, const DrawContext& context) override;
    int DrawHighRes(int pass, const DrawContext& context) override;
    void ShowInfo(unsigned* names, int count) override;

    int getOperandCount() const { return count; }
    int getOperandCapacity() const { return capacity; }
    PosableStateBase* getOperand(int i) const { return i >= 0 && i < count ? operands[i] : nullptr; }
    /// The first list position of the pose, or -1.
    int indexOf(PosableStateBase* pose) const;
    /// The full addresses of the operands, blank-separated ("{}" for one
    /// without an address).
    std::string listManaged() const;

protected:
    /// The cube from -0.5 to 0.5 on every axis in lines, in the colour,
    /// without lighting, with the line width when it is above 0; the state
    /// is as it was afterwards.
    static void drawWireCube(const DrawContext& context, float r, float g, float b, float lineWidth);
    /// The pose named by a Tcl word: under "Posable", or from the root for
    /// a name beginning with "."; null with the error in the interpreter.
    static PosableStateBase* posableNamed(const char* name, Tcl_Interp* interp);

    PosableStateBase** operands;
    int count;
    int capacity;
    int managing;
    long followType;
    long twoWayType;
    /// Set on by code that calls out (events, Tcl handlers) and must know
    /// whether the object was deleted meanwhile.
    DeletionWatch* watching = nullptr;

private:
    void makeRoom();
};

#endif
