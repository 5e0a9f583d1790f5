/*
 * Keeps one table of the four standard media and answers from it which geometry is native to a
 * drive type, which one fits an image size, and which media a drive takes.
 */
#include "platform/disk/floppy_geometry.h"

#include <array>

namespace kirva::disk {
namespace {

struct Medium {
  FloppyGeometry geometry;
  uint8_t drivesMask;  // bit n set: drive type n takes it
};

// Kept in drive-type order, because NativeGeometry picks entries by index: 0 for type 1 up to 3
// for type 4.
constexpr std::array<Medium, 4> kMedia{{
    {{40, 2, 9}, (1 << 1) | (1 << 2)},   // 360 KB, also in 1.2 MB drives
    {{80, 2, 15}, (1 << 2)},             // 1.2 MB
    {{80, 2, 9}, (1 << 3) | (1 << 4)},   // 720 KB, also in 1.44 MB drives
    {{80, 2, 18}, (1 << 4)},             // 1.44 MB
}};

}  // namespace

bool IsDriveType(int value) { return value >= 1 && value <= 4; }

FloppyGeometry NativeGeometry(DriveType type) {
  switch (type) {
    case DriveType::k360K: return kMedia[0].geometry;
    case DriveType::k1200K: return kMedia[1].geometry;
    case DriveType::k720K: return kMedia[2].geometry;
    case DriveType::k1440K: return kMedia[3].geometry;
  }
  return kMedia[3].geometry;
}

std::optional<FloppyGeometry> GeometryForImageSize(int64_t bytes) {
  for (const Medium& m : kMedia) {
    if (m.geometry.ImageBytes() == bytes) return m.geometry;
  }
  return std::nullopt;
}

// Tracks count from 0, so 40 cylinders match highest track 39; with 9 sectors, types 1 and 2 are
// accepted and type 4 is refused.
bool DriveTakesMedium(DriveType type, int highestTrack, int sectorsPerTrack) {
  for (const Medium& m : kMedia) {
    if (m.geometry.cylinders - 1 == highestTrack && m.geometry.sectorsPerTrack == sectorsPerTrack &&
        (m.drivesMask & (1 << static_cast<int>(type))) != 0) {
      return true;
    }
  }
  return false;
}

}  // namespace kirva::disk
