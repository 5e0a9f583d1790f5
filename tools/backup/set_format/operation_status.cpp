/*
 * Maps a status code to its class through ascending upper bounds, so 101 gives 2.
 */
#include "tools/backup/set_format/operation_status.h"

namespace kirva {

int OperationStatus::ClassOf(uint16_t code) {
  if (code == 0) return 0;
  if (code < 100) return 1;
  if (code < 150) return 2;
  if (code < 200) return 3;
  if (code < 256) return 4;
  return 5;
}

}  // namespace kirva
