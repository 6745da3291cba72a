#ifndef KYRX_OBJECTS_TOOLS_RULERPOST_H
#define KYRX_OBJECTS_TOOLS_RULERPOST_H

#include "engine/model/Object.h"

#include <string>
#include <vector>

class DrawStateScope;
class ObjectCollection;

/// A vertical measuring post on one picked point of the scene: a white
/// line rising 1000 from the point (or up to height 0 from points below
/// -1000), a small cross at the point, tick marks at whole heights and a
/// label with the point's coordinates. The post stands at the point's x and
/// y at its parent's height, so that its ticks fall on whole heights of the
/// scene. A post made by the registry has no point and draws nothing.
class RulerPost : public Object {
public:
    /// The point relative to the parent collection's position.
    RulerPost(ObjectCollection* parent, double x, double y, double z);
    RulerPost();
    ~RulerPost() override;

    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    /// Posts are not read from files: reports so and fails the load.
    int readFrom(std::FILE* file) override;
    /// Read only: there is no writer for its files.
    bool writesOwnFormat() const override { return false; }
    /// A post read from a scene file has no point and shows nothing, so no
    /// scene file brings a post back: saved and built scenes leave it out.
    std::string SaveXMLrefusal() const override;
    void DrawLowRes(float detail, const DrawContext& context) override;
    int DrawHighRes(int pass, const DrawContext& context) override;
    void ShowInfo(unsigned* names, int count) override;

    bool hasPoint() const { return pointKept; }
    double getPointZ() const { return point[2]; }
    /// The coordinate text, " (x, y, z)" with two decimals.
    const std::string& getText() const { return text; }
    /// Where the post's line ends above the point: 0 for points below
    /// -1000, else 1000 above the point.
    double getTop() const;

    /// The half-length of the tick at height g: 10 on multiples of 50, 5 on
    /// multiples of 10, 1 on multiples of 5, else 0.5.
    static double tickHalfLength(int g);
    /// The heights of the low-resolution ticks, with the spacing of each,
    /// for a pixel of that size and a viewport that high around the view's
    /// reference height: every 10 over the window's height, every 1 over
    /// half of it, each only while a pixel is no larger than the spacing.
    struct Tick {
        int height;
        int spacing;
    };
    static std::vector<Tick> lowResTicks(double z, double top, double pixelSize, int viewportHeight,
                                         double referenceZ);

private:
    void drawGeometry() const;
    static void drawTick(int g);
    /// The post and the ticks at those heights as unlit flat lines of that
    /// grey, under the caller's kept colour and attributes.
    void drawLines(DrawStateScope& state, float grey, const std::vector<int>& tickHeights) const;

    double point[3];
    bool pointKept;
    std::string text;
};

#endif
