#ifndef KYRX_OBJECTS_VESSELS_TAIL_H
#define KYRX_OBJECTS_VESSELS_TAIL_H

#include "kyrx/math/Point.h"

#include <array>
#include <memory>
#include <vector>

class PosableStateBase;
class DrawContext;

/// The wake of a moving platform: a ring buffer of its recent positions,
/// each made into a ring of points around the position, across the
/// direction of travel, so that consecutive rings form a shaded tube that
/// fades with age. The newest rings give the course and speed made good.
/// The platform owns its wake and feeds it the positions of its moves.
class Tail {
public:
    static const int pointsPerRing = 20;

    Tail(int rings, float radius);

    /// Offers the platform's position in scene coordinates: a position
    /// equal to the last shortens the wake by one ring instead.
    void newPosition(const kyrx::Point<double>& p);
    /// Draws the wake relative to the window's viewer (under the identity
    /// model-view matrix of the viewer-relative scene frame).
    void DrawIn(const DrawContext& context);
    /// At most n rings are drawn; a negative n holds the wake at its
    /// present length.
    void truncateTailAt(int n);
    /// The speed made good over the last n accepted positions (scene units
    /// a position), 0 with fewer than two rings; with a pose, turns the
    /// pose to the heading and pitch of that motion.
    float getAverageCourse(int n, PosableStateBase* pose);
    /// The same speed; where it is above 0 and the angles are asked for,
    /// the pitch and the heading of that motion (degrees) besides.
    float motionMadeGood(int n, double* pitch, double* heading) const;

    /// Where the frame of the slot k places before the one the next
    /// position takes lies, or null while the slot has no room.
    const void* frameAhead(int k) const
    {
        if (capacity <= 0) return nullptr;
        const int slot = ((head - k) % capacity + capacity) % capacity;
        return slot < framesRoom ? &frames[static_cast<std::size_t>(slot)] : nullptr;
    }
    int getCount() const { return count; }
    int getLimit() const { return limit; }
    int getCapacity() const { return capacity; }
    /// Tube segments a drawing sends.
    int segmentsToDraw() const;
    /// Vertex j of the ring k places before the newest (0 the newest).
    kyrx::Point<double> ringVertex(int k, int j) const;
    /// The colour of the segment k places before the newest.
    std::array<float, 3> colorOfSegment(int k) const;

private:
    /// What a ring is made of: the position and the ring's frame (its
    /// vertices are reckoned from the frame in single precision, so the
    /// frame keeps no more).
    struct Frame {
        kyrx::Point<double> position;
        float side[3];
        float up[3];
    };
    /// The vertices and normals of a slot's ring, which a wake keeps once
    /// it is drawn.
    struct MadeRing {
        kyrx::Point<double> points[pointsPerRing];
        short normals[3 * pointsPerRing];
    };
    /// The frames a wake first has room for; a longer wake then takes room
    /// for all its rings at once.
    static constexpr int firstFrames = 8;

    int slotBefore(int k) const;
    /// The frame of a slot, all zero where the slot has held no ring.
    Frame frameOf(int slot) const;
    bool ringlessSlotInUse() const;
    /// Vertex j of the ring of the frame, and its normal scaled to 16 bits.
    kyrx::Point<double> vertexOf(const Frame& frame, int j, short* normal = nullptr) const;
    /// The points and normals of the slot's ring, from its frame.
    void buildRing(int slot);
    /// The frame of the slot, with room made for it.
    Frame& frameAt(int slot);

    int head;
    int count;
    int limit;
    int capacity;
    float radius;
    /// The slot of the first position after an empty wake, which has no
    /// ring, or -1.
    int ringlessSlot;
    /// The slots the frames have room for: none until the wake has a ring,
    /// then the first few, then all (a ring buffer filled from slot 0, so
    /// a short wake keeps only its few). Slots that have held no ring hold
    /// a zero frame.
    int framesRoom;
    kyrx::Point<double> lastPosition;
    /// The position before the last, and the direction across the travel
    /// that the rings follow.
    kyrx::Point<double> positionBefore;
    kyrx::Point<double> side;
    std::unique_ptr<Frame[]> frames;
    /// The rings of the slots with room for a frame, made when the wake is
    /// first drawn and from then on as each position arrives.
    std::unique_ptr<std::vector<MadeRing>> made;
};

#endif
