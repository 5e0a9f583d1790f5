// Help files built for checks: topics from short texts, and the prefixes a help file can sit
// behind (an executable image, other tagged blocks).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/help/help_file.h"
#include "tools/help/help_file_writer.h"

namespace kirva::help::testing {

inline std::vector<std::uint8_t> Bytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

inline void PutWord(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void PutLongint(std::vector<std::uint8_t>& out, std::int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}

// An executable image of `pages` pages whose last page holds `last_page_bytes` bytes.
inline std::vector<std::uint8_t> ExecutableImage(std::uint16_t pages, std::uint16_t last_page_bytes) {
  std::int64_t size = static_cast<std::int64_t>(pages) * 512 - ((512 - last_page_bytes) % 512);
  std::vector<std::uint8_t> image;
  PutWord(image, 0x5A4D);
  PutWord(image, last_page_bytes);
  PutWord(image, pages);
  while (static_cast<std::int64_t>(image.size()) < size) image.push_back(0xCC);
  return image;
}

// A tagged block "FB" + two other letters with `payload` bytes after its 8-byte head.
inline std::vector<std::uint8_t> TaggedBlock(std::size_t payload) {
  std::vector<std::uint8_t> block = Bytes("FBXY");
  PutLongint(block, static_cast<std::int32_t>(payload));
  block.insert(block.end(), payload, 0x46);  // 'F' bytes must not be mistaken for help data
  return block;
}

inline std::vector<std::uint8_t> Concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline std::unique_ptr<HelpFile> OpenBytes(std::vector<std::uint8_t> bytes) {
  return HelpFile::Open(std::make_unique<MemoryHelpStream>(std::move(bytes)));
}

// Lines of `topic` at `width`, in order.
inline std::vector<std::string> AllLines(HelpTopic& topic, int width) {
  topic.SetWidth(width);
  std::vector<std::string> lines;
  for (int i = 1; i <= topic.NumLines(); ++i) lines.push_back(topic.GetLine(i));
  return lines;
}

}  // namespace kirva::help::testing
