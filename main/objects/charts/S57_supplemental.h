#ifndef KYRX_OBJECTS_CHARTS_S57_SUPPLEMENTAL_H
#define KYRX_OBJECTS_CHARTS_S57_SUPPLEMENTAL_H

#include "objects/charts/S57_object.h"

#include <memory>
#include <string>
#include <vector>

/// The equipment a beacon, buoy or landmark carries, a chart feature of its
/// own: a light, fog signal, daymark, topmark, radar reflector,
/// retro-reflector or racon. Once the structure that names it in its
/// LNAM_REFS attaches it, its characteristics are a section of the
/// structure's information, picking it shows the structure's information,
/// and it is drawn selected while the structure is.
class S57_beacon;

class S57_supplemental : public S57_object {
public:
    /// The kinds of equipment, by the acronym of their layer.
    enum Kind { supplemental,
                daymark,
                fogSignal,
                light,
                radarReflector,
                retroReflector,
                racon,
                topmark };

    S57_supplemental();
    ~S57_supplemental() override;

    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    int list(Tcl_Interp* interp) override;
    void DrawLowRes(float detail, const DrawContext& context) override;
    void ShowInfo(unsigned* names, int count) override;
    void ShowS57Info(Scene3D* scene) override;
    void InitializeFor(const std::string& acronym) override;
    void SetAttributes(kyrx::ogr::Feature feature, const S57_LayerInfo& row, int index) override;

    /// The structure that carries the equipment (the last one to attach it).
    void setParentS57(S57_object* parent) { parentS57 = parent; }
    S57_object* getParentS57() const { return parentS57; }
    /// A structure lists the equipment, or forgets it as it goes away (its
    /// parent link goes with it when it is the parent).
    void listedBy(S57_beacon* structure);
    void unlistedBy(S57_beacon* structure);

    int getType() const { return type; }
    float getSector1() const { return sector1; }
    float getSector2() const { return sector2; }
    float getSignalPeriod() const { return signalPeriod; }
    float getRange() const { return range; }
    const std::vector<int>& getLightVisibility() const { return lightVisibility; }

protected:
    /// Equipment drawn selected with its structure draws itself.
    bool drawsItself(const ChartBatch& batch) override;

private:
    int type;
    int topMarkShape;
    int signalGeneration;
    float signalPeriod;
    float range;
    int lightExhibition;
    int lightCharacteristic;
    float sector1;
    float sector2;
    S57_object* parentS57;
    /// The signal's grouping, sequence and radar wavelength texts, made
    /// for the equipment that has any.
    struct Texts {
        std::string signalGroup;
        std::string signalSequence;
        std::string radarWavelength;
    };
    std::unique_ptr<Texts> texts;
    const Texts& textsOrNone() const;
    /// Stores a text of the signal; an empty one makes no texts for it.
    void setText(std::string Texts::*field, std::string text);
    std::vector<int> lightVisibility;
    /// Every structure whose list holds the equipment, owning none.
    std::vector<S57_beacon*> structures;
};

#endif
