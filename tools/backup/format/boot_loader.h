// The boot sector assembled from boot_loader.asm at build time.
//
// Bytes 54 to 509 are the loader the formatter puts on every disk: it starts IO.SYS and
// MSDOS.SYS, or shows "Non-System disk or disk error" and restarts on a key, or
// "Disk Boot failure". The other bytes are placeholders for the formatter's template.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kirva::backup {

inline constexpr size_t kBootLoaderFirst = 54;  // first loader byte in the boot sector
inline constexpr size_t kBootLoaderEnd = 510;   // one past the last

extern const std::array<uint8_t, 512> kBootLoaderSector;

}  // namespace kirva::backup
