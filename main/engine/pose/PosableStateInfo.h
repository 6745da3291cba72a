#ifndef KYRX_ENGINE_POSABLESTATEINFO_H
#define KYRX_ENGINE_POSABLESTATEINFO_H

#include "engine/pose/OrientationInfo.h"

/// One value class of a whole pose: position (z is height), orientation
/// and scale (1 is natural size).
struct PosableStateInfo {
    kyrx::Point<double> position = kyrx::Point<double>(0, 0, 0);
    OrientationInfo orientation;
    double scale = 1;
};

/// Pose masks: three groups of eight bits. In each group the low six bits
/// pick components (in absolute/relative pairs, either bit selecting the
/// component) and the top two bits pick value classes. Bits above 0xffffff
/// belong to couplings and wrappers and pass through unchanged.
namespace PoseMask {
constexpr long Scale = 0x3f;
constexpr long ScaleAbsolute = 0x15, ScaleRelative = 0x2a;
constexpr long X = 0x300, Y = 0xc00, Z = 0x3000;
constexpr long Position = 0x3f00;
constexpr long Pitch = 0x30000, Heading = 0xc0000, Roll = 0x300000;
constexpr long Orientation = 0x3f0000;
constexpr long Components = 0x3f3f3f;
constexpr long Minimum = 0x40, Maximum = 0x80, Preferred = 0x4000, Unnamed = 0x8000;
constexpr long Home = 0x400000, Current = 0x800000;
constexpr long Classes = 0xc0c0c0;
constexpr long CurrentPosition = 0x803f00, CurrentOrientation = 0xbf0000, CurrentScale = 0x80003f;
constexpr long AllCurrent = 0xbf3f3f, AllHome = 0x7f3f3f;
/// Index changed: a pose wrapper must re-read its pose from the data.
constexpr long IndexChange = 0x1000000;
} // namespace PoseMask

#endif
