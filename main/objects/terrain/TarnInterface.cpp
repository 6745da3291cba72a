// A terrain grid's Tcl words (told through `ky tellObject`) and its lines
// in the information panel.
#include "objects/terrain/Tarn.h"

#include "engine/event/InputMediator.h"
#include "engine/model/ObjectViews.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/scene/Scene3D.h"
#include "engine/texture/TextureMap.h"
#include "objects/terrain/DynamicTides.h"
#include "objects/terrain/RubberbandInteractor.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"
#include "utilities/DottedAddress.h"
#include "utilities/Report.h"

#include <cstdlib>
#include <cstring>

namespace {

// Announces a change made by a word. The event is dropped when there is no mediator, so a word
// still succeeds without one.
void trigger(unsigned code)
{
    if (globalInputMediator) globalInputMediator->Trigger(code, nullptr, nullptr);
}

// Gives the object's address as Tcl text. A null object and an object without an address both give
// {}, the Tcl spelling of an empty value, so callers need no check of their own.
std::string addressOf(Object* object)
{
    DottedAddress* address = object ? object->getAddress() : nullptr;
    return address ? address->getAddress() : std::string("{}");
}

} // namespace

// The words, in the order in which `list` names them.
struct TarnWords {
    static int fuse(Tarn& t, const CommandWords&)
    {
        if (Scene3D* scene = Scene3D::mainScene) scene->Fuse(&t);
        trigger(Scene3D::sceneChangedEvent());
        return TCL_OK;
    }

    static int restore(Tarn& t, const CommandWords&)
    {
        t.RestoreFusionHoles();
        return TCL_OK;
    }

    // w[1] is the first argument and count() the number of arguments. The mode is static, shared
    // by the terrain grids, while zoneSize and zoneExtension belong to the grid addressed:
    // "highres hybrid 50" sets mode 2 for all and size 50 for this one.
    static int highres(Tarn& t, const CommandWords& w)
    {
        const std::string mode = w[1];
        if (mode == "off") {
            Tarn::useHighResZone = 0;
        } else if (mode == "on") {
            Tarn::useHighResZone = 1;
        } else if (mode == "hybrid") {
            Tarn::useHighResZone = 2;
            // Without a size the grid keeps the zoneSize it had.
            if (w.count() >= 2) t.zoneSize = w.integer(2);
        } else if (mode == "extendZone") {
            if (w.count() >= 2) t.zoneExtension = static_cast<float>(w.real(2));
            // Answers the factor in force, so the word without a number is a query.
            return w.answer(formatC("%f", static_cast<double>(t.zoneExtension)));
        } else {
            // A word that is no mode name is taken as the size itself: "highres 200" sets zoneSize
            // to 200 and switches the zone on.
            t.zoneSize = w.integer(1);
            Tarn::useHighResZone = 1;
        }
        trigger(Scene3D::objectChangedEvent());
        return TCL_OK;
    }

    static int getat(Tarn& t, const CommandWords& w)
    {
        float x = static_cast<float>(w.real(1)), y = static_cast<float>(w.real(2));
        // "data" asks for the nearest node with alternate values allowed, answered as three
        // coordinates. Without it the answer is one height, interpolated and without alternate
        // values.
        if (w.count() == 3 && std::strcmp(w[3], "data") == 0) {
            double point[3];
            // noHeight, -10000000, is a whole number below 2^24 in magnitude, so it survives the
            // float exactly and the comparison below holds. point has no initial values and may be
            // read only after that test.
            float h = t.GetHeightAt(x, y, point, 1);
            // Off the grid or on an empty cell there is no point to answer.
            if (h <= TarnGrid::noHeight) return w.answer(formatC("%f", TarnGrid::noHeight));
            return w.answer(formatC("%f %f %f", point[0], point[1], point[2]));
        }
        return w.answer(formatC("%f", static_cast<double>(t.GetHeightAt(x, y, nullptr, 0))));
    }

    static int normals(Tarn&, const CommandWords& w)
    {
        const std::string mode = w[1];
        if (mode == "precomputed")
            TarnGrid::normalsOnTheFly = false;
        else if (mode == "onTheFly")
            TarnGrid::normalsOnTheFly = true;
        else
            return w.error("Usage: normals {precomputed | onTheFly}");
        trigger(Scene3D::objectChangedEvent());
        return TCL_OK;
    }

    static int texture(Tarn& t, const CommandWords& w)
    {
        if (w.count() != 1 || std::strcmp(w[1], "ensureBuilt") != 0) return w.error("Usage: texture ensureBuilt");
        // The shared pointer keeps the texture alive while it is built. A grid without a texture
        // is no error.
        if (boost::shared_ptr<TextureMap> texture = t.GetCurrentTexture()) texture->EnsureBuilt();
        return TCL_OK;
    }

    // Attaches tides when given an argument, then answers the address of what is attached; without
    // an argument it only answers.
    static int tides(Tarn& t, const CommandWords& w)
    {
        if (w.count() >= 1) {
            DynamicTides* tides = nullptr;
            bool otherType = false;
            int code = DynamicTides::named(w, 1, tides, &otherType);
            if (code != TCL_OK) {
                // An object of another type leaves the grid without tides.
                if (otherType) t.setDynamicTides(nullptr);
                return code;
            }
            t.setDynamicTides(tides);
            trigger(Scene3D::objectChangedEvent());
        }
        // Read back through the getter, which checks that the object still exists, so tides
        // deleted in the meantime are answered as {}.
        DynamicTides* attached = t.getDynamicTides();
        return w.answer(attached ? addressOf(attached) : std::string("{}"));
    }

    static int shadeExaggeration(Tarn& t, const CommandWords& w)
    {
        if (w.count() >= 1) {
            t.shadeExaggeration = static_cast<float>(w.real(1));
            // Precomputed normals are stored with the shading factor in them and must be computed
            // again when it changes. Progress starts at 80, where the reading of rows ends.
            if (!TarnGrid::normalsOnTheFly) t.CalculateNormals(Object::lastHeightExaggeration, 80);
            trigger(Scene3D::objectChangedEvent());
        }
        return w.answer(formatC("%f", static_cast<double>(t.shadeExaggeration)));
    }

    // Columns come before rows, and omitted trailing arguments take defaults: "copy 2 3" calls
    // createCopy(2, 3, -1, -1). A null result is answered as {}.
    static int copy(Tarn& t, const CommandWords& w)
    {
        int c1 = w.count() >= 1 ? w.integer(1) : 0;
        int r1 = w.count() >= 2 ? w.integer(2) : 0;
        int c2 = w.count() >= 3 ? w.integer(3) : -1;
        int r2 = w.count() >= 4 ? w.integer(4) : -1;
        Tarn* made = t.createCopy(c1, r1, c2, r2);
        return w.answer(made ? addressOf(made) : std::string("{}"));
    }

    static int rubberband(Tarn& t, const CommandWords& w)
    {
        if (!tarnRubberband) return notAvailable(w, "Rubber bands on terrain grids");
        tarnRubberband->attachToTarn(&t);
        return TCL_OK;
    }

    static int baseColor(Tarn&, const CommandWords& w) { return Tarn::baseColorWord(w); }

    // The table is built on the first call, so enrolment during static initialization does not
    // depend on the order of initialization. The two numbers are the least and the most arguments,
    // -1 meaning no upper limit; the words index w[1] and beyond relying on the minimum.
    static const CommandTable<Tarn>& table()
    {
        static const CommandTable<Tarn> words{
            {"fuse", 0, -1, "usage: fuse", fuse},
            {"restore", 0, -1, "usage: restore", restore},
            {"highres", 1, -1, "usage: highres {on | <size> | off | hybrid <size> | extendZone <factor>", highres},
            {"getat", 2, -1, "usage: getat <x> <y>", getat},
            {"normals", 1, -1, "Usage: normals {precomputed | onTheFly}", normals},
            {"texture", 1, 1, "Usage: texture ensureBuilt", texture},
            {"tides", 0, -1, "usage: tides [<address> | {}]", tides},
            {"shadeExaggeration", 0, -1, "usage: shadeExaggeration [<factor>]", shadeExaggeration},
            {"copy", 0, -1, "usage: copy [<c1> [<r1> [<c2> [<r2>]]]]", copy},
            {"rubberband", 0, -1, "usage: rubberband", rubberband},
            {"baseColor", 0, -1, "usage: baseColor [<r> [<g> [<b> [<a>]]]]", baseColor},
        };
        return words;
    }
};

// Exists for its initializer, which enrols the words before main code uses them. It hands over the
// function, not the table.
[[maybe_unused]] const bool tableListed = enrolWords("Tarn", &TarnWords::table);

int Tarn::baseColorWord(const CommandWords& w)
{
    // Argument i goes to component i - 1, and the limit of 4 keeps the index inside the colour.
    // Components not given stay: "baseColor 0.5 0.2" changes red and green and leaves blue and
    // alpha.
    for (int i = 1; i <= w.count() && i <= 4; ++i) surfaceColor[i - 1] = static_cast<float>(w.real(i));
    trigger(Scene3D::objectChangedEvent());
    const float* c = surfaceColor;
    return w.answer(formatC("%f %f %f %f", c[0], c[1], c[2], c[3]));
}

// The grid's own words come first; a word that run does not take goes to Object, so a name in both
// is answered here.
int Tarn::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    if (TarnWords::table().run(*this, argc, argv, 0, interp, code)) return code;
    return Object::perform(argc, argv, interp);
}

int Tarn::list(Tcl_Interp* interp)
{
    Tcl_AppendResult(interp, TarnWords::table().list().c_str(), static_cast<char*>(nullptr));
    return Object::list(interp);
}

DynamicTides* Tarn::getDynamicTides() const
{
    // The stored pointer can outlive its object, so it is looked up before being handed out;
    // callers must expect null.
    return DynamicTides::exists(dynamicTides) ? dynamicTides : nullptr;
}

void Tarn::ShowInfo(unsigned*, int)
{
    Scene3D* scene = Scene3D::mainScene;
    if (!scene || ObjectViews::installed().interfaceType() == 2) return;
    ObjectRegistrationEntry* entry = getRegistrationEntry();
    std::string file = GetFilename().empty() ? std::string("<none>") : GetFilename().string();
    Placement at = placement();
    // n nodes span n - 1 cells, hence the subtraction. The product is formed in double, which
    // avoids integer overflow on large grids, and dividing by 1000000 turns square metres into
    // square kilometres: 101 x 201 nodes at 10 m give 100 * 200 * 100 / 1000000 = 2.00.
    double area = static_cast<double>(cellSize) * cellSize * (cols - 1.0) * (rows - 1.0) / 1000000;
    scene->appendInfo(formatC("Type:\t%s\n", entry ? entry->className.c_str() : "Tarn"), false);
    scene->appendInfo("Name:\t" + GetLabel() + "\n", false);
    scene->appendInfo("File:\t" + file + "\n", false);
    scene->appendInfo(formatC("GeoRef:\t%f, %f, %f\n", at.x, at.y, at.z), false);
    scene->appendInfo(formatC("Row x Col:  %i x %i\n", rows, cols), false);
    scene->appendInfo(formatC("Resolution: %.2f m\n", static_cast<double>(cellSize)), false);
    scene->appendInfo(formatC("Area:\t%.2f sq.km\n", area), false);
    scene->appendInfo("Texture:" + (customTexture ? customTexture->GetLabel() : std::string("<default>")) + "\n",
                      false);
    scene->appendInfo("--------------------\n", false);
}

// Reports the stored values in one message, southern row first. They are raw: heights above the
// origin, negative for hidden cells and 0 for empty ones.
void Tarn::print()
{
    // GetValue indexes the heights unchecked, so a grid without arrays must stop here.
    if (!hasGrid()) return;
    std::string text;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) text += formatC("%f , ", static_cast<double>(GetValue(c, r)));
        text += "\n";
    }
    report(Severity::Warning, text);
}
