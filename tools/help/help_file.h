// Reader of a help file: finds the help data in the stream (also behind an executable image or
// other tagged blocks), keeps the index in memory and reads one topic at a time on request.
//
// A stream without help data gives a help file with an empty index. Every position and length
// read from the stream is checked against its size; a topic that cannot be read whole is
// shown as the no-help topic. The stream is only read, never written.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "tools/help/help_stream.h"
#include "tools/help/help_topic.h"

namespace kirva::help {

class HelpFile {
 public:
  // Finds the help data and reads its index. Null when the help data was found but its header
  // or index could not be read; a stream without help data gives an empty index.
  static std::unique_ptr<HelpFile> Open(std::unique_ptr<HelpStream> stream);

  HelpFile(const HelpFile&) = delete;
  HelpFile& operator=(const HelpFile&) = delete;

  // Topic `number`, or the no-help topic when the number has no readable text.
  HelpTopic GetTopic(std::uint16_t number);
  // Topic `number` as stored; empty when the number has no text or its object is unreadable.
  std::optional<HelpTopic> ReadTopic(std::uint16_t number);

  bool found() const { return found_; }
  std::int64_t base() const { return base_; }
  std::int64_t index_position() const { return index_position_; }
  const std::vector<std::int32_t>& index() const { return index_; }

 private:
  explicit HelpFile(std::unique_ptr<HelpStream> stream) : stream_(std::move(stream)) {}
  bool FindHelpData();
  bool ReadIndex();

  std::unique_ptr<HelpStream> stream_;
  bool found_ = false;
  std::int64_t base_ = 0;
  std::int64_t index_position_ = 12;
  std::vector<std::int32_t> index_;  // topic positions relative to the base
};

}  // namespace kirva::help
