#include "platform/dos/dos_entries.h"

#include "platform/dos/dos_name.h"
#include "platform/dos/dos_state.h"

namespace dos {

DosError DeleteFile(std::string_view path) {
  return detail::OnPath(path, false, [](const detail::Resolved& r) -> DosError {
    if (r.path.is_root()) return kFileNotFound;
    return r.backend->Delete(r.path);
  });
}

namespace {

// Rename and replace: both paths on one drive, neither a root.
template <typename Move>
DosError MoveEntry(std::string_view from, std::string_view to, Move move) {
  // A bad target is reported before the source is looked at. A critical error is let pass here,
  // since the target is resolved again inside the lambda below.
  const auto target = detail::Resolve(to);
  if (!target.ok() && !IsCriticalError(target.error)) return target.error == kFileNotFound ? kPathNotFound : target.error;
  return detail::OnPath(from, false, [&](const detail::Resolved& r) -> DosError {
    const auto destination = detail::Resolve(to);
    if (!destination.ok()) return destination.error;
    // Compares the drives that serve the paths, not the letters typed, so two letters served by
    // one drive count as the same device.
    if (destination.value.served != r.served) return kNotSameDevice;
    if (r.path.is_root() || destination.value.path.is_root()) return kAccessDenied;
    return move(*r.backend, r.path, destination.value.path);
  });
}

}  // namespace

DosError RenameFile(std::string_view from, std::string_view to) {
  return MoveEntry(from, to, [](DriveBackend& b, const DosPath& f, const DosPath& t) { return b.Rename(f, t); });
}

DosError ReplaceFile(std::string_view from, std::string_view to) {
  return MoveEntry(from, to, [](DriveBackend& b, const DosPath& f, const DosPath& t) { return b.Replace(f, t); });
}

DosError LinkFile(std::string_view from, std::string_view to) {
  return MoveEntry(from, to, [](DriveBackend& b, const DosPath& f, const DosPath& t) { return b.Link(f, t); });
}

DosError CopyFileAccess(std::string_view from, std::string_view to) {
  return MoveEntry(from, to, [](DriveBackend& b, const DosPath& f, const DosPath& t) { return b.CopyAccess(f, t); });
}

DosResult<uint8_t> GetFileAttributes(std::string_view path) {
  return detail::OnPath(path, false, [](const detail::Resolved& r) -> DosResult<uint8_t> {
    if (r.path.is_root()) return Fail<uint8_t>(kFileNotFound);
    return r.backend->GetAttributes(r.path);
  });
}

DosError SetFileAttributes(std::string_view path, uint8_t attributes) {
  // Tested before the path is resolved, so these bits give kAccessDenied even when the file is
  // missing.
  if (attributes & (kAttrDirectory | kAttrVolumeLabel)) return kAccessDenied;
  return detail::OnPath(path, false, [&](const detail::Resolved& r) -> DosError {
    if (r.path.is_root()) return kFileNotFound;
    return r.backend->SetAttributes(r.path, attributes);
  });
}

}  // namespace dos
