/*
 * Reads a bridge's category and clearances and draws it in up to three passes of the base class
 * drawing: the outline on the chart, the deck at the closed clearance and a wireframe up to the
 * open one. A bridge without a positive closed clearance goes through the base drawing once, like
 * other features. The passes are steered by the members useColour, height and lineWidth, which are
 * changed between them and set back by the end.
 */
#include "objects/charts/S57_bridge.h"

#include "engine/model/ObjectType.h"
#include "objects/charts/S57.h"
#include "utilities/CLocale.h"

#include "kyrx/ogr/FieldName.h"

#include <GL/glew.h>

namespace {

// The attributes read here, by their S-57 acronyms; each is found in a
// layer's layout once.
const kyrx::ogr::FieldName CATBRG("CATBRG");
const kyrx::ogr::FieldName VERCCL("VERCCL");
const kyrx::ogr::FieldName VERCLR("VERCLR");
const kyrx::ogr::FieldName VERCOP("VERCOP");

} // namespace

// The row is the CATBRG code. opens() relies on this order: its range of 2 to 5 covers Opening,
// Swing, Lifting and Bascule.
const char* const S57_bridge::bridgeCategoryString[13] = {"Unknown", "Fixed", "Opening", "Swing",
                                                          "Lifting", "Bascule", "Pontoon", "Draw bridge",
                                                          "Transporter", "Foot bridge", "Viaduct", "Aqueduct",
                                                          "Suspension"};

S57_bridge::S57_bridge()
    : category(0), clearanceClosed(0.0f), clearanceOpen(0.0f), chartsClosed(false), chartsOpen(false)
{
}

S57_bridge::~S57_bridge() = default;

void S57_bridge::registerType() { ObjectType<S57_bridge>::registerAs("S57_bridge", "", defaultContextMenu); }

ObjectRegistrationEntry* S57_bridge::getRegistrationEntry() { return ObjectType<S57_bridge>::entry(); }

void S57_bridge::SetAttributes(kyrx::ogr::Feature feature, const S57_LayerInfo& row, int index)
{
    S57_object::SetAttributes(feature, row, index);
    auto f = feature[CATBRG];
    // Without a category the clearances are not read either, so both stay 0 and the bridge is
    // drawn as a plain feature.
    if (!f) return;
    category = f.GetValue<int>();
    if (opens()) {
        // The two clearances are read separately, since a chart may give one without the other.
        if (auto closedClearance = feature[VERCCL]) {
            clearanceClosed = static_cast<float>(closedClearance.GetValue<double>());
            chartsClosed = true;
        }
        if (auto openClearance = feature[VERCOP]) {
            clearanceOpen = static_cast<float>(openClearance.GetValue<double>());
            chartsOpen = true;
        }
    } else if (auto clearance = feature[VERCLR]) {
        clearanceOpen = static_cast<float>(clearance.GetValue<double>());
        // A bridge that does not open has one clearance for both states. The equal values make
        // DrawLowRes leave out the wireframe.
        clearanceClosed = clearanceOpen;
        chartsClosed = chartsOpen = true;
    }
}

bool S57_bridge::drawsItself(const ChartBatch&)
{
    // This has to stay the same condition as in DrawLowRes, which draws the raised deck for just
    // these bridges.
    return clearanceClosed > 0.0f;
}

void S57_bridge::DrawLowRes(float detail, const DrawContext& context)
{
    if (hiddenByScale(context)) return;
    // Written as a negation so that a clearance that is not a number also takes the plain path.
    if (!(clearanceClosed > 0.0f)) {
        S57_object::DrawLowRes(detail, context);
        return;
    }
    const float ground[3] = {0.5f, 0.6f, 0.7f};
    useColour = false;
    // The outline lies flat on the chart, so no height may be left over when it is drawn.
    height = 0.0;
    applyDimmed(ground);
    S57_object::DrawLowRes(detail, context);

    useColour = true;
    glPushMatrix();
    // The lift stays in the matrix until glPopMatrix, so the deck and the wireframe both start at
    // the closed clearance.
    glTranslated(0.0, 0.0, clearanceClosed);
    lineWidth = 2.0;
    S57_object::DrawLowRes(detail, context);
    lineWidth = 1.0;

    if (clearanceOpen != clearanceClosed) {
        const float span[3] = {0.8f, 0.7f, 0.5f};
        useColour = false;
        applyDimmed(span);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        // Only the difference is needed because the matrix is already raised: 5 closed and 12 open
        // give a wall 7 high, from 5 to 12.
        height = static_cast<double>(clearanceOpen) - static_cast<double>(clearanceClosed);
        S57_object::DrawLowRes(detail, context);
        // The polygon mode is global GL state, and without this line later shapes would be drawn
        // as wireframes too.
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        useColour = true;
    }
    glPopMatrix();
    height = 0.0;
}

void S57_bridge::ShowS57Info(Scene3D* scene)
{
    // A category beyond the table is shown as unknown.
    const char* name = lookup(bridgeCategoryString, category);
    append(scene, formatC("Category:\t%s\n", name ? name : bridgeCategoryString[0]));
    // Only the clearances the chart gives are shown.
    if (!opens()) {
        // One flag is enough here, since SetAttributes sets both together for a bridge that does
        // not open.
        if (chartsClosed) append(scene, formatC("Clearance:\t%.2fm\n", clearanceClosed));
    } else if (chartsClosed && chartsOpen) {
        append(scene, formatC("Clearance:\t%.2fm(closed) - %.2fm(open)\n", clearanceClosed, clearanceOpen));
    } else if (chartsClosed) {
        append(scene, formatC("Clearance:\t%.2fm(closed)\n", clearanceClosed));
    } else if (chartsOpen) {
        append(scene, formatC("Clearance:\t%.2fm(open)\n", clearanceOpen));
    }
}
