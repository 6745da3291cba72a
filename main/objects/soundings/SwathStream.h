#ifndef KYRX_SOUNDINGS_SWATHSTREAM_H
#define KYRX_SOUNDINGS_SWATHSTREAM_H

#include "engine/model/Object.h"

#include "kyrx/StreamFileReader.h"

#include <cstdio>
#include <memory>
#include <string>

class QPN_Quadtree;
class SwathBuffer;

/// Replays a multibeam survey from an ascii swath file, one swath per idle
/// cycle: the soundings go into the one sounding quadtree that all swath
/// streams share, with the method of the first stream; the vessel is drawn
/// as a small boat at the swath's position and attitude. The swath file may
/// be a named pipe: it is read as its bytes come, a swath going on where the
/// bytes that came left it, and the stream never waits for them.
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
    /// While its file is open, every cycle reads on.
    bool idleEveryCycleWanted() const override { return swathFile != nullptr; }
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
    /// The ascii swath file while it is being read.
    std::unique_ptr<kyrx::StreamFileReader> swathFile;
    std::string fileType;

private:
    /// How far a part of a swath record matched the bytes held.
    enum class Scan { Whole,
                      Short,
                      Unlike };
    /// Matches the n characters of text (a NUL after them) against a
    /// pattern as scanf matches its format: a blank passes over any white
    /// space (none too), "%f" takes a number and "%d" a decimal integer,
    /// each after white space, and every other character must come as it
    /// is. A number goes on to the next white space: one that reaches the
    /// end of the text may go on in what comes next. Short: the text ended
    /// before the pattern did and more may come (final: none will). used:
    /// the characters matched, up to where the match failed.
    static Scan match(const char* text, std::size_t n, bool final, const char* pattern, double* values,
                      std::size_t& used);
    /// Matches the next part of a record (a pattern as scanf's, "%f" a
    /// number, "%d" an integer, a blank any white space) against the bytes
    /// held, reading those that are there now as it needs them: Short while
    /// the rest of the part has not come. used: the bytes matched (up to
    /// where a part that is Unlike stopped matching).
    Scan scanHeld(const char* pattern, double* values, std::size_t& used);
    /// Reads the header of the next record (its white space before, a
    /// bounded amount a cycle); false when it has not come whole, or the
    /// record is damaged, or the file has ended.
    bool readHeader();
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
    /// Whether a record is being looked for after a damaged one.
    bool seeking = false;
    /// The seek has passed part of a line whose end has not come.
    bool seekInLine = false;
    /// The soundings of the swath being read that have not come yet; -1
    /// between swaths.
    int soundingsLeft = -1;
    /// The stream stands at its first swath's position (a pipe, whose
    /// bytes may not be there when it loads, is placed by its first swath).
    bool placed = false;
};

#endif
