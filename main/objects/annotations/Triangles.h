#ifndef KYRX_OBJECTS_ANNOTATIONS_TRIANGLES_H
#define KYRX_OBJECTS_ANNOTATIONS_TRIANGLES_H

#include "engine/model/Object.h"

#include <array>
#include <vector>

/// A surface of triangle strips, each a list of vertices taken in pairs
/// (two rows of a mesh walked side by side), drawn flat-shaded in yellow.
/// Read from a plain file of its own (extension "strip"); never written
/// back.
class Triangles : public Object {
public:
    typedef std::array<float, 3> Vertex;
    typedef std::array<short, 3> Normal;

    Triangles();
    ~Triangles() override;
    /// Registers "Triangles" (extension "strip"), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    /// Reads the strip file; 1, with a message, when its header cannot be
    /// read. A strip that cannot be read whole ends the surface before it.
    int readFrom(std::FILE* file) override;
    /// Read only: there is no writer for its files.
    bool writesOwnFormat() const override { return false; }
    void DrawLowRes(float detail, const DrawContext& context) override;
    int DrawHighRes(int pass, const DrawContext& context) override;
    void ResetHighRes() override;

    /// One strip, every step-th vertex pair.
    void DrawShadedStrip(int index, int step);
    /// The unit vector of (c - a) x (b - a), times 32767.
    static Normal CalcNormal(const Vertex& a, const Vertex& b, const Vertex& c);

    int getStripCount() const { return stripCount; }
    const std::vector<Vertex>& getStrip(int i) const { return stripVertices[i]; }
    const std::vector<Normal>& getNormals(int i) const { return stripNormals[i]; }
    int getNextHighResStrip() const { return nextHighResStrip; }

private:
    void CalcAllNormals();

    int nextHighResStrip;
    std::vector<std::vector<Vertex>> stripVertices;
    int stripCount;
    std::vector<int> stripVertexCounts;
    std::vector<std::vector<Normal>> stripNormals;
};

#endif
