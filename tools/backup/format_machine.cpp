#include "tools/backup/format_floppy.h"

namespace kirva::backup {

// TODO(floppy): take the DOS version, free memory and clock from platform/dos once it lands.
FormatMachine CurrentFormatMachine() {
  FormatMachine m;
  m.bios = &disk::TheFloppyBios();
  return m;
}

}  // namespace kirva::backup
