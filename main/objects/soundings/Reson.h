#ifndef KYRX_SOUNDINGS_RESON_H
#define KYRX_SOUNDINGS_RESON_H

#include "engine/model/Object.h"
#include "kyrx/math/Point.h"

#include <cstdio>
#include <memory>

class QPN_Quadtree;

/// The soundings of a Reson multibeam point file (".pts"), loaded one run
/// of point lines per idle cycle into a sounding quadtree of its own
/// (method "s", cells of 0.5) and drawn from it. The object stands at the
/// first survey-line header's position; points are held relative to it.
class Reson : public Object {
public:
    Reson();
    ~Reson() override;

    /// Registers the type "Reson" (extension "pts"), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    /// Opens the file and takes the position of its first survey-line
    /// header; 1, reported, when the file does not open or has no point
    /// line after that header.
    int Load() override;
    int readFrom(std::FILE* file) override;
    /// Read only: there is no writer for its files.
    bool writesOwnFormat() const override { return false; }
    void LoadNext();
    void Idle(double t) override;
    void DrawLowRes(float detail, const DrawContext& context) override;
    int DrawHighRes(int pass, const DrawContext& context) override;

    QPN_Quadtree& getQuadtree() { return *quadtree; }
    long getPointCount() const { return pointCount; }

    std::unique_ptr<QPN_Quadtree> quadtree;
    std::FILE* pointFile;
    int done;
    kyrx::Point<double> origin;

private:
    void finish();
    long pointCount;
};

#endif
