#ifndef KYRX_OBJECTS_CURRENTS_CURRENT_H
#define KYRX_OBJECTS_CURRENTS_CURRENT_H

#include "engine/model/ObjectCollection.h"

#include "kyrx/Budget.h"

#include <string>
#include <vector>

/// One ocean-current model, read from its scene element and the netCDF
/// file that travels with the scene. It holds what every level of the
/// model shares (the grid of square cells, the time axis, the sigma
/// levels, the tide elevations, the bottom grid and the name of the
/// object that gives the free surface) and owns one CurrentLayer per
/// "Layer" child of its element, which it draws and idles as a
/// collection. It draws nothing of its own; it keeps the index of the
/// model step the scene clock has reached and asks the windows to redraw
/// when that index changes.
class Current : public ObjectCollection {
public:
    Current();
    ~Current() override;
    bool isPlainGrouping() const override { return false; }

    static void registerType();
    /// Triggers objectChanged on the global mediator: every window redraws.
    static void redrawAll();

    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    int list(Tcl_Interp* interp) override;
    /// Reads the model and its layers. A file that lacks a name the model
    /// needs is reported and the model destroys itself (null).
    Object* LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file) override;
    /// A keyword file of a current model holds none of the model: its load
    /// fails, said so, rather than making a model without layers.
    int Load() override;
    std::string SaveXMLrefusal() const override;
    ObjectRegistrationEntry* getRegistrationEntry() override;
    void Idle(double time) override;
    /// Its idle work runs every cycle.
    bool idleEveryCycleWanted() const override { return true; }

    /// The object's height plus the bottom grid's value (the height alone
    /// without a bottom grid).
    float getDepth(int row, int col) const;
    /// The object's height plus the tide of the cell at the step (the
    /// height alone without tides).
    float getTide(int row, int col, int step) const;
    /// The free-surface object's height at the scene point; 0 without one.
    float getVSurfaceHeight(double x, double y) const;

    float getScale() const { return scale; }
    float getSigma(int i) const;
    int getNumSigma() const { return numSigma; }
    int getNumTimes() const { return numTimes; }
    const std::vector<double>& getTimes() const { return times; }
    bool hasTides() const { return !tides.empty(); }
    bool hasSurface() const { return !surface.empty(); }
    unsigned char getShowLabels() const { return showLabels; }
    float getCurrentDensity() const { return currentDensity; }
    int getCurrentLengthType() const { return currentLengthType; }
    /// Ignores densities below 0.00001; a change asks for a redraw.
    void setCurrentDensity(float density);
    /// A change asks for a redraw.
    void setCurrentLengthType(int type);
    void setShowLabels(unsigned char flag) { showLabels = flag; }

private:
    std::size_t cell(int row, int col) const
    {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(numCols) + static_cast<std::size_t>(col);
    }
    void readModel(XmlNode node, const kyrx::netcdf::File& file);

    std::vector<double> times;
    std::vector<float> sigma;
    float scale;
    int numTimes;
    int numSigma;
    unsigned char showLabels;
    float cellSize;
    int numRows;
    int numCols;
    /// [time][row][col]; empty without tides.
    std::vector<float> tides;
    /// [row][col]; empty without a bottom grid.
    std::vector<float> surface;
    /// What the tides and the surface hold of the budgets of loaded data.
    kyrx::Budget::Share share;
    Object* vsurfaceObject;
    std::string vsurfaceName;
    float currentDensity;
    int currentLengthType;
};

#endif
