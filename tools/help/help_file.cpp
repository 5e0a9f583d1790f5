/*
 * Finds the help data in a stream, loads its index and reads topics on demand. Open first lets
 * FindHelpData step from block to block until it meets the help signature, then ReadIndex loads
 * the topic positions, which are relative to the base found. ReadTopic and GetTopic depend on
 * both. All fields pass through FieldReader, which checks each read against the stream's size.
 */
#include "tools/help/help_file.h"

#include <array>

#include "common/byte_fields.h"

#include "tools/help/help_format.h"

namespace kirva::help {
namespace {

// Sequential little-endian reads from a stream; the first failure sticks, and later reads
// then give zeros, so a caller checks ok() once after a run of fields.
class FieldReader {
 public:
  FieldReader(HelpStream& stream, std::int64_t position) : stream_(stream), position_(position) {}

  bool ok() const { return ok_; }
  std::int64_t remaining() const { return stream_.Size() - position_; }

  std::uint8_t Byte() { return Field<std::uint8_t>(ReadU8); }
  std::uint16_t Word() { return Field<std::uint16_t>(ReadU16); }
  std::int16_t Integer() { return Field<std::int16_t>(ReadI16); }
  std::int32_t Longint() { return Field<std::int32_t>(ReadI32); }
  std::string Text(std::size_t count) {
    // Checked before the string is allocated, so a false size costs no memory.
    if (!Fits(static_cast<std::int64_t>(count))) return {};
    std::string text(count, '\0');
    Read(std::span(reinterpret_cast<std::uint8_t*>(text.data()), count));
    return ok_ ? text : std::string();
  }
  // True when `count` more bytes lie inside the stream; otherwise the reader fails.
  bool Fits(std::int64_t count) {
    // Beyond the end of the stream remaining() is negative, so even a count of 0 fails there.
    if (ok_ && (position_ < 0 || count > remaining())) ok_ = false;
    return ok_;
  }

 private:
  template <typename T>
  T Field(std::optional<T> (*decode)(ConstBytes, std::size_t)) {
    // The width of T decides how many bytes are read, so the position moves on by exactly the
    // field's size.
    std::array<std::uint8_t, sizeof(T)> bytes{};
    Read(bytes);
    return ok_ ? decode(bytes, 0).value_or(T{}) : T{};
  }

  void Read(std::span<std::uint8_t> out) {
    if (!Fits(static_cast<std::int64_t>(out.size()))) return;
    if (!stream_.ReadAt(position_, out)) {
      ok_ = false;
      return;
    }
    position_ += static_cast<std::int64_t>(out.size());
  }

  HelpStream& stream_;
  std::int64_t position_;
  bool ok_ = true;
};

}  // namespace

std::unique_ptr<HelpFile> HelpFile::Open(std::unique_ptr<HelpStream> stream) {
  std::unique_ptr<HelpFile> file(new HelpFile(std::move(stream)));
  file->found_ = file->FindHelpData();
  // Null means that help data was found but its index is bad. Without help data the file is still
  // returned, with found_ false, and GetTopic then gives the no-help topic.
  if (file->found_ && !file->ReadIndex()) return nullptr;
  return file;
}

bool HelpFile::FindHelpData() {
  const std::int64_t size = stream_->Size();
  std::int64_t base = 0;
  for (;;) {
    // Fewer than kProbeSize bytes left means that the search has reached the end without finding
    // help data.
    if (size - kProbeSize < base) return false;
    FieldReader probe(*stream_, base);
    const std::uint16_t first = probe.Word();
    const std::uint16_t second = probe.Word();
    const std::uint16_t third = probe.Word();
    // The value is not used, but reading it makes ok() cover all four words.
    probe.Word();
    if (!probe.ok()) return false;
    std::int64_t next = base;
    // Help data may follow a program in the same file, so the program's image is skipped. With
    // pages of 512 bytes, 3 pages and 80 bytes in the last one give 3 * 512 - 432 = 1104 bytes. A
    // second word of 0 means a full last page: the remainder makes the correction 0, giving 1536.
    if (first == kExecutableMark) {
      // second word: bytes in the last page, third: number of pages
      next += static_cast<std::int64_t>(third) * kExecutablePageSize -
              ((kExecutablePageSize - static_cast<int>(second)) % kExecutablePageSize);
    } else if (first == kSignatureWord1) {
      if (second == kSignatureWord2) {
        base_ = base;
        return true;
      }
      // Another kind of block: the 32-bit length after its two words tells how many bytes follow
      // the probe-sized head, and the search goes on behind them.
      FieldReader block(*stream_, base + 4);
      next += static_cast<std::int64_t>(block.Longint()) + kProbeSize;
      if (!block.ok()) return false;
    } else {
      return false;
    }
    // A block that does not move the search forward would hold it in place for ever.
    if (next <= base) return false;
    base = next;
  }
}

bool HelpFile::ReadIndex() {
  FieldReader header(*stream_, base_ + kIndexPositionOffset);
  index_position_ = header.Longint();
  if (!header.ok() || index_position_ < 0) return false;
  FieldReader reader(*stream_, base_ + index_position_);
  const std::uint16_t type = reader.Word();
  const std::uint16_t count = reader.Word();
  // The entries must fit in the stream before the index is resized to hold them.
  if (!reader.ok() || type != kIndexObjectType || !reader.Fits(static_cast<std::int64_t>(count) * 4)) {
    return false;
  }
  index_.resize(count);
  for (std::int32_t& position : index_) position = reader.Longint();
  return reader.ok();
}

HelpTopic HelpFile::GetTopic(std::uint16_t number) {
  std::optional<HelpTopic> topic = ReadTopic(number);
  return topic ? std::move(*topic) : HelpTopic::NoHelp();
}

std::optional<HelpTopic> HelpFile::ReadTopic(std::uint16_t number) {
  // The number is checked against the index size before it is used as a subscript; an entry of
  // zero or less means no such topic.
  if (number > kHighestTopicNumber || number >= index_.size() || index_[number] <= 0) {
    return std::nullopt;
  }
  FieldReader reader(*stream_, base_ + index_[number]);
  if (reader.Word() != kTopicObjectType || !reader.ok()) return std::nullopt;
  const std::uint16_t paragraph_count = reader.Word();
  // Only the fixed heads are checked here, to refuse an impossible count before allocating; each
  // text is checked when it is read.
  if (!reader.Fits(static_cast<std::int64_t>(paragraph_count) * kParagraphHeadSize)) {
    return std::nullopt;
  }
  std::vector<HelpParagraph> paragraphs(paragraph_count);
  for (HelpParagraph& p : paragraphs) {
    const std::uint16_t size = reader.Word();
    p.wrap = reader.Byte() != 0;
    p.text = reader.Text(size);
    if (!reader.ok()) return std::nullopt;
  }
  // Needs no check of its own: after a failed read the count is 0 and Fits still reports the
  // failure.
  const std::uint16_t ref_count = reader.Word();
  if (!reader.Fits(static_cast<std::int64_t>(ref_count) * kCrossRefRecordSize)) {
    return std::nullopt;
  }
  std::vector<HelpCrossRef> refs(ref_count);
  for (HelpCrossRef& ref : refs) {
    ref.topic = reader.Word();
    // Signed 16 bits, which is why a reference cannot start beyond character 32767.
    ref.offset = reader.Integer();
    ref.length = reader.Byte();
  }
  if (!reader.ok()) return std::nullopt;
  return HelpTopic(std::move(paragraphs), std::move(refs));
}

}  // namespace kirva::help
