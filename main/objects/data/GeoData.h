#ifndef KYRX_OBJECTS_DATA_GEODATA_H
#define KYRX_OBJECTS_DATA_GEODATA_H

#include "engine/draw/DrawState.h"
#include "engine/model/Object.h"
#include "objects/data/DataColumn.h"
#include "utilities/CommandTable.h"

#include <array>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

class DrawStateScope;

/// The column data object behind point, line and triangle data files: the
/// header they share (how many records, which column of a point line holds
/// which quantity, colour, size, text and named data attributes), its
/// writer, the colour codes, the data attributes filled from the records,
/// record insertion and deletion, the time attribute and trailing section
/// that show data against scene time, picking with its information text,
/// and the Tcl words trailingSection and timeAttribute. Each type reads
/// its own record body and adds its own keywords.
class GeoData : public Object {
public:
    /// The keyword numbers every column data type shares; the type's own
    /// words follow from TypeWords on. The numbers are part of the format.
    struct Kw {
        enum : int {
            Project = 0,
            SpatialReference,
            LocalOrigin,
            ReversedXY,
            Degradation,
            On,
            Off,
            NRecords,
            NColumns,
            XYZ,
            XYZColumns,
            Color,
            Size,
            Text,
            Data,
            AsNumber,
            AsString,
            AsExponential,
            AsOffset,
            Differentiate,
            DoubleDifferentiate,
            New,
            Attribute,
            AsHeight,
            RGBColumns,
            Code,
            Texture,
            TextureColumns,
            RGB,
            Column,
            Columns,
            PerRecord,
            Constant,
            None,
            Fragile,
            Transient,
            Nth,
            TypeWords
        };
    };

    /// The bits of the colour mode.
    enum ColorBits {
        PerPointColor = 0x1,
        PerRecordColor = 0x2,
        ConstantColor = 0x4,
        AttributeColor = 0x10,
        RGBColor = 0x20,
        CodeColor = 0x40,
        TextureColor = 0x80,
        TableLookup = 0x100,
        OwnedRGB = 0x200,
        SecondTexture = 0x400,
        AsHeightColor = 0x1000
    };

    /// The size modes.
    enum SizeModes { SizeColumn = 1,
                     SizePerRecord = 2,
                     SizeConstant = 4,
                     SizeColumns = 8 };

    /// The column slots of the header (0-based columns; -1 absent).
    enum Slot { SlotX = 0,
                SlotY,
                SlotZ,
                SlotRed,
                SlotGreen,
                SlotBlue,
                SlotValue,
                SlotSize,
                SlotSizeX,
                SlotSizeY,
                SlotSizeZ,
                SlotText,
                SlotS,
                SlotT,
                SlotData,
                SlotOwn };

    /// One DATA line of the header, until the reader converts it.
    struct DataDefinition {
        std::string name;
        int column = -1;
        int kind = 1;
        int typeKeyword = Kw::AsNumber;
    };

    /// One data attribute: a single column of a value per record (point
    /// data, or PER_RECORD values), or one column per record of a value per
    /// point (COLUMN attributes of line and triangle data).
    struct DataRepository {
        std::vector<DataColumn> store;
        /// 1 COLUMN, 2 PER_RECORD.
        int kind = 1;
        int column = -1;
        /// 2 number, 3 text, plus the reading flags 0x1000 exponential,
        /// 0x2000 offset, 0x4000 differentiate, 0x8000 twice.
        int type = 2;
        bool perRecordStore = false;
        bool isNumber() const { return (type & 0xff) != 3; }
    };

    GeoData(int numColumnSlots, const char* type, const char* const* keywordTable, int version,
            int revision);
    ~GeoData() override;

    // Header lines.
    int processField(int keyword, char** fields) override;
    int assignColumn(int& field, int slot, int keyword, int subKeyword);
    /// Writes the shared header from XYZ to LOCAL_ORIGIN; 0, or 1 when the
    /// header cannot be written so that it reads back (more columns than a
    /// line may hold).
    int writeTo(std::FILE* file) override;

    /// A type's keyword table: the shared words (numbers 0 to 36), then the
    /// type's own words, then the empty string. Tables live as long as the
    /// process.
    static const char* const* makeKeywordTable(std::initializer_list<const char*> typeWords);

    // Colour codes.
    static int convertColorCode(char letter);
    static char convertColorCode(int index);
    static int convertRGBToColorCode(const float* rgb);

    // Data attributes and records.
    void convertDataFields();
    /// Stores field `field` of the line as value `point` of the attribute's
    /// column `record`.
    void convertData(char** fields, DataRepository& repository, int record, int point, int field);
    void insertRecord(unsigned index);
    void deleteRecord(unsigned index);
    /// The names of order's keywords (DATA: the data attribute names).
    void setIndexedAttributeOrdering(unsigned& count, std::vector<std::string>& names, const int* order);

    int getAttributeIndex(std::string name) override;
    std::string getAttributeName(int index) override;
    void resetTimeAttribute(int index);
    void setTimeAttributeOffset(double offset) { timeAttributeOffset = offset; }
    void setTimeAttributeScale(double scale) { timeAttributeScale = scale; }
    void showTrailing(float length) { trailingSection = length; }

    // Tcl, picking and the scene.
    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    int list(Tcl_Interp* interp) override;
    int pickAction(unsigned short action, InputInfo* info, unsigned* names, int count) override;
    void ShowInfo(unsigned* names, int count) override;
    void PoseChanged(PosableStateBase* pose, long mask) override;
    void ResetHighRes() override;
    /// The middle of the data, where the first view of a scene looks.
    kyrx::Point<double> getPreferredOffset() override;

    // What tests and other families read.
    int getNumRecords() const { return numRecords; }
    int getColorMode() const { return colorMode; }
    int getSizeMode() const { return sizeMode; }
    int getTextMode() const { return textMode; }
    float getSizeScale() const { return sizeScale; }
    const float* getConstantColor() const { return constantColor; }
    int getColumnSlot(int slot) const;
    int getNumColumns() const { return numColumns; }
    int getNumDataAttributes() const { return numDataAttributes; }
    const std::vector<std::string>& getDataNames() const { return dataNames; }
    const DataRepository* getDataRepository(int i) const;
    const std::vector<float>& getSizes() const { return sizes; }
    const std::vector<std::string>& getTexts() const { return texts; }
    bool hasTexts() const { return textMode == 1 || textMode == 2; }
    int getSelectedLine() const { return selectedLine; }
    int getSelectedPoint() const { return selectedPoint; }
    int getTimeAttribute() const { return timeAttribute; }
    float getTrailingSection() const { return trailingSection; }
    int getTrailingFirst() const { return trailingFirst; }
    int getTrailingLast() const { return trailingLast; }
    int getHighResNext() const { return highResNext; }

    static const float white[3];

    /// The most records the Tcl word init makes: each is then filled by a
    /// call of its own, and a count far beyond (a typo, 2000000000) took
    /// all the machine's memory before the word returned.
    static constexpr int maxInitRecords = 1000000;
    /// Whether init may make that many records; when not, the word's error
    /// says so.
    static bool initCountAllowed(const CommandWords& w, int count);
    /// A data-set word refused: TCL_ERROR with "<word>: <why>".
    static int refuseWord(const CommandWords& w, const std::string& why);
    /// The word's first argument names no record: "<word>: no <noun> <i>;
    /// the set has <count>".
    static int noRecord(const CommandWords& w, const char* noun, int count);

protected:
    /// The time of the scene in units of the time attribute.
    double attributeTime() const;
    bool trailingActive() const { return trailingSection > 0 && timeAttribute >= 0; }
    /// Keeps first and last around the trailing window of the values:
    /// first on the last value at most t - trailingSection, last on the
    /// first value after t (each within 0 to n - 1).
    void moveTrailingIndexes(const float* values, int n);

    /// Sizes the per-record arrays (sizes, sizes along x, y, z, texts) to
    /// numRecords once the header is read.
    void allocateRecordArrays();
    /// The number of records the file can still hold from where it is read
    /// (each needs at least a line of two bytes), for sizes read from files.
    long recordsLeftInFile(int bytesPerRecord = 2) const;
    /// The point count of a record's "NEW <count>" line f (null at the end
    /// of the file), held to the point lines the file can still hold; 0
    /// after reporting why the records end there, `kept` being the count of
    /// records read before it.
    int recordPointCount(char** f, int kept);
    /// Reading flags of the data attributes cleared after the body.
    void clearReadingFlags();

    /// The first field of a record that holds a number no float holds
    /// (nan and inf among them): its word, the line of the file it stands
    /// on and what it stands for (what null: none yet). Or the record's
    /// line that is longer than a line read may be (cut): the reading ends
    /// with that record, so that the rest of a line of any length is not
    /// read.
    struct UnfitField {
        std::string word;
        int line = 0;
        const char* what = nullptr;
        bool cut = false;
    };
    /// Notes field `column` of the line read last in unfit when it holds a
    /// number no float holds (after skip characters) and unfit holds none
    /// yet. A column past the line holds none.
    void checkFloatField(int column, const char* what, UnfitField& unfit, int skip = 0);
    /// Notes the line read last in unfit when it was cut, in place of what
    /// unfit held; whether it was.
    bool checkLineLength(UnfitField& unfit);
    /// Checks the columns of a point line read as numbers: the position,
    /// the colour columns, the sizes, the texture coordinates and the data
    /// attributes of a number per point (exponential ones keep their
    /// logarithm, which fits); and its length.
    void checkPointLine(UnfitField& unfit);
    /// Reports that record (counted from 0) is left out for the field:
    /// "<type>: record <n> of <file>, line <line>: <word> does not fit
    /// <what>; the record is left out.", or for a cut line "<type>: record
    /// <n> of <file>, line <line> is longer than 99999 characters; the
    /// record and those after it are left out."
    void reportRecordLeftOut(int record, const UnfitField& unfit);
    /// The colour of a palette entry or an RGB triple for the colour table's
    /// constant colour.
    const float* constantRGB() const;

    /// The per-record sizes are in use (SIZE COLUMN, PER_RECORD, COLUMNS
    /// with C), and the arrays along x, y, z.
    bool hasSizes;
    bool hasSizesX;
    bool hasSizesY;
    bool hasSizesZ;

    /// Writes a value for a record file: "%g" when that reads back the same
    /// value, else all the digits it needs.
    static std::string numberText(float value);
    static std::string numberText(double value);
    /// A text written between double quotes; false for a text that holds a
    /// double quote, which the reader could not read back.
    static bool quotedText(const std::string& text, std::string& out);
    /// Reports a text that cannot be saved; answers 1.
    int refuseText(int record);

    /// What the shared header writes for the colour of each point line, so
    /// that the type's record writer puts the same columns there.
    enum class SavedColour { None,
                             Value,
                             Code,
                             RGB,
                             Texture,
                             TextureST };
    SavedColour savedColour() const;

    /// Draws the point handle of a data point: a GL point of the size in
    /// the style's colour (0 yellow, 1 red for the selected point, 2 blue,
    /// 3 grey), then a grey point two pixels larger.
    static void drawPointHandle(const DrawContext& context, const kyrx::Point<double>& point, int style, float size);
    /// Sets up the state of a drawing pass, which the guard puts back: the
    /// colours, normals and texture coordinates the pass sends, the items
    /// it sets of its own from record to record, and the modes the texture
    /// of the colours switches as it is enabled and disabled.
    void beginPass(DrawStateScope& state, std::initializer_list<DrawState::Item> own) const;
    /// Each colour-table colour becomes the table's colour of its value
    /// plus the base.
    void refreshTableColours(std::vector<std::array<unsigned char, 4>>& colours, const std::vector<float>& values,
                             float base);
    /// The base of colour-table values: the object's height with AS_HEIGHT.
    float tableBase();
    /// Fires objectChanged, so that every window redraws.
    static void fireObjectChanged();

    /// The bounding box, in scene coordinates: the type adds its points
    /// (local coordinates) with boxAdd after beginBox, then endBox. The box
    /// moves with the object's position. A point whose position is no
    /// finite number lies in no box; boxSkipped counts them.
    virtual void recomputeBox() {}
    void beginBox()
    {
        boxEmpty = true;
        boxSkipped = 0;
    }
    void boxAdd(const kyrx::Point<double>& local);
    void endBox();
    /// After reading: says how many points the box left out, if any.
    void reportPointsOutOfBox();
    bool boxEmpty = true;
    long boxSkipped = 0;
    kyrx::Point<double> boxOrigin;

    float constantColor[3];
    std::vector<DataDefinition> dataDefinitions;
    int numDataAttributes;
    std::vector<DataRepository> dataRepository;
    std::vector<std::string> dataNames;
    int numColumnSlots;
    std::vector<int> columnSlots;
    int numRecords;
    int recordCapacity;
    int numColumns;
    std::vector<float> sizes;
    float sizeScale;
    std::vector<float> sizesX;
    std::vector<float> sizesY;
    std::vector<float> sizesZ;
    std::vector<std::string> texts;
    int colorMode;
    int sizeMode;
    int textMode;
    int highResNext;
    int selectedLine;
    int selectedPoint;
    int pickDepth;
    float trailingSection;
    int trailingFirst;
    int trailingLast;
    int timeAttribute;
    double timeAttributeOffset;
    double timeAttributeScale;
    /// Data attributes are hidden from the attribute list (triangle data).
    bool dataAttributesHidden;

private:
    int colorLine(char** fields);
    int sizeLine(char** fields);
    int textLine(char** fields);
    int dataLine(char** fields);
    /// The keyword of field i (reported by the lookup when unknown), or -1.
    int argumentWord(int i);
    /// The number of the object's own attributes (before the data ones).
    int ownAttributes() const { return ownAttributeCount; }
    int ownAttributeCount;
    int visibleDataAttributes() const { return dataAttributesHidden ? 0 : numDataAttributes; }
    void writeColorLine(std::FILE* file);
    void writeSizeLine(std::FILE* file);

    friend struct GeoDataWords;
};

#endif
