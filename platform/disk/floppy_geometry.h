// Floppy drive types and the geometry of the media they take.
//
// Drive types are the BIOS drive-type numbers (1 = 360 KB, 2 = 1.2 MB, 3 = 720 KB,
// 4 = 1.44 MB). A geometry says how a medium is laid out in an image file: cylinder after
// cylinder, head 0 before head 1, 512-byte sectors numbered from 1 on each track.
#pragma once

#include <cstdint>
#include <optional>

namespace kirva::disk {

inline constexpr int kSectorBytes = 512;

enum class DriveType : uint8_t { k360K = 1, k1200K = 2, k720K = 3, k1440K = 4 };

struct FloppyGeometry {
  int cylinders = 0;        // tracks per side
  int heads = 0;
  int sectorsPerTrack = 0;

  int TotalSectors() const { return cylinders * heads * sectorsPerTrack; }
  int64_t ImageBytes() const { return int64_t{TotalSectors()} * kSectorBytes; }
  // Sector index from 0 in the image for a (cylinder, head, sector from 1) address.
  int SectorIndex(int cylinder, int head, int sector) const {
    return (cylinder * heads + head) * sectorsPerTrack + sector - 1;
  }
  bool Contains(int cylinder, int head, int sector) const {
    return cylinder >= 0 && cylinder < cylinders && head >= 0 && head < heads && sector >= 1 &&
           sector <= sectorsPerTrack;
  }
  bool operator==(const FloppyGeometry&) const = default;
};

// The highest-capacity medium of a drive type.
FloppyGeometry NativeGeometry(DriveType type);
// The standard medium whose image has exactly this size, if any.
std::optional<FloppyGeometry> GeometryForImageSize(int64_t bytes);
// Whether a drive of this type reads and formats a medium of (highest track, sectors per track).
bool DriveTakesMedium(DriveType type, int highestTrack, int sectorsPerTrack);
bool IsDriveType(int value);

}  // namespace kirva::disk
