#ifndef KYRX_OBJECTS_CHARTS_S57LAYER_H
#define KYRX_OBJECTS_CHARTS_S57LAYER_H

#include "engine/model/ObjectCollection.h"
#include "objects/charts/S57_object.h"

#include "ogr/Feature.h"
#include "ogr/Layer.h"

/// The features of one object class of a chart cell: a collection that
/// makes one chart-feature object per feature of its layer, of the scene
/// class the catalogue names for the layer's acronym, and enters each in
/// the cell's LNAM index. A layer whose class has no scene class stays
/// empty. Sounding layers start hidden.
class S57Layer : public ObjectCollection {
public:
    /// Reads the whole layer; publishFeatures is the cell's publishObjects.
    S57Layer(kyrx::ogr::Layer layer, bool publishFeatures, S57_object::LnamMap& lnamMap);
    ~S57Layer() override;

    int GetObjectCount() const { return objectCount; }
    /// Lists the fields of a feature on the error stream (a diagnostic).
    void DumpAttributes(kyrx::ogr::Feature feature) const;

private:
    int objectCount;
};

#endif
