#ifndef KYRX_SOUNDINGS_SWATHSTREAM_H
#define KYRX_SOUNDINGS_SWATHSTREAM_H

#include "engine/model/Object.h"
#include "utilities/StreamLineReader.h"

#include <cstdio>
#include <memory>
#include <string>

class QPN_Quadtree;
class SwathBuffer;

/// Replays a multibeam survey from an ascii swath file, one swath per idle
/// cycle: the soundings go into the one sounding quadtree that all swath
/// streams share, with the method of the first stream; the vessel is drawn
/// as a small boat at the swath's position and attitude.
class SwathStream : public Object {
public:
    /// Soundings a swath may claim; a larger count is a damaged record.
    static const int maxSoundingsPerSwath = 100000;

    SwathStream();
    ~SwathStream() override;

    /// Registers the type "SwathStream" (extension "sws"), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    /// Reads the keyword file; a stream whose load fails gives up being the
    /// master.
    int Load() override;
    /// 1, reported, when the file names no ascii swath file that opens or
    /// gives no usable resolution.
    int readFrom(std::FILE* file) override;
    /// Read only: there is no writer for its files.
    bool writesOwnFormat() const override { return false; }
    void Initialize(float resolution, const char* method);
    void InitializeWA(double radius);
    void LoadNext();
    void Idle(double t) override;
    void DrawLowRes(float detail, const DrawContext& context) override;
    int DrawHighRes(int pass, const DrawContext& context) override;
    void ShowInfo(unsigned* names, int count) override;
    void DrawShip(const DrawContext& context);

    /// The quadtree of every stream (null until the first Initialize).
    static QPN_Quadtree* sharedQuadtree();
    static const std::string& sharedMethod() { return soundingtype; }

    int soundingCount;
    int swathCount;
    int master;
    std::unique_ptr<SwathBuffer> swathBuffer;
    double radius;
    double roll;
    double pitch;
    double heading;
    std::FILE* swathFile;
    std::string fileType;

private:
    /// Skips to the next line that begins a swath record, a bounded amount
    /// a cycle (seekRecord): the search goes on in the cycles after.
    void resync();
    void seekRecord();
    void drawQuadtree(bool lowRes, int pass, int& result, const DrawContext& context);

    static std::unique_ptr<QPN_Quadtree>& quadtree;
    static std::string& soundingtype;
    static bool& soundingtypeSet;
    static int& masterpresent;
    long badRecords;
    StreamLineReader swathLines;
    /// Whether a record is being looked for after a damaged one.
    bool seeking = false;
};

#endif
