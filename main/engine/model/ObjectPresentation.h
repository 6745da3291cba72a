#ifndef KYRX_ENGINE_OBJECTPRESENTATION_H
#define KYRX_ENGINE_OBJECTPRESENTATION_H

#include <memory>
#include <sstream>

class DrawContext;
class InputInfo;
class Object;
class Window3D;

/// How an object presents itself and answers the mouse: the information
/// panel and HTML fragment, picking, the selection, context menus and
/// visibility. It holds the one window the object is drawn in and the
/// limits of visibility by heading, distance and scale (with a centre that
/// may be shared between objects), made when a range is first set: few
/// objects have any. The code that presents every object works on the
/// object's own flags as well.
class ObjectPresentation {
public:
    ObjectPresentation();
    ~ObjectPresentation();
    ObjectPresentation(const ObjectPresentation&) = delete;
    ObjectPresentation& operator=(const ObjectPresentation&) = delete;

    // ---- The visibility ranges.
    /// Ends are taken modulo 360; equal ends make the full circle.
    void setHeadingRange(float from, float to);
    /// Negative ends count as positive; the smaller is the minimum.
    void setDistanceRange(float a, float b);
    void setScaleRange(float a, float b);
    /// Whether any range was set.
    bool hasRanges() const { return ranges != nullptr; }
    /// Once a range is set, it is measured from the centre from now on, and
    /// so are the ranges set on other objects until endCommonRange.
    /// Without a range, nothing changes.
    void startCommonRange(const double centre[3]);
    /// The ranges set after it take the open centre n times more, none when
    /// n is not positive.
    static void endCommonRange(int n);
    /// Whether the ranges let the owner show from the eye at the scale,
    /// measured from the common centre, else from the owner's position;
    /// true without ranges.
    bool inRanges(const Object& owner, double eyeX, double eyeY, double scale) const;

    // ---- The one window the object is drawn in (null: every window).
    Window3D* getRenderWindow() const { return renderWindow; }
    void setRenderWindow(Window3D* window) { renderWindow = window; }

    // ---- The presentation of any object, through its own flags.
    /// Shown, drawn in the window the context draws in (any window when it
    /// has none), inside its ranges seen from the eye point of the
    /// context's view and under a visible parent.
    static bool isVisible(const Object& object, const DrawContext& context);

    /// While it lives, the visibility of the collection in the window is
    /// the one found when it was made: isVisible asked of anything under
    /// the collection, in that window, takes it instead of going on up from
    /// the collection. A collection keeps one while it draws its children,
    /// so that each child costs one look at its own flags; the scopes nest.
    class ShownCollection {
    public:
        ShownCollection(const Object& collection, const DrawContext& context);
        ~ShownCollection();
        ShownCollection(const ShownCollection&) = delete;
        ShownCollection& operator=(const ShownCollection&) = delete;
        /// The collection's visibility in the window.
        bool visible() const { return visible_; }

    private:
        friend class ObjectPresentation;
        const Object* collection_;
        const void* window_;
        bool visible_;
        ShownCollection* outer_;
    };
    /// The type, name, file, base position and texture in the information panel.
    static void showInfo(Object& object);
    /// The object's HTML fragment with a heading of the level.
    static void htmlInfo(Object& object, std::stringstream& out, short level);
    /// A click (1), a press (2), a press of the second kind (32) or a
    /// forced selection (512); 1 when the object took it.
    static int pickAction(Object& object, unsigned short action, InputInfo* info, unsigned* names, int count);
    /// Makes the object the selected one (a non-editable object only when
    /// forced; otherwise nothing is selected).
    static void select(Object* object, unsigned char force);
    /// Draws the object for the pick buffer, with the point handle when
    /// it is selected.
    static void renderForPicking(Object& object, const DrawContext& context);
    /// Posts the object's context menu at the pointer of the event.
    static void postContextMenu(Object& object, InputInfo* info);
    /// Posts the object's context menu at its line in the object tree.
    static void postMenu(Object& object);

private:
    struct Ranges;
    Ranges& ensureRanges();
    /// The walk of isVisible up through the parents, for the window, with
    /// the eye and scale its ranges are seen from (false: none to see them
    /// from, and the ranges are not asked).
    template <class Eye>
    static bool isVisibleFrom(const Object& object, const void* window, Eye eye);

    std::unique_ptr<Ranges> ranges;
    Window3D* renderWindow = nullptr;
};

#endif
