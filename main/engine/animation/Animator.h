#ifndef KYRX_ENGINE_ANIMATOR_H
#define KYRX_ENGINE_ANIMATOR_H

#include "kyrx/XmlBase.h"
#include "engine/event/Interactor.h"
#include "kyrx/netcdf/File.h"
#include "utilities/Persistence.h"

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

struct AnimatorRegistrationEntry;
struct CommandWords;
class PosableStateBase;
struct Tcl_Interp;

/// An interactor that drives one pose, its resultant, from a short list of
/// other poses, its operands: at every idle event offered to "internal" it
/// takes one step (animate) and writes the components of its effect mask
/// into the resultant. Animator classes register under a class name, and
/// are made by name from Tcl (`ky animator create`) and from scene files.
///
/// While it is active and has a resultant the animator holds the resultant
/// in continuous change, one level at most; the level is given back when
/// the animator is deactivated, loses or changes its resultant, sees the
/// "break" event or is destroyed.
class Animator : public Interactor, public Persistence {
public:
    typedef kyrx::xml::Base<rapidxml::xml_node<char>> XmlNode;

    Animator(PosableStateBase* resultant, int maxOperands);
    /// A non-empty name files the animator under "Animator".
    Animator(PosableStateBase* resultant, std::string name, int maxOperands);
    ~Animator() override;

    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    int list(Tcl_Interp* interp) override;
    /// The words every animator answers.
    static const CommandTable<Animator>& animatorWords();
    /// Looks a pose up under "Posable" for a Tcl word, with the lookup's
    /// message on failure.
    static int lookupPose(Tcl_Interp* interp, const char* word, PosableStateBase*& pose);
    int HandleInput(unsigned code, InputInfo* info) override;
    bool IsCancelAction(int code, InputInfo* info) override;

    virtual void replaceResultant(PosableStateBase* pose);
    /// The slot that now holds the pose, or -1 when the list is full.
    virtual int addOperand(PosableStateBase* pose);
    /// Removes every slot in use that holds the pose (the last slot in use
    /// moves into the gap).
    virtual void removeOperand(PosableStateBase* pose);
    virtual void replaceOperand(PosableStateBase* old, PosableStateBase* pose);
    /// A negative index counts as 0; an index past the list does nothing.
    virtual void replaceOperand(PosableStateBase* pose, int index);
    virtual void setCancelable(bool flag);
    virtual void activate(bool flag);
    virtual PosableStateBase* getResultant();
    /// A negative index counts as 0; null past the list.
    virtual PosableStateBase* getOprerand(int index);
    /// One step; its answer is the answer to the idle event.
    virtual int animate() = 0;
    /// Reads the common attributes of an Animator element of a scene file,
    /// then activates the animator and pushes it on "internal".
    virtual Animator* LoadXML(XmlNode node, const boost::filesystem::path& directory, kyrx::netcdf::File file);
    virtual AnimatorRegistrationEntry* getRegistrationEntry() = 0;

    /// Parses an effect descriptor (letters of xyzhprs, blanks skipped);
    /// false at the first other character, keeping what was gathered.
    bool setChangeMask(const std::string& descriptor);
    void setChangeMask(long mask) { changeMask = mask; }
    long getChangeMask() const { return changeMask; }
    bool isActive() const { return active; }
    int getNumOperands() const { return numOperands; }
    int getOperandCapacity() const { return operandCapacity; }
    int getMaxOperands() const { return maxOperands; }
    /// The descriptor letters of a mask, in the order xyzhprs.
    static std::string effectLetters(long mask);
    /// The attributes the animator was read from, in document order (empty
    /// for one made from Tcl); a scene save writes them back.
    const std::vector<std::pair<std::string, std::string>>& getXmlAttributes() const { return xmlAttributes; }
    /// The Animator element that reads this animator back: its class, name,
    /// the poses it holds now, effect and activation, and the attributes of
    /// its class (those it was read from, or, for one made from Tcl, the
    /// class's own).
    std::string xmlElement();

    // ---- the registry of animator classes ----
    static AnimatorRegistrationEntry* registerAnimator(const char* className, Animator* (*instantiate)());
    static AnimatorRegistrationEntry* getRegistryEntry(const char* className);
    static Animator* createFromClassname(std::string className);
    static AnimatorRegistrationEntry** getRegistry();
    static int getRegistrySize();

protected:
    typedef std::vector<std::pair<std::string, std::string>> XmlAttributes;
    /// Adds a class's own attributes to the element of an animator made
    /// from Tcl.
    virtual void addXmlAttributes(XmlAttributes& attributes);
    /// The pose a scene file names for slot i (the slot's pose unless the
    /// class put a pose of its own in its place).
    virtual PosableStateBase* xmlOperand(int i) const;
    void init(PosableStateBase* resultant, int maxOperands);
    /// Takes or gives back the animator's one level of continuous change on
    /// the resultant.
    void holdResultant(bool hold);
    /// Up and Down pressed (keysyms 0xff52, 0xff54) multiply or divide the
    /// speed by 1.25; true when the key was one of them.
    static bool speedKey(unsigned code, InputInfo* info, float& speed);
    /// The pose of slot i, or null for an empty slot or one past the list.
    PosableStateBase* operand(int i) const;

    PosableStateBase* resultant;
    std::vector<PosableStateBase*> operands;
    int numOperands;
    int operandCapacity;
    int maxOperands;
    bool cancelable;
    bool active;
    long changeMask;
    bool holding;
    std::vector<std::pair<std::string, std::string>> xmlAttributes;

private:
    static void installBuiltInClasses();
    static std::vector<AnimatorRegistrationEntry*>& registry();
};

#endif
