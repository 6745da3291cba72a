#ifndef KYRX_SOUNDINGS_RESON_H
#define KYRX_SOUNDINGS_RESON_H

#include "engine/model/Object.h"
#include "engine/model/ProgressiveWork.h"
#include "kyrx/math/Point.h"

#include "kyrx/StreamFileReader.h"

#include <cstdio>
#include <memory>

class QPN_Quadtree;

/// The soundings of a Reson multibeam point file (".pts"), loaded one run
/// of point lines per idle cycle into a sounding quadtree of its own
/// (method "s", cells of 0.5) and drawn from it. The object stands at the
/// first survey-line header's position; points are held relative to it.
/// The file is also read on, a run per call, in the time a cycle has to
/// spare. It may be a named pipe: it is read as its lines come, and the
/// object never waits for them.
class Reson : public Object, public ProgressiveWork {
public:
    Reson();
    ~Reson() override;

    /// Registers the type "Reson" (extension "pts"), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    /// Opens the file (a named pipe without waiting for its writer) and
    /// takes the position of its first survey-line header; 1, reported,
    /// when the file does not open, has no point line after that header,
    /// or has none within a bound no real header comes near. A pipe whose
    /// header has not come yet is placed once it comes.
    int Load() override;
    int readFrom(std::FILE* file) override;
    /// Read only: there is no writer for its files.
    bool writesOwnFormat() const override { return false; }
    void LoadNext();
    /// The next run in a cycle's spare time, announced by the next idle
    /// cycle; false when the file is done.
    bool progress() override;
    void Idle(double t) override;
    /// Its idle work runs every cycle.
    bool idleEveryCycleWanted() const override { return true; }
    void DrawLowRes(float detail, const DrawContext& context) override;
    int DrawHighRes(int pass, const DrawContext& context) override;

    QPN_Quadtree& getQuadtree() { return *quadtree; }
    long getPointCount() const { return pointCount; }

    std::unique_ptr<QPN_Quadtree> quadtree;
    /// The point file, open from Load on.
    std::unique_ptr<kyrx::StreamFileReader> pointFile;
    int done;
    kyrx::Point<double> origin;

private:
    /// What a read of the file found.
    enum Read {
        /// A line (or the bounded reads of one call).
        Got,
        /// A pipe whose next line has not come whole.
        Later,
        /// The end of the file.
        Over
    };
    /// Reads on to the first survey-line header and the point line after
    /// it (into firstPoint), as far as the lines go now; Over when the file
    /// ends or passes the bound first (reported, naming the file).
    Read findFirstRun();
    /// Reads on in the file, at most a cycle's reads: to the end of the next
    /// run of points, or of as much of it as the reads take, or to the end
    /// of the file; false when the file was done already.
    bool readRun();
    /// The file is done: answers true, as a read that reached the end.
    bool finish();
    /// Reads on to the next line (reads counts the reads of this call).
    /// point tells whether it was a point line, read into p; the call's
    /// reads may end before a line comes.
    Read nextLine(double* p, bool& point, int& reads);
    /// The first point line, which Load read, for the first call.
    double firstPoint[3] = {0, 0, 0};
    bool havePoint = false;
    /// The first survey-line header has been read, and the point line
    /// after it.
    bool positioned = false;
    bool found = false;
    long pointCount;
    /// A run was read in spare time since the last idle cycle.
    bool readSinceIdle;
};

#endif
