/*
 * Holds the scene-object side of a tile tree: it reads the label and filename attributes and
 * transfers object state to a copy. copyObjectComponents works on a target that already exists,
 * first giving it position and settings, then its mouse responses, and last the pattern role. The
 * tile, the roles and the childrenDrawn pointer are not carried over.
 */
#include "objects/screens/QuadTreeObject.h"

#include "engine/pose/PosableStateBase.h"

// childrenDrawn stays null until resetChildrenDrawn supplies the flags, so code that uses it must
// check first.
QuadTreeObject::QuadTreeObject(unsigned char makePose, int pickMask)
    : Object(makePose, pickMask), roles(0), childrenDrawn(nullptr), rendered(true)
{
}

QuadTreeObject::~QuadTreeObject() {}

bool QuadTreeObject::setXMLattribute(const std::string& name, const std::string& value,
                                     const boost::filesystem::path& dir)
{
    if (name == "label") {
        SetLabel(value);
        return true;
    }
    if (name == "filename") {
        // A leading '/' keeps the path as given; otherwise "a.png" becomes dir / "a.png".
        SetFilename(!value.empty() && value[0] == '/' ? boost::filesystem::path(value) : dir / value);
        return true;
    }
    return false;
}

void QuadTreeObject::copyObjectComponents(QuadTreeObject* target, float dx, float dy)
{
    if (!target)
        return;
    // A posable object's current position takes precedence over the stored one. Only x and y
    // shift: (10, 20, 5) with dx 2 and dy 3 gives (12, 23, 5).
    kyrx::Point<double> at = posable ? posable->getPosition(PoseMask::CurrentPosition) : GetPosition();
    target->SetPosition(at[0] + dx, at[1] + dy, at[2]);
    target->spatialReference = spatialReference;
    target->geographic = geographic;
    target->reversedXY = reversedXY;
    // The copy follows the same collection with a coupling of its own: each
    // object deletes its own.
    target->parent = parent;
    target->fullReload = fullReload;
    target->wireframe = wireframe;
    target->degradation = degradation;
    target->transparencyLevel = transparencyLevel;
    target->priority = priority;
    target->selected = selected;
    target->editable = editable;
    target->picking = picking;
    target->internalHandle = internalHandle;
    target->pickableWhenSelected = pickableWhenSelected;
    target->respondToPress = respondToPress;
    target->respondToPress2 = respondToPress2;
    target->respondToClick = respondToClick;
    target->customTexture = customTexture;
    target->useTextures = useTextures;
    target->clutMode = clutMode;
    // The target gets a new string, so neither object depends on the other's pending name.
    if (getSurroundings().hasPendingTexture())
        target->ensureSurroundings().pendingTextureName.reset(new std::string(*surroundings->pendingTextureName));
    // The copy is drawn in the same windows.
    target->presentation().setRenderWindow(presentation().getRenderWindow());
    if (respondToClick) {
        target->respondTo(1);
        target->ignore(2);
    } else {
        target->ignore(1);
    }
    if (respondToPress) {
        target->respondTo(2);
        target->ignore(1);
    } else {
        target->ignore(2);
    }
    if (respondToPress2 == 1)
        target->respondTo(32);
    else
        target->ignore(32);
    target->actAsPattern();
}
