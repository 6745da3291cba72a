#ifndef KYRX_OBJECTS_TERRAIN_SRTM_H
#define KYRX_OBJECTS_TERRAIN_SRTM_H

#include "engine/model/Object.h"

#include <string>
#include <vector>

/// One land elevation tile in the 30-arc-second layout: 4800 columns by
/// 6000 rows of big-endian 16-bit heights in metres, no header, row 0 the
/// northern edge, the north-west corner named by the file (w140n40: 140° W,
/// 40° N). The whole tile is projected into the scene's map projection once
/// when it loads and then drawn as a shaded surface: coarse strips in the
/// low-resolution pass, one full row per high-resolution pass. Voids
/// (-32768) are missing cells: nothing is drawn where one lies.
class Srtm : public Object {
public:
    static const int columns = 4800;
    static const int rowCount = 6000;
    /// The height of a void, where the tile has no data.
    static const short voidHeight = -32768;
    static bool isVoid(short height) { return height == voidHeight; }

    Srtm();
    ~Srtm() override;

    /// Registers the type "Srtm" (extension "srtm"), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    /// Reads, projects and shades the tile; 0 on success, 1 with a message
    /// for a file that is not a whole tile or whose name gives no corner.
    int Load() override;
    /// Read only: there is no writer for its files.
    bool writesOwnFormat() const override { return false; }
    void DrawLowRes(float detail, const DrawContext& context) override;
    int DrawHighRes(int pass, const DrawContext& context) override;

    /// The corner a file name gives: the longitude after the first letter
    /// (west for w) and the latitude after the first n or s (south for s),
    /// letters of either case. False when the name has no n or s.
    static bool cornerOf(const std::string& name, float& west, float& north);
    /// The low-resolution step for a detail, the view's pixel size and
    /// whether the window records a movie.
    static int lowResSkip(float detail, double pixelSize, bool recording);
    /// Normals of rows [from, to) of a heights array of columns x rows
    /// samples: (h - hE, hS - h, 1000) / length, times 32767, truncated,
    /// a difference with a void taken as 0; the last column copies its
    /// western neighbour.
    static void computeNormals(const short* samples, short* normals, int from, int to);
    /// Projects the grid's vertices (relative to the origin) from the
    /// tile's reference into the scene's, in batches side by side; false
    /// when the references cannot be related.
    bool projectVertices(double originX, double originY);
    /// How many threads a load projects and shades with: the setting, or
    /// when it is 0 (at first) as many as the machine has, at most 8.
    static unsigned loadThreads();
    static unsigned& threadSetting;

    int getSampleCount() const { return sampleCount; }
    const short* getSamples() const { return samples.data(); }
    const short* getNormals() const { return normals.data(); }
    const float* getVertices() const { return vertices.data(); }
    int getHighResRow() const { return highResRow; }
    float getWest() const { return west; }
    float getNorth() const { return north; }

    static const char* const contextMenu;

    /// What the last pass drew, for measurements.
    int lastSkip;
    long stripsDrawn;
    long verticesSent;

private:
    void strip(int rowA, int rowB, int skip);

    std::vector<short> samples;
    std::vector<short> normals;
    std::vector<float> vertices;
    int sampleCount;
    int highResRow;
    float west;
    float north;
    float cellDegrees;
};

#endif
