/*
 * Keeps a composite's own pose as a summary of its operands: placed at their mean position or the
 * middle of their bounding box, turned to their average orientation and scaled to reach the
 * farthest bound. PoseChanged answers moves, manage and relinquish answer changes of membership,
 * and updateExtent maintains the bounds for them. The bits in twoWayType decide what is tracked;
 * the TRACKING field, enable and disable change them. Each bound remembers the pose that holds it,
 * so the operands are scanned again only when a holder leaves or no longer lies further out.
 */
#include "objects/composites/AveragingOverview.h"

#include "engine/model/ObjectType.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"

#include <cstring>
#include <string>

const char* const AveragingOverview::AvovNames[] = {"PROJECT", "SPATIAL_REFERENCE", "LOCAL_ORIGIN", "REVERSED_XY",
                                                    "DEGRADATION", "ON", "OFF", "N_RECORDS", "TRACKING", "AVERAGE",
                                                    "MEAN", "MIN_MAX", ""};

namespace {

const long ScaleTracking = 0x10000015;
// These three masks share 0x800000, the bit PoseChanged insists on, and differ in their field:
// 0x3f00 for position, 0x3f0000 for orientation, 0x3f for scale.
const long CurrentPosition = 0x803f00;
const long CurrentOrientation = 0xbf0000;
const long CurrentScale = 0x80003f;

} // namespace

AveragingOverview::AveragingOverview(void* creator)
    : CompositeObject(creator, 1, 1), extent(0), meanMode(0), busy(0)
{
    SetTypeAndVersion("AVERAGING_OVERVIEW", 1, 0);
    SetKeywordTable(AvovNames);
    // These defaults leave out 0x100000, which the letter R of the TRACKING field can add.
    followType = 0x10051500;
    twoWayType = 0x10051515;
    takeStartingFlags(AveragingOverview::startingFlags());
    for (int a = 0; a < 3; ++a) {
        minimum[a] = maximum[a] = 0;
        // A null holder marks a bound as unset: the next pose added takes it, whatever its
        // coordinate.
        minimumHolder[a] = maximumHolder[a] = nullptr;
    }
}

AveragingOverview::~AveragingOverview() = default;

Object* AveragingOverview::instantiate()
{
    return new AveragingOverview(nullptr);
}

void AveragingOverview::registerType()
{
    ObjectType<AveragingOverview>::registerAs("AveragingOverview", "avov", defaultContextMenu, instantiate);
}

ObjectRegistrationEntry* AveragingOverview::getRegistrationEntry() { return ObjectType<AveragingOverview>::entry(); }

int AveragingOverview::manage(PosableStateBase* pose)
{
    // The base class goes first, and an answer of 0 leaves the bounds untouched.
    const int answer = CompositeObject::manage(pose);
    if (answer && (twoWayType & ScaleTracking)) updateExtent(pose, true);
    return answer;
}

void AveragingOverview::relinquish(PosableStateBase* pose)
{
    // A changed count shows that the pose really was an operand. The bounds are redone after the
    // base call, so a rescan runs over the operands that remain.
    const int before = count;
    CompositeObject::relinquish(pose);
    if (count != before && (twoWayType & ScaleTracking)) updateExtent(pose, false);
}

void AveragingOverview::completeTracking()
{
    // Any one of the scale bits brings in the whole set, because PoseChanged updates the extent
    // only when all of ScaleTracking is present. It also makes followType include the position
    // bits the bounds depend on.
    if (twoWayType & 0x15) {
        followType |= 0x10001500;
        twoWayType |= ScaleTracking;
    }
}

void AveragingOverview::enable(long mask)
{
    twoWayType |= mask & 0x10051515;
    followType |= mask & 0x10051500;
    completeTracking();
}

void AveragingOverview::disable(long mask)
{
    // Scale bits have to be cleared together: disabling 0x1 alone leaves 0x14, and
    // completeTracking then restores all of 0x15. The mask also covers 0x100000, which enable does
    // not set.
    twoWayType &= ~(mask & 0x10151515);
    followType &= ~(mask & 0x10151515);
    completeTracking();
}

void AveragingOverview::PoseChanged(PosableStateBase* pose, long mask)
{
    if (!(mask & 0x800000)) return;
    const bool own = pose == posable;
    if (!own && posable && count > 0) {
        const long m = mask & twoWayType & 0x151500;
        // One tracked axis that changed is enough; in mean mode all three coordinates are then
        // set, not just that one.
        const bool positionWanted = (m & 0x1500) != 0;
        const bool orientationWanted = (m & 0x150000) != 0;
        float sum[3] = {0, 0, 0};
        double pitch = 0, heading = 0;
        for (int i = 0; i < count; ++i) {
            if (positionWanted && meanMode) {
                const kyrx::Point<double> p = operands[i]->getPosition(CurrentPosition);
                for (int a = 0; a < 3; ++a) sum[a] += static_cast<float>(p[a]);
            }
            if (orientationWanted) {
                const kyrx::Point<double> o = operands[i]->getOrientationAxis(CurrentOrientation);
                pitch += o[0];
                heading += o[1];
            }
        }
        // The changes made to the own pose from here on, including those in updateExtent, come
        // before ResumeSingularNotification at the end.
        posable->AccumulateNotifications();
        if (positionWanted && meanMode) posable->setPosition(sum[0] / count, sum[1] / count, sum[2] / count, CurrentPosition);
        if (orientationWanted) posable->setOrientation(pitch / count, heading / count, CurrentOrientation);
    }
    // This follows the new mean position because the extent is measured from where the own pose
    // stands.
    if ((mask & 0x3f00) && (twoWayType & ScaleTracking) == ScaleTracking) updateExtent(pose, true);
    if (own)
        Object::PoseChanged(pose, mask);
    else if (posable)
        posable->ResumeSingularNotification(false);
}

void AveragingOverview::updateExtent(PosableStateBase* p, bool added)
{
    // Setting the position and scale below may lead back here through PoseChanged; busy makes such
    // a nested call return at once.
    if (busy || !posable) return;
    busy = 1;
    const kyrx::Point<double> P = added && p ? p->getPosition(CurrentPosition) : kyrx::Point<double>::Invalid();
    const bool ownCounted = ownPositionCounted();
    // One bound of one axis: the pose that holds it and its value; less
    // tells whether a coordinate lies further out.
    auto bound = [&](int a, PosableStateBase*& holder, double& value, auto further) {
        if (!holder) {
            if (added) {
                holder = p;
                value = P[a];
            }
            return;
        }
        // The holder itself changed. Moving outward just pushes the bound along, but otherwise
        // another pose may now lie further out, so all candidates are compared. With x at 2, 5 and
        // 9, moving the 9 to 4 makes the 5 the new maximum.
        if (holder == p) {
            if (further(P[a], value)) {
                value = P[a];
                return;
            }
            if (count == 0 && !ownCounted) {
                holder = nullptr;
                return;
            }
            // The own pose is the first candidate when its position counts, and the loop then
            // starts at operand 0; otherwise operand 0 is the first candidate and the loop starts
            // at 1.
            PosableStateBase* best = ownCounted ? posable : operands[0];
            double bestValue = best->getPosition(CurrentPosition)[a];
            for (int i = ownCounted ? 0 : 1; i < count; ++i) {
                const double v = operands[i]->getPosition(CurrentPosition)[a];
                if (further(v, bestValue)) {
                    best = operands[i];
                    bestValue = v;
                }
            }
            holder = best;
            value = static_cast<float>(bestValue);
            return;
        }
        if (added && further(P[a], value)) {
            holder = p;
            value = P[a];
        }
    };
    for (int a = 0; a < 3; ++a) {
        // A removed point changes nothing on an axis without a minimum.
        if (!added && !minimumHolder[a]) continue;
        bound(a, minimumHolder[a], minimum[a], [](double v, double m) { return v < m; });
        bound(a, maximumHolder[a], maximum[a], [](double v, double m) { return v > m; });
    }
    extent = 0;
    if (!meanMode)
        posable->setPosition((minimum[0] + maximum[0]) / 2, (minimum[1] + maximum[1]) / 2, (minimum[2] + maximum[2]) / 2,
                             CurrentPosition);
    // Read back after any centring, so one measurement serves both modes. The extent is the
    // largest distance along a single axis, not a diagonal: in mean mode, x at 0, 0 and 9 gives a
    // mean of 3 and an extent of 6.
    const kyrx::Point<double> Q = posable->getPosition(CurrentPosition);
    for (int a = 0; a < 3; ++a) {
        const float out = static_cast<float>(maximum[a] - Q[a]), in = static_cast<float>(Q[a] - minimum[a]);
        if (out > extent) extent = out;
        if (in > extent) extent = in;
    }
    // The floor of 1 keeps the scale at 4 or more, even for a single operand or coinciding ones.
    // An extent of 6 gives a scale of 24.
    if (extent < 1) extent = 1;
    posable->setScale(extent / 0.25, CurrentScale);
    busy = 0;
}

int AveragingOverview::processField(int keyword, char** fields)
{
    const char* word = getNumFields() > 1 && fields[1] ? fields[1] : "";
    switch (keyword) {
    case Tracking: {
        long set = 0;
        for (const char* c = word; *c; ++c) {
            switch (*c) {
            case 'H':
                set |= 0x40000;
                break;
            case 'P':
                set |= 0x10000;
                break;
            case 'R':
                set |= 0x100000;
                break;
            case 'S':
                set |= ScaleTracking;
                break;
            case 'T':
                set |= 0x1500;
                break;
            case 'X':
                set |= 0x100;
                break;
            case 'Y':
                set |= 0x400;
                break;
            case 'Z':
                set |= 0x1000;
                break;
            default:
                break;
            }
        }
        // The letters replace the tracked set instead of adding to it: PHT gives 0x51500, and an
        // empty word tracks nothing. Unknown letters are skipped.
        twoWayType = set;
        return 0;
    }
    case Average:
        // Any word other than MEAN, even a missing one, selects the bounding box.
        meanMode = std::strcmp(word, "MEAN") == 0 ? 1 : 0;
        return 0;
    default:
        return CompositeObject::processField(keyword, fields);
    }
}

// The tracked set goes back as the letters that read it (X, Y and Z for T),
// the mode as its word.
int AveragingOverview::writeTo(std::FILE* file)
{
    std::fprintf(file, "%s %d\n", Keyword(NRecords), count);
    std::string letters;
    const struct {
        char letter;
        long bits;
    } tracked[] = {{'H', 0x40000}, {'P', 0x10000}, {'R', 0x100000}, {'S', 0x15}, {'X', 0x100}, {'Y', 0x400}, {'Z', 0x1000}};
    // The constructor's 0x10051515 comes out as HPSXYZ, which processField turns back into the
    // same value.
    for (const auto& t : tracked)
        if (twoWayType & t.bits) letters += t.letter;
    std::fprintf(file, "%s%s%s\n", Keyword(Tracking), letters.empty() ? "" : " ", letters.c_str());
    std::fprintf(file, "%s %s\n", Keyword(Average), Keyword(meanMode ? Mean : MinMax));
    return CompositeObject::writeTo(file);
}

void AveragingOverview::DrawLowRes(float, const DrawContext& context)
{
    drawWireCube(context, 1, 1, 1, 0);
}

int AveragingOverview::DrawHighRes(int, const DrawContext& context)
{
    // The level passed in makes no difference; both forms draw the same wire cube.
    DrawLowRes(0, context);
    return 1;
}
