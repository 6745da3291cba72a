#ifndef KYRX_OBJECTS_CHARTS_S57_OBJECT_H
#define KYRX_OBJECTS_CHARTS_S57_OBJECT_H

#include "engine/model/Object.h"
#include "objects/charts/ChartProjector.h"
#include "objects/charts/S57_LayerInfo.h"

#include "kyrx/math/Point.h"
#include "kyrx/ogr/CoordinateTransformation.h"
#include "kyrx/ogr/Feature.h"
#include "kyrx/ogr/Geometry.h"
#include "kyrx/ogr/SpatialReference.h"

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ChartBatch;
class S57_LayerMap;
class Scene3D;

/// The base of every chart-feature object: one feature of an S-57 chart
/// cell, made by its chart layer through the catalogue. It keeps the
/// feature's geometry in scene coordinates relative to its position, the
/// common S-57 attributes, a colour, point size, line width, scale limit
/// and height; it draws itself as lines, rings, walls, points or poles and
/// writes its information text when picked.
///
/// A layer fills each new feature in this order: InitializeFor with the
/// layer's acronym, ProcessGeometry (or placeGeometry, for a feature read
/// in a run), SetAttributes; once the whole cell is read, resolveReferences.
class S57_object : public Object {
public:
    /// An LNAM index of a cell: long name to feature, owning nothing.
    using LnamMap = std::map<std::string, S57_object*>;

    S57_object();
    ~S57_object() override;

    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;
    /// A feature lives in its cell, which no writer here can write.
    bool writesOwnFormat() const override { return false; }

    /// Draws the feature as a batch of its own would (see addDrawing).
    void DrawLowRes(float detail, const DrawContext& context) override;
    /// A chart feature draws nothing over the view, and its layer asks
    /// none of its features to (see S57Layer::DrawOrtho).
    void DrawOrtho(const DrawContext&) final {}
    void ShowInfo(unsigned* names, int count) override;

    /// Adds the feature's drawing to its layer's batch, placed by its pose;
    /// false, with nothing added, when the feature draws itself: while it
    /// is selected or drawn as a wire frame, with a transparency level, an
    /// extra drawn around it or a history, with a pose that does more than
    /// translate, and where its kind draws more than a batch holds.
    bool gather(ChartBatch& batch);
    /// Whether gather would add the feature's drawing to the batch.
    bool gatherable(const ChartBatch& batch);
    /// Adds the feature's drawing to the batch as gather does, the feature
    /// being gatherable.
    void gatherInto(ChartBatch& batch);
    /// Records a high-resolution drawing in the pass as DrawHighRes does,
    /// for a feature drawn in a batch (with the eye that ends a stereo
    /// pair); answers whether it is done.
    int drewHighRes(int pass, int dominantEye);
    /// Chart features are drawn this high above the chart.
    static constexpr double lift = 4.5;

    /// Writes the feature's S-57 lines of information text.
    virtual void ShowS57Info(Scene3D* scene);
    /// Prepares the feature for the object class of its layer; nothing here.
    virtual void InitializeFor(const std::string& acronym);
    /// Reads the common attributes; index counts the layer's features from 0.
    virtual void SetAttributes(kyrx::ogr::Feature feature, const S57_LayerInfo& row, int index);
    /// Completes the feature once its whole cell is read: the text
    /// description file beside the cell replaces its name.
    virtual void resolveReferences(LnamMap& lnamMap, const boost::filesystem::path& directory);

    /// Projects the feature's geometry from the layer's (or the geometry's
    /// own) reference into the scene's; the position goes on the first
    /// vertex and the vertices become offsets from it.
    /// The geometry's own reference replaces the layer's, unless it is the
    /// layer's (sharesLayerReference), which the object then shares.
    void ProcessGeometry(kyrx::ogr::Geometry geometry, kyrx::ogr::SpatialReference reference,
                         bool sharesLayerReference = false);
    /// The reference a geometry's points are in: its own, unless it shares
    /// the layer's (or has none).
    static kyrx::ogr::SpatialReference referenceOf(const kyrx::ogr::Geometry& geometry,
                                                   const kyrx::ogr::SpatialReference& reference,
                                                   bool sharesLayerReference);
    /// The points of a geometry a feature keeps, in place of what the
    /// points held: a polygon's rings (the outer one flat, the others at
    /// -Z, with where each ends), a line's or a group's points at -Z, or a
    /// point; then the position, the first point at height 0. Shape::none,
    /// and no points, for anything else.
    static ChartProjector::Shape gatherGeometry(const kyrx::ogr::Geometry& geometry, ChartProjector::Points& points);
    /// How points in the reference reach the scene, and (projected) through
    /// which transformation. One transformation, made when first needed,
    /// serves the features of one reference.
    static ChartProjector::Route routeInto(const kyrx::ogr::SpatialReference& reference,
                                           kyrx::ogr::CoordinateTransformation& through);
    /// Takes the geometry of the run's part at index as ProcessGeometry
    /// does: its reference, position, vertices and extent; points the
    /// run did not convert in silence are converted here.
    void placeGeometry(const ChartProjector::Run& run, std::size_t index);
    void SetColour(const float* rgb);
    /// The RGB triple of an S-57 colour code; white for codes outside 1..13.
    static void DecodeColour(int code, float* rgb);

    /// The catalogue row of an acronym, else the empty row.
    static const S57_LayerInfo& getLayerInfo(const std::string& acronym);
    /// The one catalogue of the process.
    static const S57_LayerMap& catalogue();
    /// The feature's long name (LNAM), empty when it has none.
    std::string getLNAM() const;

    /// Appends the integer of every comma-separated piece of the text.
    static void parseIntList(const std::string& text, std::vector<int>& list);
    /// The purpose line of the special-purpose categories ("Purpose:\t...\n");
    /// false, and the line untouched, when no category names a purpose.
    bool generateSpecialPurposeString(std::string& line) const;

    /// The S-57 colour names, row 0 for no colour.
    static const char* const colorName[14];

    // What the feature holds (read by the interface, the cell and tests).
    const float* getColour() const { return colour; }
    bool usesColour() const { return useColour; }
    int getColourCode() const { return colourCode; }
    int getColourPattern() const { return colourPattern; }
    const std::vector<int>& getColours() const { return extrasOrNone().colours; }
    const std::vector<int>& getCategories() const { return extrasOrNone().categories; }
    int getStatus() const;
    double getPointSize() const { return pointSize; }
    double getLineWidth() const { return lineWidth; }
    float getMinScale() const { return minScale; }
    double getHeight() const { return height; }
    bool isClosed() const { return closed; }
    bool isLinear() const { return linear; }
    const std::vector<kyrx::Point<float>>& getVertices() const { return vertices; }
    const std::vector<std::vector<kyrx::Point<float>>>& getInteriorRings() const;
    const std::string& getInform() const;
    const std::string& getTextDescription() const;
    const std::vector<std::string>& getLongNameRefs() const;
    bool isPicking() const { return picking != 0; }

    /// Feet per metre, for the information texts.
    static const double feetPerMetre;

protected:
    /// The name of a code in a value-name table, or null for a code outside it.
    template <std::size_t N>
    static const char* lookup(const char* const (&table)[N], int code)
    {
        return code >= 0 && static_cast<std::size_t>(code) < N ? table[code] : nullptr;
    }
    /// The same for a value: codes below 1 (no value) give null too.
    template <std::size_t N>
    static const char* named(const char* const (&table)[N], int code)
    {
        return code >= 1 ? lookup(table, code) : nullptr;
    }
    /// Appends the line of the format with the name, when there is a name.
    static void appendNamed(Scene3D* scene, const char* format, const char* name);
    /// Appends one piece of information text to the scene's panel.
    static void append(Scene3D* scene, const std::string& text);
    /// The scene whose panel shows information texts, or null.
    static Scene3D* infoScene();
    /// Whether the view scale hides the feature (never without a window;
    /// a window without a view has scale 0).
    bool hiddenByScale(const DrawContext& context) const;
    /// Whether the feature draws more than a batch holds in the batch's
    /// view; none does here.
    virtual bool drawsItself(const ChartBatch& batch);
    /// Adds what the feature draws, lifted above the chart and without
    /// lighting: its lines and rings (walls up to its height when seen
    /// obliquely) or its point (on a pole up to its height), wider or
    /// larger while selected and three times the point size while picked.
    /// Nothing when the view's scale hides it.
    virtual void addDrawing(ChartBatch& batch);
    /// Told, once placeGeometry has set the vertices, the points of the
    /// feature's geometry as read (before any projection): count of them
    /// from first in read, the last the position. Nothing here.
    virtual void placedFrom(const ChartProjector::Points& read, std::size_t first, std::size_t count);
    /// The colour times the chart brightness factor becomes the batch's colour.
    static void applyDimmed(ChartBatch& batch, const float* rgb);
    /// Sets the GL colour to the colour times the chart brightness factor.
    static void applyDimmed(const float* rgb);
    void setSelectedFlag(bool on) { selected = on ? 1 : 0; }

    std::vector<kyrx::Point<float>> vertices;
    /// The long name as S-57 writes it, sixteen upper-case hexadecimal
    /// digits (agency, feature number and subdivision), held as the number
    /// they spell; any other long name is kept as text among the extras.
    std::uint64_t longNameDigits = 0;
    /// What fewer features still carry (holes, remarks, a long name that is
    /// not sixteen digits, status and condition codes).
    struct Rare {
        std::vector<std::vector<kyrx::Point<float>>> interiorRings;
        std::string inform;
        std::string textDescription;
        std::string longName;
        int status = 0;
        int visualConspicuity = 0;
        int radarConspicuity = 0;
        int condition = 0;
        int construction = 0;
        int product = 0;
        int waterLevel = 0;
    };
    /// What few features carry (categories, colour lists, references to
    /// others, and the rarer part), made for the feature that has any of it.
    struct Extras {
        std::vector<int> categories;
        std::vector<int> colours;
        std::vector<std::string> longNameRefs;
        std::unique_ptr<Rare> rare;
    };
    std::unique_ptr<Extras> extras;
    Extras& ensureExtras();
    const Extras& extrasOrNone() const;
    bool hasRare() const { return extras && extras->rare; }
    Rare& ensureRare();
    const Rare& rareOrNone() const;
    /// The categories (or colours) become the integers of the comma-separated
    /// list; a feature without any makes no extras for it.
    void setCategories(const std::string& list);
    void setColours(const std::string& list);
    void setList(std::vector<int> Extras::*field, const std::string& text);
    void setLongName(const std::string& text);
    double height;
    // The fields of four bytes and less last, so that the kinds of feature
    // begin their own in the words these leave.
    float colour[3];
    int colourCode;
    int colourPattern;
    float pointSize;
    float lineWidth;
    float minScale;
    bool useColour;
    bool closed;
    bool linear;
    bool hasLongNameDigits = false;
};

#endif
