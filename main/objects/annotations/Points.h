#ifndef KYRX_OBJECTS_ANNOTATIONS_POINTS_H
#define KYRX_OBJECTS_ANNOTATIONS_POINTS_H

#include "engine/model/Object.h"

#include <array>
#include <string>
#include <vector>

/// Point markers: small upright cones on stalks at a set of positions, each
/// with an optional size, one of ten fixed colours and an optional text
/// shown when the marker is picked. Read from a file of whitespace
/// separated words (extension "point"); never written back.
class Points : public Object {
public:
    static const int rimPoints = 32;
    static const float palette[10][3];

    Points();
    ~Points() override;
    /// Registers "Points" (extension "point"), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    /// Reads the marker file; 1, with a message, when it has no BEGIN word
    /// or its header cannot be read. Records that cannot be read end the
    /// list at the last good one.
    int readFrom(std::FILE* file) override;
    /// Read only: there is no writer for its files.
    bool writesOwnFormat() const override { return false; }
    void DrawLowRes(float detail, const DrawContext& context) override;
    int DrawHighRes(int pass, const DrawContext& context) override;
    void ResetHighRes() override;
    void ShowInfo(unsigned* names, int count) override;

    /// The palette entry that a colour word selects.
    static int colorIndexOf(const std::string& word);

    int getCount() const { return count; }
    bool getHasColors() const { return hasColors; }
    bool getHasSizes() const { return hasSizes; }
    bool getHasTexts() const { return hasTexts; }
    const std::array<float, 3>& getPoint(int i) const { return points[i]; }
    int getColorIndex(int i) const { return hasColors ? colorIndices[i] : 5; }
    float getSize(int i) const { return hasSizes ? sizes[i] : 1.0f; }
    const std::string& getText(int i) const { return texts[i]; }
    const std::array<float, 3>& getConeVertex(int i) const { return cone().vertices[i]; }
    const std::array<short, 3>& getConeNormal(int i) const { return cone().normals[i]; }
    int getNextHighResPoint() const { return nextHighResPoint; }

private:
    /// The cone every marker is drawn with: the rim, the apex and the foot
    /// of the stalk, and the normal of each side.
    struct Cone {
        Cone();
        std::array<std::array<float, 3>, rimPoints + 2> vertices;
        std::array<std::array<short, 3>, rimPoints> normals;
    };
    /// The one cone of every marker set.
    static const Cone& cone();
    static void CalcNormal(const std::array<float, 3>& a, const std::array<float, 3>& b,
                           const std::array<float, 3>& c, std::array<short, 3>& out);
    void DrawCone();
    void DrawLoresCone();
    /// A fan of every stride-th rim point around the apex, and the stalk.
    void drawFan(int stride);
    void drawMarker(int i, bool full);

    int nextHighResPoint;
    bool hasColors, hasSizes, hasTexts;
    std::vector<std::array<float, 3>> points;
    std::vector<int> colorIndices;
    std::vector<float> sizes;
    std::vector<std::string> texts;
    int count;
};

#endif
