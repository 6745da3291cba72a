#ifndef KYRX_ENGINE_CLUT_H
#define KYRX_ENGINE_CLUT_H

#include "engine/texture/TextureMap.h"

#include <vector>

class EventType;

/// One entry of a colour table: a value and its colour (red, green, blue,
/// alpha), linked in increasing value order.
struct clutnode {
    clutnode* next;
    clutnode* prev;
    double value;
    unsigned char color[4];
};

/// A colour table: maps a value (as a rule a height) to a colour by a step
/// function over an ordered list of nodes (a value takes the colour of the
/// nearest node at or above it), drawn as a one-dimensional texture that
/// spans the table's range. Stored in the ".clut" text format: a first line
/// holding "clut1.0" or "clut2.0", one line "value red green blue [alpha]"
/// per node, an optional "base r g b a" line (version 2) and "done".
class Clut : public TextureMap {
public:
    Clut();
    ~Clut() override;

    int Load() override;
    void Init() override;
    int Save(const boost::filesystem::path& path) override;
    bool Enable(const double* position) override;
    bool Enable() override;
    void Disable() override;
    void Build() override;
    void Destroy() override;
    void CreateDefault() override;
    void Print() const override;
    void Draw(bool textured) override;
    void Display(Tcl_Interp* interp, float low, float high, char* name) override;
    void InitDims() override {}
    void SetHeight(double height) override;
    void beginTextureOffset(float a, float b, float c, float d) override;

    /// Inserts a node the caller allocated (the table takes it); a node of
    /// an equal value is replaced.
    void AddNode(clutnode* node);
    /// Moves a node whose value changed to its new place.
    void ReAddNode(clutnode* node);
    /// Removes and frees a node (never the only one); answers the first node.
    clutnode* Delete(clutnode* node);
    clutnode* GetNodePtr(float value);
    clutnode* GetNodePtrAtIndex(int index);
    int GetIndexOf(const clutnode* node) const;
    unsigned char GetComponent(float value, int component);
    unsigned char GetInterpolatedComponent(float value, int component);
    /// The built texel of a value, or null outside the table's range.
    const unsigned char* GetColorAtValue(float value);
    int GetNumEntries() const;
    const unsigned char* GetColorAtIndex(int index);
    float GetMinheight() const { return minheight; }
    float GetMaxheight() const { return maxheight; }
    float GetHeightRange() const { return heightRange; }
    double GetTexScale() const { return texScale; }
    double GetTexOffset() const { return texOffset; }
    int GetTexelCount() const { return textureWidth; }
    bool UsesBaseColor() const { return useBaseColor; }
    const float* GetBaseColor() const { return baseColor; }
    clutnode* GetHead() const { return head; }
    void SetMinMax();
    void ModifyExtents(float factor, float offset);
    /// Adds nodes low, low + step, ... up to high, coloured as the table
    /// was; a step of 0 or less, or one that would make more than
    /// maxRangeNodes nodes, is refused (answers false).
    bool CreateRange(float high, float low, float step);
    void ClearRange(float high, float low);
    void Clear();

    static void StripNewLine(char* text);
    /// The code of the event "clutChanged" (one integer value: the id).
    static unsigned clutChangedEvent();
    static EventType*& clutChangedInputType;
    static constexpr int maxRangeNodes = 4096;
    static const int maxTexels = 2048;

private:
    clutnode* newNode(double value, int r, int g, int b, int a);
    /// Links the nodes, in the order a file gives them, into the empty
    /// table as AddNode one after the other would (a later node of an
    /// equal value replaces the earlier), in n log n; the table takes them.
    void linkInOrder(std::vector<clutnode*>& nodes);
    /// Fills the pixel buffer from the nodes (choosing its size first).
    void fillPixels();
    /// Makes the texture of the current context hold the latest pixels and
    /// binds it. Contexts that do not share textures each get their own.
    void uploadHere();

    clutnode* head;
    float minheight;
    float maxheight;
    float heightRange;
    double texScale;
    double texOffset;
    bool extentChanged;
    bool useBaseColor;
    float baseColor[4];
    /// The pixel buffer's version, and each context's texture and the
    /// version it holds.
    unsigned pixelsVersion;
    struct ContextTexture {
        void* context;
        unsigned name;
        unsigned version;
    };
    std::vector<ContextTexture> contextTextures;
};

#endif
