// The DOS names under which the entries of one host directory are seen. A host name that is a
// DOS name as it stands (8.3, case aside) is seen under that name; any other name DOS can hold
// once cut to 8.3 is seen under an alias: the first characters of its name, "~" and a number,
// and the first three characters of its extension (datasets_scratch -> DATASE~2). Cutting drops
// the blanks and every dot but the last, which starts the extension (my.notes.txt ->
// MYNOTE~1.TXT, long file name.txt -> LONGFI~1.TXT, a.b.c -> AB~1.C). Aliases are
// handed out in byte order of the long names, skipping every name already held, so no alias
// equals another entry's name and each stays the same while the directory's names do not change.
// Of several host names that are one DOS name case aside, the one spelled exactly so holds it
// (else the first in byte order) and the others get aliases. Names DOS cannot hold even so are
// not seen: hidden host files (.git, .bashrc), names with characters outside code page 437, a
// control character or one of "*+,/:;<=>?[\]|, and names that leave nothing before the extension.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

struct ShortName {
  std::string host_name;  // UTF-8, as the host directory holds it
  std::string dos_name;   // code page 437, upper-case 8.3
};

// The DOS names of all of a directory's host names (without "." and ".."), sorted by DOS name;
// names DOS cannot hold are left out.
std::vector<ShortName> AssignShortNames(std::vector<std::string> host_names);

// The same, keeping the DOS names already handed out in the directory (`held`: DOS name -> host
// name; an empty host name keeps a DOS name from being handed out at all). A held name stays
// its host name's while that name is present; an alias held by a name that is gone is given to
// no other entry; a DOS name held by a host name that was that name itself (KIRVA_1.DAT held by
// kirva_1.dat) may go to another spelling of it once the first is gone. The other names are
// named as above around the held ones.
std::vector<ShortName> AssignShortNames(std::vector<std::string> host_names,
                                        const std::map<std::string, std::string>& held);

// The DOS form of a host name (UTF-8) by itself; none when DOS cannot hold it. With `cut` any
// other name is cut to 8.3 as above (the name its alias is made from), else it must fit as it is.
std::optional<std::string> DosNameOfHostName(std::string_view host_name, bool cut);

}  // namespace dos
