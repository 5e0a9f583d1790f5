// libFuzzer target for the compression kit (built with clang and -DKIRVA_FUZZ=ON):
// the first input byte chooses between explode of arbitrary bytes (it must end, in any result,
// without touching memory outside its buffers) and a round trip of arbitrary bytes through
// implode and explode (it must give the input back), with the dictionary size and the read
// piece size taken from the input too.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/implode/kit_test_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kirva::kit_test::Bytes;
  if (size < 2) return 0;
  const uint8_t mode = data[0];
  const size_t piece = 1 + data[1] % 64;
  Bytes in(data + 2, data + size);
  Bytes out;
  if (mode & 1) {
    kirva::kit_test::ExplodeBytes(in, out, piece);
    return 0;
  }
  const uint16_t dictionary = (mode & 6) == 2 ? 1024 : (mode & 6) == 4 ? 2048 : 4096;
  Bytes stream;
  if (kirva::kit_test::ImplodeBytes(in, stream, dictionary, piece) != kirva::kImplodeOk) abort();
  if (kirva::kit_test::ExplodeBytes(stream, out, piece) != kirva::kImplodeOk || out != in) abort();
  return 0;
}
