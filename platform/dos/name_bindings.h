// The DOS names handed out in this process, per host directory. Once an entry of a host
// directory has been seen under a DOS name (its own 8.3 name or an alias such as DATASE~2), that
// name stays bound to the same host name for the rest of the run, whatever appears beside it
// later: a sibling created meanwhile (datasets_production beside datasets_scratch) gets another
// alias, never the one already handed out. A bound alias whose entry is renamed or removed is
// given to no other entry: a path through it is no longer found. So a DOS path resolved once
// keeps naming the same host entries for the whole run. A directory is known by its canonical
// path, whichever way it is reached. Safe to use from several threads.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/dos/short_names.h"

namespace dos {

// The DOS names of the entries `host_names` of the host directory `host_dir` (see
// AssignShortNames), keeping and extending the names bound in it so far.
std::vector<ShortName> BoundShortNames(const std::string& host_dir, std::vector<std::string> host_names);

struct NameBinding {
  std::string host_name;  // empty: the name is kept from every entry
  bool alias = false;     // the DOS name is not the host name's own 8.3 name
};
// What `dos_name` is bound to in `host_dir`, if it was handed out.
std::optional<NameBinding> BoundName(const std::string& host_dir, const std::string& dos_name);
// Binds `dos_name` to `host_name` unless `host_name` of `host_dir` has been given a DOS name
// already (as BindName; one look at the directory's names for both); whether it did.
bool BindUnboundName(const std::string& host_dir, const std::string& dos_name, const std::string& host_name);

// Binds `dos_name` to `host_name`, an entry the DOS layer has just made under that name; another
// DOS name the host name held stays kept from every other entry.
void BindName(const std::string& host_dir, const std::string& dos_name, const std::string& host_name);

}  // namespace dos
