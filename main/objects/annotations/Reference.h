#ifndef KYRX_OBJECTS_ANNOTATIONS_REFERENCE_H
#define KYRX_OBJECTS_ANNOTATIONS_REFERENCE_H

#include "engine/model/Object.h"

#include <string>

/// Shows another object of the scene, found by label, a second time under
/// its own pose, so that one loaded model can appear at several places,
/// orientations and scales. It holds no geometry and never owns, loads or
/// deletes its target. The target is held by its identity and looked up
/// in the scene at every draw: a target that left the scene or was
/// destroyed is no longer drawn. An object cannot show itself or a
/// collection that holds the reference, nor reach itself through other
/// references.
class Reference : public Object {
public:
    Reference();
    ~Reference() override;
    /// No file of its own: its target comes from its scene element or Tcl; a
    /// save of the object is refused rather than writing a file that brings no
    /// target back.
    bool writesOwnFormat() const override { return false; }

    /// Registers the type "Reference" (no extension), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    /// "reference object_label".
    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    int list(Tcl_Interp* interp) override;
    /// The common attributes, then "reference": the target's label.
    Object* LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file) override;
    void SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir) override;
    /// Draws the target's fast pass in the reference's own frame.
    void DrawLowRes(float detail, const DrawContext& context) override;

    /// The target becomes the scene's first object with the label, or none
    /// when no object has it. False (with a message, the target cleared)
    /// for an object that would show itself.
    bool setTarget(const std::string& label);
    /// The target while it is still in the scene, else null.
    Object* getTarget() const;

private:
    /// The target's unique id; -2 for none.
    int targetId;
    /// Set while the target draws, so that a loop of references ends.
    bool drawing;
};

#endif
