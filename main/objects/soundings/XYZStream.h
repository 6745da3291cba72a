#ifndef KYRX_SOUNDINGS_XYZSTREAM_H
#define KYRX_SOUNDINGS_XYZSTREAM_H

#include "engine/model/ObjectCollection.h"
#include "engine/model/ProgressiveWork.h"
#include "kyrx/math/Point.h"
#include "objects/soundings/SceneProjector.h"

#include "kyrx/StreamFileReader.h"

#include <cstdio>
#include <memory>
#include <string>

class TarnTree;

/// The sounding stream: turns soundings into a growing terrain grid (a
/// TarnTree, its only child, labelled "Tree") while they arrive, from a
/// data file read a little on every idle cycle ("utmxyz", "llxyz" or
/// "Remus" lines), from sonar bottom-detection packets, from Tcl and from
/// scene XML (Depth elements and netCDF fish-school target files). Its data
/// file is also read on, in calls of a cycle's lines, in the time the
/// cycle has to spare. The data file may be a named pipe: it is read as
/// its lines come, and the stream never waits for them.
class XYZStream : public ObjectCollection, public ProgressiveWork {
public:
    /// Lines of the data file read per idle cycle ("Remus": one).
    static const int linesPerIdle = 100;
    /// Bad data lines reported per stream; later ones are only counted.
    /// Blank lines and "#" comment lines are no bad lines.
    static const int reportedBadLines = 20;
    /// The last line of the data file without its line end is taken for
    /// one still being written, and waits for its end; once the file has
    /// not changed for this many seconds, it is read as it is.
    static const int unfinishedLineWait = 60;

    XYZStream();
    ~XYZStream() override;
    /// Saves its grid (SaveAs); the keyword file is refused by save.
    bool writesOwnFormat() const override { return true; }
    bool isPlainGrouping() const override { return false; }

    /// Registers the type "XYZStream" (extension "sss"), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;
    static const char* const contextMenu;

    // Files
    /// The keyword lines, then the data file they name: 1 when that file
    /// cannot be opened or the resolution is not above 0; a file that names
    /// no data file loads an empty stream.
    int readFrom(std::FILE* file) override;
    int writeTo(std::FILE* file) override;
    /// Refused: the stream has no writer for its keyword file, which a save
    /// in place (of an edited stream, or in a scene being built) would
    /// empty. Its grid is saved under a name of its own by SaveAs.
    int save(const boost::filesystem::path& path) override;
    /// The stream's own id saves its grid as one TARN file.
    int SaveObject(int id, const boost::filesystem::path& path) override;
    int SaveAs(const boost::filesystem::path& path) override;
    Object* LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file) override;
    std::string SaveXMLrefusal() const override;
    /// Opens a data file and prepares the grid; false when either fails.
    bool InitFile(const boost::filesystem::path& path, const std::string& handler, double resolution, double radius);
    /// Makes the grid once (later calls change only resolution and radius);
    /// false when there is no grid afterwards.
    bool Initialize(double resolution, const std::string& handler, double radius);
    /// Reads the next lines of the data file.
    void LoadNext();
    /// The next lines of the data file in a cycle's spare time; the
    /// soundings are announced by the next idle cycle. False when no line
    /// was read.
    bool progress() override;

    // Soundings
    /// A geographic sounding: (lat, lon) projected into the scene plus the
    /// offset; a negative radius means the stream's.
    void AddPoint(double lat, double lon, const kyrx::Point<float>& offset, double t, float alternate, float radius);
    /// A sounding in scene coordinates, straight to the grid, counted when
    /// the grid takes it; false (with a message) when the stream has no
    /// grid or the grid skips the sounding.
    bool addToGrid(const double* point, double radius, double t, float alternate);
    /// Every target of a netCDF fish-school file, gridded like soundings.
    void addTargetFile(const boost::filesystem::path& path, double radius);

    // Cycle, drawing, Tcl
    void Idle(double t) override;
    /// Its idle work runs every cycle.
    bool idleEveryCycleWanted() const override { return true; }
    void ShowInfo(unsigned* names, int count) override;
    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    int list(Tcl_Interp* interp) override;
    void HandlePacket(Packet& packet) override;

    TarnTree* getTree() const { return tree; }
    long getSoundingCount() const { return soundingCount; }
    double getRadius() const { return radius; }
    bool isReading() const { return dataFile != nullptr; }
    /// The longest data line (characters).
    static constexpr int longestDataLine = 199;

    TarnTree* tree;
    float resolution;
    double radius;
    std::unique_ptr<kyrx::StreamFileReader> dataFile;
    std::string fileType;
    bool positiveDepth;
    bool useAlternateData;
    int paused;
    long soundingCount;
    int showQuadtree;
    unsigned char degradation;
    int maxDegrade;

protected:
    /// The grid, deleted or taken out on its own, is forgotten: the stream
    /// has no grid until it is initialized again.
    void childLeft(Object* child) override;

private:
    /// (lat, lon) in the scene's reference; Invalid() when it cannot be.
    kyrx::Point<double> project(double lat, double lon);
    /// One data line into a scene sounding; false with the reason.
    bool parseLine(const char* line, double* point, std::string& reason);
    void badLine(const std::string& reason);
    /// Reads and grids the next lines; true when a sounding was added.
    bool readLines();
    /// Stands the stream at the first sounding of its data file.
    void placeAt(const double* point);
    void changed();

    SceneProjector projector;
    std::string dataName;
    /// Whether a line read without its line end is to be read as it is:
    /// the open data file has not changed for unfinishedLineWait seconds.
    bool dataFileSettled() const;
    /// The next line of the data file, as the reader gives it; the last
    /// line of a regular file without its end waits for its end until the
    /// file has settled (End until then).
    kyrx::StreamFileReader::Result readDataLine(char*& line, std::size_t& length);
    long lineNumber;
    long badLines;
    /// Whether the stream stands at its data file's first sounding.
    bool placed;
    /// Soundings were added in spare time since the last idle cycle.
    bool addedSinceIdle;
};

#endif
