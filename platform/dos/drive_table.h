// The drive table: which backend serves each drive letter. Read from the setting KIRVA_DRIVES
// on first use: entries separated by ';', each LETTER=[KIND:]PATH, KIND one of floppy (1.44 MB),
// floppy360, floppy720, floppy1200, floppy1440 (PATH an image file), cdrom (read-only), net,
// ram, subst (PATH a DOS path on another drive, like C:\DATA) or none (a host directory, a hard
// disk). C: is the host root "/" unless the table names C:. The current drive and directory
// start as the process's working directory where a drive holds it, else the root of C:.
// Floppy drives are served by the backend factory the floppy adapter installs; until then they
// exist but are empty (drive not ready).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/drive_backend.h"

namespace dos {

enum class DriveKind { kHost, kFloppy360, kFloppy720, kFloppy1200, kFloppy1440, kCdRom, kNetwork, kRam, kSubst };

struct DriveAssignment {
  char letter = 0;  // 'A'..'Z'
  DriveKind kind = DriveKind::kHost;
  std::string path;  // host directory, image file, or for kSubst the DOS path it stands for
  friend bool operator==(const DriveAssignment&, const DriveAssignment&) = default;
};

bool IsFloppyKind(DriveKind kind);

// Entries that do not parse (no letter, unknown kind, empty path) are left out and, when
// `rejected` is given, listed there.
std::vector<DriveAssignment> ParseDriveTable(std::string_view text, std::vector<std::string>* rejected = nullptr);

// Replaces the whole table (C: is not added here). The current drive becomes the first drive
// of the table and every current directory the root; open files keep working on their drive.
void SetDriveTable(const std::vector<DriveAssignment>& assignments);
// Reads KIRVA_DRIVES again and places the current drive and directory as at program start.
void LoadDriveTableFromEnvironment();

// Puts a backend of the caller's own behind a letter (replacing what was there).
void MountDrive(char letter, std::shared_ptr<DriveBackend> backend, DriveKind kind = DriveKind::kHost);
void UnmountDrive(char letter);

// Makes the backends of floppy-kind drives; the table's floppy drives are rebuilt at once.
using FloppyBackendFactory = std::function<std::shared_ptr<DriveBackend>(const DriveAssignment&)>;
void SetFloppyBackendFactory(FloppyBackendFactory factory);

// The assignments of the drives in the table, A to Z.
std::vector<DriveAssignment> DriveTable();
std::optional<DriveAssignment> DriveAssignmentOf(char letter);
// A drive exists when the table has it (an empty floppy drive exists too).
bool DriveExists(char letter);

}  // namespace dos
