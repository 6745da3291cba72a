#ifndef KYRX_ENGINE_PATHANIMATOR_H
#define KYRX_ENGINE_PATHANIMATOR_H

#include "engine/animation/Animator.h"

class Object;
class PosableStateWrapper;
class TranslatableWrapper;

/// Moves its resultant along a path of indexed data: operand 0 is normally
/// a pose wrapper whose index advances every idle event, by `speed` or from
/// the scene clock through a time attribute of the data, and the resultant
/// takes the wrapper's pose plus the offset pose of operand 1. Unless
/// attributes of the data give them, heading and pitch follow the motion.
/// With an ordinary pose as operand 0 the resultant follows that pose.
class PathAnimator : public Animator {
public:
    PathAnimator(PosableStateBase* resultant, PosableStateBase* source);
    PathAnimator(std::string name, PosableStateBase* resultant, PosableStateBase* source);
    /// Deletes the wrapper a scene file made for it.
    ~PathAnimator() override;

    static Animator* instantiate();
    AnimatorRegistrationEntry* getRegistrationEntry() override;
    static AnimatorRegistrationEntry* registrationEntry();

    float getSpeed() const { return speed; }
    void setSpeed(float value) { speed = value; }
    float getIdleSpeed() const { return idleSpeed; }
    void setIdleSpeed(float value) { idleSpeed = value; }
    float getNegativeSpeedFactor() const { return negativeSpeedFactor; }
    void setNegativeSpeedFactor(float value) { negativeSpeedFactor = value; }
    double getTimeOffset() const { return timeOffset; }
    double getTimeScale() const { return timeScale; }
    void setTimeScale(double value) { timeScale = value; }
    const std::string& getTimeAttribute() const { return timeAttribute; }

    bool setTimeAttribute(PosableStateWrapper* wrapper, std::string name);
    bool setAttribute(PosableStateWrapper* wrapper, std::string name, std::string& field, int& index);
    bool setHeadingAttribute(PosableStateWrapper* wrapper, std::string name);
    bool setPitchAttribute(PosableStateWrapper* wrapper, std::string name);
    bool setRollAttribute(PosableStateWrapper* wrapper, std::string name);
    bool setScaleAttribute(PosableStateWrapper* wrapper, std::string name);
    /// "now" takes the scene time (after bringing the clock up to date).
    bool setTimeOffset(std::string text);
    /// Keeps the path point above the object's ground by the offset; null
    /// stops that.
    void setStayAbove(Object* object, PosableStateBase* objectPose, float offset);
    void setInvertScale(bool flag) { invertScale = flag; }
    void setScaleAsExponent(bool flag) { scaleAsExponent = flag; }
    static int reportAttributeError(Tcl_Interp* interp, PosableStateWrapper* wrapper, std::string name);

    int HandleInput(unsigned code, InputInfo* info) override;
    int animate() override;
    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    /// The words of the path animator beyond those of every animator.
    static const CommandTable<PathAnimator>& pathWords();
    int list(Tcl_Interp* interp) override;
    Animator* LoadXML(XmlNode node, const boost::filesystem::path& directory, kyrx::netcdf::File file) override;

protected:
    void addXmlAttributes(XmlAttributes& attributes) override;
    PosableStateBase* xmlOperand(int i) const override;
    void removeOperand(PosableStateBase* pose) override;

private:
    void init(PosableStateBase* source);
    /// Operand 0 when it is a pose wrapper.
    PosableStateWrapper* wrapper() const;
    /// The attribute's value at the wrapper's index; false while the name
    /// is unknown to the wrapper.
    bool attributeValue(PosableStateWrapper* w, const std::string& name, int& index, float& value);
    int speedWord(Tcl_Interp* interp, int argc, const char** argv);
    int advanceLine(Tcl_Interp* interp, int argc, const char** argv);
    int attributeWord(Tcl_Interp* interp, int argc, const char** argv);
    /// wrapper: the wrapper named by the word after it becomes operand 0.
    int wrapperWord(const CommandWords& words);

    float speed;
    float idleSpeed;
    float negativeSpeedFactor;
    double lastHeading;
    bool keyboard;
    bool joystickSpeed;
    bool joystickHeading;
    Object* stayAboveObject;
    PosableStateBase* stayAbovePose;
    float stayAboveOffset;
    double timeOffset;
    double timeScale;
    std::string timeAttribute, headingAttribute, pitchAttribute, rollAttribute, scaleAttribute;
    int headingAttributeIndex, pitchAttributeIndex, rollAttributeIndex, scaleAttributeIndex;
    bool invertScale;
    bool scaleAsExponent;
    bool resetTimeBounds;
    TranslatableWrapper* ownWrapper;
    // The pose of the data that the own wrapper stands for in slot 0.
    PosableStateBase* wrappedPose = nullptr;
};

#endif
