// A drive served by a host directory. DOS names are looked up case-insensitively in each host
// directory (an exact match first); host names show as DOS names through code page 437, a name
// longer than 8.3 under an alias of its directory (short_names.h), so every path DOS names
// reaches exactly one host entry and never one that only shares a part of its name. Host names
// DOS cannot hold (two dots, blanks, characters outside code page 437) are not seen. A new entry
// takes its name as the program spelled it where that is its whole 8.3 name in another case
// ("ro2.txt"), else the upper-case DOS name. Read-only is the host's owner write permission;
// hidden, system and archive are kept in an extended attribute where the host file system allows
// it, else for the life of the process. Entries are listed sorted by name. A DOS name once handed
// out stays its host entry's for the run (name_bindings.h). Files are made relative to their held
// directory and never through a symbolic link in their own name; links on the way are followed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/dos/drive_backend.h"

namespace dos {

class HostDrive : public DriveBackend {
 public:
  // `root` is the host directory of the drive's root; `data` what the drive reports about itself;
  // `read_only` refuses every change with kAccessDenied (a CD-ROM).
  HostDrive(std::string root, DriveData data, bool read_only);

  DosResult<std::unique_ptr<BackendFile>> Open(const DosPath& path, uint8_t mode) override;
  // Never through a symbolic link in the last name: a link there is replaced by the new file.
  DosResult<std::unique_ptr<BackendFile>> Create(const DosPath& path, uint8_t attributes) override;
  // O_CREAT|O_EXCL|O_NOFOLLOW: any existing entry of the name, a link too, is kAccessDenied.
  DosResult<std::unique_ptr<BackendFile>> CreateNew(const DosPath& path, uint8_t attributes) override;
  DosError Delete(const DosPath& path) override;
  DosError Rename(const DosPath& from, const DosPath& to) override;
  DosError MakeDirectory(const DosPath& path) override;
  DosError RemoveDirectory(const DosPath& path) override;
  DosResult<uint8_t> GetAttributes(const DosPath& path) override;
  DosError SetAttributes(const DosPath& path, uint8_t attributes) override;
  DosResult<std::vector<DirEntry>> List(const DosPath& directory) override;
  DosResult<DiskSpace> FreeSpace() override;
  DosResult<DiskSpace> FreeSpaceAt(const DosPath& directory) override;
  DosResult<DriveData> GetDriveData() override;
  std::optional<std::string> HostPath(const DosPath& path) override;
  // One rename(2) over the old file: the name always holds the old or the new file. A symbolic
  // link under the name is replaced itself, never its target.
  DosError Replace(const DosPath& from, const DosPath& to) override;
  // Owner, group and permissions of the file `from` onto `to`.
  DosError CopyAccess(const DosPath& from, const DosPath& to) override;
  // link(2); kInvalidFunction where the host gives the file no second name (not a regular
  // file, a file system without hard links).
  DosError Link(const DosPath& from, const DosPath& to) override;
  bool AcceptsNewEntries(const DosPath& directory) override;

  const std::string& root() const { return root_; }

 private:
  // The host path of an existing entry; kPathNotFound for a missing directory on the way,
  // kFileNotFound for a missing last name.
  DosResult<std::string> Locate(const DosPath& path);
  // The host path where `path`'s last name lives or would be created, and whether it exists.
  struct Target {
    std::string host_path;
    bool exists = false;
    std::string directory;  // the host directory it is in
    std::string host_name;  // its name there
    std::string dos_name;
  };
  DosResult<Target> LocateTarget(const DosPath& path);
  // After a new entry has been made at `target`: its DOS name stays its own for the run.
  static void BindNew(const Target& target);
  DosResult<std::unique_ptr<BackendFile>> CreateFile(const DosPath& path, uint8_t attributes, bool only_new);
  // The host paths of a replace or link within this drive.
  struct Move {
    std::string source;
    Target target;
  };
  DosResult<Move> LocateMove(const DosPath& from, const DosPath& to);

  std::string root_;
  DriveData data_;
  bool read_only_;
};

// The DOS name (its own or its alias) under which the entry `host_name` (UTF-8) of the host
// directory `host_dir` is seen; none when it is not seen.
std::optional<std::string> DosNameInHostDirectory(const std::string& host_dir, std::string_view host_name);

}  // namespace dos
