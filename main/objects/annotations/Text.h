#ifndef KYRX_OBJECTS_ANNOTATIONS_TEXT_H
#define KYRX_OBJECTS_ANNOTATIONS_TEXT_H

#include "engine/model/Object.h"

#include <array>
#include <string>
#include <vector>

class DXF;

/// A short text written into the scene with letters that are line
/// drawings, one DXF drawing per character, so that it can be placed,
/// turned and scaled like any other geometry. Made only from a scene
/// element of type "Text" whose content is the text. Letters advance to the
/// right along x, lines go 1.5 units down along y; a capital is about one
/// unit high. The letter drawings are read once, by the first text made,
/// from the folder "dxf" of the application directory, and are shared by
/// every text. A letter drawn only by segments (LINE entities without a
/// colour of their own) keeps their end points from its reading, and is
/// drawn from them with one call, unlit; any other letter draws its
/// entities one by one. Runs of letters wholly outside the view are not
/// sent, so that a long text costs what of it is in view.
class Text : public Object {
public:
    enum Justification { Left = 0,
                         Right = 1,
                         Centre = 2 };

    Text();
    ~Text() override;
    /// No file of its own: its text comes from its scene element; a save of the
    /// object is refused rather than writing a file that brings no text back.
    bool writesOwnFormat() const override { return false; }

    /// Registers the type "Text" (no extension), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    /// The common attributes, then "color", "justification", "pitch",
    /// "yaw", "roll" and "scale"; the content becomes the text.
    Object* LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file) override;
    void SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir) override;
    void DrawLowRes(float detail, const DrawContext& context) override;

    /// Stores the text and measures its lines.
    void setText(const std::string& text);
    const std::string& getText() const { return text; }
    const std::vector<float>& getLineWidths() const { return lineWidths; }
    int getLineCount() const { return lineCount; }
    int getJustification() const { return justification; }
    const double* getColor() const { return color; }

    /// How far a character moves the pen along x: its drawing's width plus
    /// 0.1, or 0.5 for a character without a drawing (measured when the
    /// letter is read).
    static float advanceOf(unsigned char c);
    /// The letter drawing of a character, or null.
    static DXF* letterOf(unsigned char c);
    /// Draws the entities of a letter in the current frame, in the current
    /// colour (neither the drawing's pose nor its layers' colours apply).
    static void drawLetter(DXF* letter, float detail, const DrawContext& context);

    /// Reads every letter file below the folder, replacing the table (the
    /// program reads them once, below the application directory).
    static void loadLetters(const boost::filesystem::path& folder);
    /// Reads one letter file into the character's entry; a file that does
    /// not open is reported and leaves the entry empty.
    static void loadLetter(const boost::filesystem::path& folder, const std::string& relative, unsigned char c);

    /// A plain text is drawn in the batch of texts of its collection.
    ChildBatch* childBatch() override;

private:
    friend class TextBatch;

    /// From one line to the next, down y.
    static constexpr float lineStep = 1.5f;
    std::string text;
    double color[3];
    std::vector<float> lineWidths;
    int lineCount;
    int justification;

    void shiftLine(int line) const;
    /// How far the justification moves the line along x (0 for a line
    /// set from the left).
    float lineShift(int line) const;
    /// Records a drawing in the high-resolution pass as DrawHighRes does;
    /// answers whether the text is done.
    int drewHighRes(int pass, int dominantEye);

    /// A run of consecutive characters of a line and the box their
    /// segments fill in the line's own frame (from where the line starts):
    /// a run wholly outside the view sends nothing, and the pen only moves
    /// over it. A run with a letter that draws itself (and may set the
    /// colour of what follows) is always drawn.
    struct Run {
        std::size_t begin, end;
        double lo[3], hi[3];
        bool alwaysDrawn;
    };
    /// The characters of a line (without its newline) and its runs.
    struct LineRuns {
        std::size_t begin, end, firstRun, lastRun;
    };
    std::vector<Run> runs;
    std::vector<LineRuns> lineRuns;
    /// The measuring of the letters the runs were made with (0: none yet).
    unsigned runsVersion = 0;
    /// Measures the runs of every line with the letters as they are now.
    void layOutRuns();
    /// Lays the runs out again when the letters were measured since.
    void ensureRuns();
    /// Where drawing a line can stop: the end of its last run in view
    /// under the current matrices, each run's view in `shown`.
    std::size_t lastShown(const LineRuns& line, const double projection[16], std::vector<char>& shown) const;

    /// What a character's letter comes to, worked out when it is read: the
    /// pen's advance and, for a letter of segments only, their end points
    /// (x, y, z each, two per segment).
    struct Strokes {
        float advance;
        bool segmentsOnly;
        std::vector<float> ends;
    };
    static std::array<Strokes, 128>& strokes();
    /// Works out the strokes of the character's letter as it is now.
    static void measureLetter(unsigned char c);

    static std::array<DXF*, 128>& ascii;
    static bool& asciiInitialized;
};

#endif
