#ifndef KYRX_OBJECTS_ANNOTATIONS_TUBE_H
#define KYRX_OBJECTS_ANNOTATIONS_TUBE_H

#include "engine/model/Object.h"

#include "kyrx/math/Point.h"

#include <array>
#include <vector>

/// A polyline of 3-D points drawn as a tube of 20 sides (a cable, a
/// pipeline, a towed-body track). Each record may carry a colour fraction
/// that blends two colours and a diameter value; the centre line may be
/// smoothed through a cubic spline. Read from a keyword file of type
/// "TUBE" 1.0 (extension "tube"); never written back.
class Tube : public Object {
public:
    typedef std::array<float, 3> Vertex;
    typedef std::array<short, 3> Normal;
    static const char* const TubeNames[];

    Tube();
    ~Tube() override;
    /// Registers "Tube" (extension "tube"), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    /// The header keywords, then the records; 1 when the header fails (a
    /// keyword not in the table, a negative record count, no LOCAL_ORIGIN
    /// line). Records that cannot be read end the tube at the last good one.
    int readFrom(std::FILE* file) override;
    int processField(int keyword, char** fields) override;
    /// Read only: the records are projected and smoothed as they are read,
    /// and there is no writer for its files.
    bool writesOwnFormat() const override { return false; }
    void DrawLowRes(float detail, const DrawContext& context) override;
    int DrawHighRes(int pass, const DrawContext& context) override;
    void ResetHighRes() override;
    virtual void CalcAllNormals();

    /// The segment between ring index and ring index + step, every step-th
    /// side.
    void DrawShadedRing(int index, int step);

    int getRecordCount() const { return recordCount; }
    int getSides() const { return sides; }
    int getExtraColumns() const { return extraColumns; }
    bool getUseSpline() const { return useSpline; }
    float getDiameterFactor() const { return diameterFactor; }
    const std::vector<kyrx::Point<double>>& getCenterLine() const { return centerLine; }
    const std::vector<Vertex>& getRing(int i) const { return rings[i]; }
    const std::vector<Normal>& getRingNormals(int i) const { return ringNormals[i]; }
    /// The colour a segment starting at the ring is drawn in.
    Vertex segmentColor(int ring) const;
    int getNextHighResRing() const { return nextHighResRing; }

private:
    static void CalcNormal(const double a[3], const double b[3], double out[3]);
    void MakeSpline();
    void CalculateCircles();
    /// The record that a centre-line point comes from.
    int recordOf(int point) const;

    int nextHighResRing;
    int extraColumns;
    std::vector<float> diameters;
    int sides;
    int recordCount;
    bool useSpline;
    std::vector<kyrx::Point<double>> centerLine;
    std::vector<std::vector<Vertex>> rings;
    std::vector<std::vector<Normal>> ringNormals;
    std::vector<Vertex> colors;
    float diameterFactor;
    Vertex colorA, colorB;
    // Per side: sine and cosine, entry `sides` repeating entry 0.
    std::vector<float> sines, cosines;
    int records;
    bool headerEnded;
};

#endif
