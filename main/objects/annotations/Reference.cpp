#include "objects/annotations/Reference.h"

#include "engine/model/ObjectCollection.h"
#include "engine/model/ObjectType.h"
#include "engine/pose/ObjectPoseState.h"
#include "engine/scene/Scene3D.h"
#include "utilities/CommandTable.h"
#include "utilities/Report.h"
#include "utilities/XmlElement.h"

namespace {

const int noTarget = -2;

struct ReferenceWords {
    static int reference(Reference& r, const CommandWords& w)
    {
        if (!r.setTarget(w[1])) return w.error("reference: " + std::string(w[1]) + " would show itself");
        return TCL_OK;
    }

    static const CommandTable<Reference>& table()
    {
        static const CommandTable<Reference> words{
            {"reference", 1, 1, "usage: reference object_label", reference},
        };
        return words;
    }
};

[[maybe_unused]] const bool tableListed = enrolWords("Reference", &ReferenceWords::table);

} // namespace

Reference::Reference() : Object(0, 513), targetId(noTarget), drawing(false)
{
    setPosable(new ObjectPoseState(this, "", OrientationInfo::YawPitchRoll));
}

Reference::~Reference() = default;

void Reference::registerType() { ObjectType<Reference>::registerAs("Reference", "", defaultContextMenu); }

ObjectRegistrationEntry* Reference::getRegistrationEntry() { return ObjectType<Reference>::entry(); }

int Reference::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    if (ReferenceWords::table().run(*this, argc, argv, 0, interp, code)) return code;
    return Object::perform(argc, argv, interp);
}

int Reference::list(Tcl_Interp* interp)
{
    Tcl_AppendResult(interp, ReferenceWords::table().list().c_str(), static_cast<char*>(nullptr));
    return Object::list(interp);
}

Object* Reference::LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file)
{
    Object::LoadXML(node, dir, file);
    if (node)
        if (auto a = node.GetFirstAttribute("reference")) setTarget(a.Value());
    return this;
}

void Reference::SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir)
{
    Object::SaveXMLattributes(element, dir);
    // A target on its way out is named no more.
    if (Object* target = getTarget())
        if (!target->isGoing()) element.set("reference", target->GetLabel());
}

bool Reference::setTarget(const std::string& label)
{
    targetId = noTarget;
    Object* found = Scene3D::mainScene ? Scene3D::mainScene->GetObjectPtr(label) : nullptr;
    if (!found) return true;
    for (Object* holder = this; holder; holder = holder->getParent())
        if (holder == found) {
            ReportLine(Severity::Error) << "Reference " << GetLabel() << " cannot show " << label
                                        << ": it would show itself";
            return false;
        }
    targetId = found->GetId();
    return true;
}

Object* Reference::getTarget() const
{
    if (targetId == noTarget || !Scene3D::mainScene) return nullptr;
    return Scene3D::mainScene->GetObjectPtr(targetId);
}

void Reference::DrawLowRes(float detail, const DrawContext& context)
{
    if (drawing) return;
    Object* target = getTarget();
    if (!target) return;
    // A collection holding this reference would reach it again.
    for (Object* holder = getParent(); holder; holder = holder->getParent())
        if (holder == target) return;
    drawing = true;
    target->DrawLowRes(detail, context);
    drawing = false;
}
