#ifndef KYRX_OBJECTS_COMPOSITES_PROXIMITYHIGHLIGHTER_H
#define KYRX_OBJECTS_COMPOSITES_PROXIMITYHIGHLIGHTER_H

#include "engine/model/CompositeObject.h"

#include <vector>

class EventType;

/// A composite object that keeps the distances between every pair of its
/// operands, finds the closest pair, puts a wire-frame box around it and
/// raises a two-stage alarm: "inProximity" closer than the threshold,
/// "inCloseProximity" closer than half of it, and the leaving events past
/// 1.1 and 0.55 times the threshold, so that a pair hovering at a threshold
/// does not make the alarm flicker. A move of one operand updates one row
/// and one column of the table.
class ProximityHighlighter : public CompositeObject {
public:
    /// The words of its own table (CommandTables lists them).
    static const CommandTable<ProximityHighlighter>& proximityWords();

    enum ProximityKeyword { Threshold = 8,
                            Tracking };

    explicit ProximityHighlighter(void* creator);
    ~ProximityHighlighter() override;
    /// Writes its keyword file.
    bool writesOwnFormat() const override { return true; }

    static Object* instantiate();
    /// Registers the type "ProximityHighlighter" (extension "proximity")
    /// and its five events, once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;
    static const char* const ProximityNames[];
    static EventType* inProximityInputType();
    static EventType* inCloseProximityInputType();
    static EventType* outOfProximityInputType();
    static EventType* outOfCloseProximityInputType();
    static EventType* proximityHighlightChangeInputType();

    int manage(PosableStateBase* pose) override;
    void relinquish(PosableStateBase* pose) override;
    void PoseChanged(PosableStateBase* pose, long mask) override;
    int readFrom(std::FILE* file) override;
    int processField(int keyword, char** fields) override;
    int writeTo(std::FILE* file) override;
    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    int list(Tcl_Interp* interp) override;
    void DrawLowRes(float detail, const DrawContext& context) override;
    int DrawHighRes(int pass, const DrawContext& context) override;

    void trackPosition(unsigned char on);
    bool isTracking() const { return (twoWayType & 0x1500) != 0; }
    void setThreshold(float t);
    float getThreshold() const { return threshold; }
    /// The whole table anew.
    void updateMinTable();
    /// Row and column k anew, after operand k moved or was added.
    void updateMinTable(int k);

    int getPairFirst() const { return pairFirst; }
    int getPairSecond() const { return pairSecond; }
    float getMinimumDistance() const { return minimumDistance; }
    float getRadius() const { return radius; }
    int getAlarmLevel() const { return alarmLevel; }
    int getTableCapacity() const { return tableCapacity; }
    /// Distances computed since the highlighter was made.
    long getDistanceCount() const { return distanceCount; }

private:
    float& D(int i, int j) { return distances[static_cast<std::size_t>(i) * tableCapacity + j]; }
    float distance(int i, int j);
    /// The pose update and the alarm; false when a handler deleted the
    /// highlighter.
    bool updatePose();
    bool soundAlarm();
    bool cancelAlarm();
    bool fire(EventType* type);

    int tableCapacity;
    /// capacity × capacity: row i, column j > i the distance between
    /// operands i and j, column i the row's minimum.
    std::vector<float> distances;
    std::vector<int> nearest;
    int pairFirst;
    int pairSecond;
    float threshold;
    float minimumDistance;
    float radius;
    int alarmLevel;
    unsigned char suspended;
    unsigned char debug;
    long distanceCount;
};

#endif
