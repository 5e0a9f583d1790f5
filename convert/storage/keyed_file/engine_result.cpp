/*
 * Keeps one result for the whole engine, cleared when an operation starts and filled by whichever
 * part fails first. Later failures still return false but leave the recorded code alone.
 */
#include "convert/storage/keyed_file/engine_result.h"

#include "convert/storage/keyed_file/engine_errors.h"

namespace kirva::keyed {

EngineResult& Result() {
  static EngineResult result;
  return result;
}

void ClearResult() { Result() = EngineResult{}; }

bool Fail(uint16_t code) {
  EngineResult& result = Result();
  if (result.ok) {
    result.ok = false;
    result.code = code;
  }
  return false;
}

// The read-only flag matters only for unlisted numbers: 5 gives 10397 with it and 10140 without.
uint16_t CodeForDosError(uint16_t dosError, bool readOnly) {
  switch (dosError) {
    case 2: return kKfFileNotFound;
    case 3: case 17: return kKfPathNotFound;
    case 4: return kKfTooManyOpenFiles;
    case 6: return kKfInvalidHandle;
    case 12: return kKfInvalidAccess;
    case 152: return kKfCriticalError;
    default: return readOnly ? kKfReadOnlyDosError : kKfDosError;
  }
}

// The DOS error and the code are kept independently: after Fail(10075), a DOS error 5 is still
// recorded while the code stays 10075.
bool FailDos(uint16_t dosError, uint16_t dosFunction, bool readOnly) {
  EngineResult& result = Result();
  if (result.dosError == 0) {
    result.dosError = dosError;
    result.dosFunction = dosFunction;
  }
  return Fail(CodeForDosError(dosError, readOnly));
}

}  // namespace kirva::keyed
