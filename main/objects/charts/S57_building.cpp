#include "objects/charts/S57_building.h"

#include "engine/window/ToglWindow.h"
#include "engine/window/Window3D.h"
#include "objects/charts/S57_landmark.h"
#include "utilities/CLocale.h"

#include "ogr/Point.h"

#include <GL/glew.h>

#include <GL/freeglut.h>

ObjectRegistrationEntry* S57_buildingRegistrationEntry = nullptr;

S57_building::S57_building() : function(0), textOffset(0)
{
    pointSize = 3.0;
    height = 0.0;
}

S57_building::~S57_building() = default;

Object* S57_building::instantiate()
{
    return new S57_building;
}

void S57_building::registerType()
{
    registerChartType<S57_building>(S57_buildingRegistrationEntry, "S57_building");
}

ObjectRegistrationEntry* S57_building::getRegistrationEntry()
{
    return S57_buildingRegistrationEntry;
}

void S57_building::SetAttributes(kyrx::ogr::Feature feature, const S57_LayerInfo& row, int index)
{
    const float brown[3] = {0.4f, 0.3f, 0.2f};
    SetColour(brown);
    S57_object::SetAttributes(feature, row, index);
    if (!kyrx::ogr::Point(feature.GetGeometry()) && !(height > 0.0)) height = 3.0;
    if (auto f = feature["FUNCTN"]) function = f.GetValue<int>();
}

void S57_building::DrawLowRes(float detail, Window3D* window)
{
    S57_object::DrawLowRes(detail, window);
    if (hiddenByScale(window)) return;
    if (height > 0.0) {
        glPushMatrix();
        glTranslated(0.0, 0.0, height);
        S57_object::DrawLowRes(detail, window);
        glPopMatrix();
    }
    if (function < 1) return;
    const char* text = S57_landmark::functionName(function);
    if (textOffset == 0) {
        const int width = ToglWindow::printingWidth(text, GLUT_BITMAP_HELVETICA_10);
        textOffset = static_cast<int>(-width / 2.0);
    }
    if (ToglWindow* printer = window ? window : mainWindow)
        printer->printAt(0.0, 0.0, static_cast<float>(height + 10.0), text, 1, GLUT_BITMAP_HELVETICA_10, textOffset,
                         0, false);
}

void S57_building::ShowS57Info(Scene3D* scene)
{
    appendNamed(scene, "Function:\t%s\n", named(S57_landmark::functions, function));
}
