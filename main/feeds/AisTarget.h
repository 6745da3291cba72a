#ifndef KYRX_UTILITIES_AISTARGET_H
#define KYRX_UTILITIES_AISTARGET_H

#include <cstdint>
#include <string>

class Object;

/// What the AIS receiver needs of a ship it keeps for an MMSI: the record
/// of the last report and the operations that place, turn and name it.
/// The vessel family supplies the kind of object (Ais::setTargetMaker).
class AisTarget {
public:
    virtual ~AisTarget();

    /// The scene object that stands for the ship.
    virtual Object* targetObject() = 0;
    virtual void calculateOffsets(float bridgeNudge) = 0;
    virtual void setCourse(float course, bool alsoVessel) = 0;
    virtual void setSpeed(float speed) = 0;
    /// The course and speed made good of a report at the scene time
    /// (setCourse without the vessel, then setSpeed, as one change): shown
    /// now, and again whenever the target's history gives its pose for a
    /// time, as its reports about that time say, whatever the vessel's
    /// heading or wake made of the course made good since.
    virtual void setCourseMadeGood(double time, float course, float speed) = 0;
    /// Around a report's move of a known ship and its setCourseMadeGood:
    /// what they change of the course made good is announced once, where
    /// nobody could tell the changes apart.
    virtual void beginReport() = 0;
    virtual void endReport() = 0;
    virtual void setAisName(const std::string& name) = 0;
    virtual void setCallsign(const std::string& callsign) = 0;
    virtual void setDestination(const std::string& destination) = 0;
    /// Asks for the memory a position report of the ship will touch, so
    /// that it arrives while the report is still being located; changes
    /// nothing.
    virtual void touchAhead() const = 0;

    // The MMSI beside the three floats, so that no padding separates them.
    int mmsi = 0;
    /// Knots, and degrees true; NaN where the report says not available
    /// (setSpeed and setCourse are then given NaN too).
    float speedOverGround = 0;
    float courseOverGround = 0;
    /// Degrees per minute, to starboard when positive; infinite (with its
    /// sign) for a turn faster than 5 degrees in 30 seconds that the ship
    /// gives no rate for, NaN where the report says not available.
    float rateOfTurn = 0;
    double latitude = 0;
    double longitude = 0;
    /// Scene time of the last position report.
    double reportTime = 0;
    /// Where the last report's position (latitude, longitude) lies in the
    /// scene, and the number of the projection that placed it there (0:
    /// none): a ship that stays where it was is not projected again.
    double projectedX = 0;
    double projectedY = 0;
    long projectedBy = 0;
    /// The receivers' count of the reports they had taken when the ship was
    /// last heard from: the target of the smallest count goes first when
    /// there are more targets than the receivers keep.
    std::uint64_t heard = 0;
};

#endif
