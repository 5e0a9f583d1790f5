// A name read from a backup set as it may be shown, on a terminal or in a dialog: a crafted set
// can hold any byte in a name, and a control byte shown raw would drive the terminal (retitle
// it, clear the screen, fake lines). Every control byte (0-31 and 127) is shown in caret form,
// ^A for 1, ^[ for 27, ^? for 127; every other byte stays. The table keeps the name as it is.
#pragma once

#include <string>
#include <string_view>

namespace kirva {

std::string ShownName(std::string_view name);

}  // namespace kirva
