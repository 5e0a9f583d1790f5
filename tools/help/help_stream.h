// The byte stream a help file is read from: random access by position, read-only.
// Implementations report a short or failed read as false and never throw; the help file
// reader checks every position and length against Size() before it reads.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kirva::help {

class HelpStream {
 public:
  virtual ~HelpStream() = default;
  // Number of bytes in the stream.
  virtual std::int64_t Size() const = 0;
  // Fills `out` with the bytes from `position` on; false unless all of them could be read.
  virtual bool ReadAt(std::int64_t position, std::span<std::uint8_t> out) = 0;
};

// A stream over bytes held in memory (help files built in tests, fuzz inputs).
class MemoryHelpStream final : public HelpStream {
 public:
  explicit MemoryHelpStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  bool ReadAt(std::int64_t position, std::span<std::uint8_t> out) override;

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace kirva::help
