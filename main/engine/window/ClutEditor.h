#ifndef KYRX_ENGINE_CLUTEDITOR_H
#define KYRX_ENGINE_CLUTEDITOR_H

#include "engine/window/ToglWindow.h"

#include <boost/shared_ptr.hpp>

#include <string>

class Clut;
class ObjectCollection;
struct CommandWords;
class Scene3D;
struct clutnode;

/// The window that shows a colour table: in editor mode the colour-table
/// editor (the interface's "cluteditor .cluted": the table as a bar, a
/// zoomed part of it, the selected node with red, green and blue sliders, a
/// hue and saturation field, a brightness slider and a stored colour), in
/// key mode the colour key ("colorkey .key": the bar with ticks and value
/// labels, plain or in metres or feet). Mouse presses and drags edit the
/// selected node's colour and rebuild the table in the main window's
/// context at once, so that the scene shows the new colours; widget
/// subcommands add, move, delete and rescale nodes and reach the scene's
/// texture table.
class ClutEditor : public ToglWindow {
public:
    /// Shows the given table, or a new default one when none is given.
    ClutEditor(const std::string& name, Tcl_Interp* interp, boost::shared_ptr<Clut> clut, bool keyMode);
    ~ClutEditor() override;

    int Init(int argc, char** argv) override;
    int HandleInput(unsigned code, InputInfo* info) override;
    void Reshape(int x, int y, int w, int h) override;
    void Display() override;
    int SubCommand(int argc, const char** argv) override;

    /// The editor's widget subcommands, the settings of keydisplay and the
    /// operations of clutelement.
    static const CommandTable<ClutEditor>& editorWords();
    static const CommandTable<ClutEditor>& keyWords();
    static const CommandTable<ClutEditor>& elementWords();

    void setScene3D(Scene3D* s) { scene = s; }
    Scene3D* getScene3D() const { return scene; }
    /// The view to redisplay after each edit.
    void SetTargetToglPtr(Togl* widget) { targetTogl = widget; }
    Togl* GetTargetToglPtr() const { return targetTogl; }
    void SetClut(Tcl_Interp* interp, boost::shared_ptr<Clut> table);
    /// The main window's context becomes current, and this window's again.
    void SetTargetTogl(Tcl_Interp* interp = nullptr);
    void SetClutEdTogl(Tcl_Interp* interp = nullptr);
    void Update(Tcl_Interp* interp, float value);
    void AddElement(Tcl_Interp* interp, float value);
    void DeleteElement(Tcl_Interp* interp);

    /// Colour to hue (degrees, -1 undefined), saturation and value (0..1).
    static void GetHSV(const unsigned char* rgba, float& h, float& s, float& v);
    /// Hue, saturation and value to the colour; alpha is left alone.
    static void GetRGB(unsigned char* rgba, float h, float s, float v);
    /// The printf format of the labels for a range and units.
    static std::string labelFormat(float range, int units);

    // The mouse (button 1 press or release, and motion), in Tk's window
    // coordinates (y from the top).
    void Mouse(bool pressed, int x, int y);
    void Motion(int x, int y);

    Clut* getClut() const { return clut.get(); }
    boost::shared_ptr<Clut> getClutPtr() const { return clut; }
    bool isKeyMode() const { return keyMode; }
    clutnode* getCurrent() const { return current; }
    float getZoomLow() const { return zoomLow; }
    float getZoomHigh() const { return zoomHigh; }
    float getKeyMin() const { return keyMin; }
    float getKeyMax() const { return keyMax; }
    float getKeyStep() const { return keyStep; }
    float getMidtics() const { return midtics; }
    bool getAlign() const { return align; }
    int getUnits() const { return units; }
    const unsigned char* getStoredColor() const { return storedColor; }
    const float* getHSV() const { return hsv; }

    /// The font number of the labels (7: 12-point Helvetica).
    static long& displayFont;
    static bool& clutToglInitialized;
    /// Key ticks drawn at most; a step that would make more is drawn coarser.
    static const int maxKeyTicks = 1000;

private:
    void refreshExtent();
    /// Selects the node and takes its copies (value, delta, hue).
    void select(clutnode* node);
    /// Keeps the selection on a node of the table after the table changed.
    void keepSelection();
    void resetKeyRange();
    /// Rebuilds the table in the main window's context and redraws both.
    void commit();
    void redisplay();
    void setLabel(const std::string& widget, const std::string& text);
    float barValue(int row) const;
    void drawEditor(int w, int h, int decimals);
    void drawKey(int w, int h, float barWidth, const std::string& format);
    int keyDisplay(int argc, const char** argv);
    int clutElement(int argc, const char** argv);
    template <class Value>
    int keySetting(const CommandWords& words, Value& setting, const char* format, bool newTicks);
    int keyAnswer(const CommandWords& words, const std::string& reply);
    /// The node that the word before the operation names, or null after
    /// "Could not find element <word>".
    clutnode* elementOf(const CommandWords& words);
    ObjectCollection* rootCollection() const;

    float zoomLow;
    float zoomHigh;
    float clutMin;
    float clutMax;
    float clutRange;
    clutnode* current;
    boost::shared_ptr<Clut> clut;
    float keyMin;
    float keyMax;
    float keyStep;
    float editUpper;
    float midtics;
    int stepPhase;
    float bgGrey;
    float fgGrey;
    bool align;
    int units;
    float keyBuffer;
    float currentValue;
    float currentDelta;
    Togl* targetTogl;
    Scene3D* scene;
    int zoomAnchorRow;
    int zoomDragRow;
    int draggingZoom;
    int draggingRed;
    int draggingGreen;
    int draggingBlue;
    int draggingHueSat;
    int draggingValue;
    unsigned char storedColor[3];
    float hsv[3];
    bool keyMode;
};

#endif
