// The engine result shared by every part of the keyed file engine: the OK flag, the error code,
// and the first DOS error of the operation. The first failure of an operation wins.
#pragma once

#include <cstdint>

namespace kirva::keyed {

struct EngineResult {
  bool ok = true;
  uint16_t code = 0;
  uint16_t dosError = 0;
  uint16_t dosFunction = 0;
};

EngineResult& Result();

// Starts an operation: OK true, code 0, no DOS error.
void ClearResult();
// Records a failure unless one is already recorded; returns false for use in `return Fail(..)`.
bool Fail(uint16_t code);
// Records the DOS error number and function once per operation, and the engine code for it.
bool FailDos(uint16_t dosError, uint16_t dosFunction, bool readOnly);
inline bool Ok() { return Result().ok; }

// The engine code for a DOS error number: 2 -> 9903, 3 and 17 -> 9900, 4 -> 9901, 6 -> 9904,
// 12 -> 9908, 152 (drive not ready) -> 10110, anything else 10140 (10397 on a read-only file).
uint16_t CodeForDosError(uint16_t dosError, bool readOnly);

}  // namespace kirva::keyed
