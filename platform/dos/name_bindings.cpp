/*
 * Keeps one process-wide table that maps DOS names to host names and back, separately for each
 * host directory. A listing passes the bindings made so far to AssignShortNames and records what
 * comes back new or changed; single names can also be looked up or bound. Each public function
 * holds the one mutex from its first look at the table to its last, and Bind relies on its caller
 * for that.
 */
#include "platform/dos/name_bindings.h"

#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

namespace dos {

namespace {

// Every by_host pair has its reverse in by_dos. by_dos may hold more: a DOS name withdrawn from
// its host name stays as a key with an empty value.
struct DirectoryNames {
  std::map<std::string, std::string> by_dos;   // DOS name -> host name ("" when kept from all)
  std::map<std::string, std::string> by_host;  // host name -> DOS name
};

struct Table {
  std::mutex mutex;
  std::map<std::string, DirectoryNames> directories;  // by host directory path
};

Table& GetTable() {
  static auto* table = new Table;
  return *table;
}

// A directory by its canonical path, so that every way to it (a drive's root given through a
// link, a host path turned into a DOS path, a linked directory on the way) shares its names.
std::string DirectoryKey(const std::string& host_dir) {
  char canonical[PATH_MAX];
  // realpath fails for a directory that does not exist; the key is then the path as given, less
  // its trailing slashes.
  if (realpath(host_dir.c_str(), canonical) != nullptr) return canonical;
  std::string key = host_dir;
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

void Bind(DirectoryNames& names, const std::string& dos_name, const std::string& host_name) {
  if (const auto old = names.by_dos.find(dos_name); old != names.by_dos.end() && !old->second.empty()) {
    names.by_host.erase(old->second);
  }
  // A host name has one DOS name at a time. If it moves from DATASE~1 to NEW, DATASE~1 stays as a
  // key with "", so AssignShortNames gives it to nobody.
  if (const auto old = names.by_host.find(host_name); old != names.by_host.end() && old->second != dos_name) {
    names.by_dos[old->second].clear();
  }
  names.by_dos[dos_name] = host_name;
  names.by_host[host_name] = dos_name;
}

}  // namespace

std::vector<ShortName> BoundShortNames(const std::string& host_dir, std::vector<std::string> host_names) {
  Table& table = GetTable();
  std::lock_guard lock(table.mutex);
  DirectoryNames& names = table.directories[DirectoryKey(host_dir)];
  std::vector<ShortName> assigned = AssignShortNames(std::move(host_names), names.by_dos);
  for (const ShortName& name : assigned) {
    const auto it = names.by_dos.find(name.dos_name);
    // A known DOS name comes back with another host name when its entry is gone and a new spelling
    // takes it over, as kirva_1.dat does after KIRVA_1.DAT.
    if (it == names.by_dos.end() || it->second != name.host_name) Bind(names, name.dos_name, name.host_name);
  }
  return assigned;
}

std::optional<NameBinding> BoundName(const std::string& host_dir, const std::string& dos_name) {
  Table& table = GetTable();
  std::lock_guard lock(table.mutex);
  const auto directory = table.directories.find(DirectoryKey(host_dir));
  if (directory == table.directories.end()) return std::nullopt;
  const auto it = directory->second.by_dos.find(dos_name);
  if (it == directory->second.by_dos.end()) return std::nullopt;
  // kirva_1.dat under KIRVA_1.DAT is its own name; datasets_scratch does not fit 8.3, so DATASE~2
  // is an alias. A name kept from all counts as an alias too.
  const bool own = !it->second.empty() && DosNameOfHostName(it->second, false) == dos_name;
  return NameBinding{it->second, !own};
}

bool BindUnboundName(const std::string& host_dir, const std::string& dos_name, const std::string& host_name) {
  Table& table = GetTable();
  std::lock_guard lock(table.mutex);
  const std::string key = DirectoryKey(host_dir);
  if (const auto directory = table.directories.find(key);
      directory != table.directories.end() && directory->second.by_host.count(host_name) != 0) {
    return false;
  }
  Bind(table.directories[key], dos_name, host_name);
  return true;
}

void BindName(const std::string& host_dir, const std::string& dos_name, const std::string& host_name) {
  Table& table = GetTable();
  std::lock_guard lock(table.mutex);
  Bind(table.directories[DirectoryKey(host_dir)], dos_name, host_name);
}

}  // namespace dos
