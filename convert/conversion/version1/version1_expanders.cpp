#include "convert/conversion/version1/version1_expanders.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "convert/conversion/version1/version1_layouts.h"

namespace kirva::conversion {

namespace {

constexpr std::uint8_t kEndOfText = 26;  // Ctrl-Z

// Walks the stored bytes of a packed record and puts each field at its expanded offset. Nothing
// is read beyond the stored length nor written beyond the buffer; a field cut off by the end of
// the record ends the walk.
class Unpacker {
 public:
  Unpacker(std::span<const std::uint8_t> stored, std::span<std::uint8_t> buffer)
      : stored_(stored), buffer_(buffer) {}

  // `count` bytes as they are, to `offset`.
  void Bytes(int offset, std::size_t count) {
    if (stored_.size() - at_ < count) {
      at_ = stored_.size();
      return;
    }
    Put(offset, stored_.subspan(at_, count));
    at_ += count;
  }

  // A text stored at its own length, into a field of `capacity` characters (cut to it).
  void Text(storage::TextField field) {
    if (at_ >= stored_.size()) return;
    std::size_t length = std::min<std::size_t>(stored_[at_], stored_.size() - at_ - 1);
    auto characters = stored_.subspan(at_ + 1, length);
    at_ += 1 + length;
    std::size_t kept = std::min(length, static_cast<std::size_t>(field.capacity));
    std::uint8_t length_byte = static_cast<std::uint8_t>(kept);
    Put(field.offset, {&length_byte, 1});
    Put(field.offset + 1, characters.first(kept));
  }

  void Texts(std::initializer_list<storage::TextField> fields) {
    for (auto field : fields) Text(field);
  }
  void Repeated(storage::TextField first, int count, int stride) {
    for (int i = 0; i < count; ++i) Text(storage::Nth(first, i, stride));
  }

  // The notes text follows only when at least two bytes remain and they are not the
  // one-character text of the end-of-text mark.
  void Notes(storage::TextField field) {
    std::size_t remaining = stored_.size() - at_;
    if (remaining < 2) return;
    if (remaining == 2 && stored_[at_] == 1 && stored_[at_ + 1] == kEndOfText) return;
    Text(field);
  }

 private:
  void Put(int offset, std::span<const std::uint8_t> bytes) {
    auto at = static_cast<std::size_t>(offset);
    if (at >= buffer_.size()) return;
    std::size_t count = std::min(bytes.size(), buffer_.size() - at);
    if (count > 0) std::memcpy(buffer_.data() + at, bytes.data(), count);
  }

  std::span<const std::uint8_t> stored_;
  std::span<std::uint8_t> buffer_;
  std::size_t at_ = 0;
};

void Zero(std::span<std::uint8_t> buffer) { std::fill(buffer.begin(), buffer.end(), 0); }

// Copies `count` stored bytes from `from` to `to` in the buffer, as far as both reach.
void Move(std::span<const std::uint8_t> stored, std::size_t from, std::span<std::uint8_t> buffer,
          std::size_t to, std::size_t count) {
  if (from >= stored.size() || to >= buffer.size()) return;
  count = std::min({count, stored.size() - from, buffer.size() - to});
  std::memmove(buffer.data() + to, stored.data() + from, count);
}

// A length-prefixed text of `from_capacity` at `from` into a field of `to_capacity` at `to`.
void MoveText(std::span<const std::uint8_t> stored, std::size_t from, std::size_t from_capacity,
              std::span<std::uint8_t> buffer, std::size_t to, std::size_t to_capacity) {
  if (from >= stored.size() || to >= buffer.size()) return;
  std::size_t length = std::min<std::size_t>({stored[from], from_capacity, to_capacity});
  length = std::min(length, stored.size() - from - 1);
  buffer[to] = static_cast<std::uint8_t>(length);
  Move(stored, from + 1, buffer, to + 1, length);
}

}  // namespace

void ExpandMember(std::span<const std::uint8_t> stored, std::span<std::uint8_t> buffer) {
  namespace m = v1::member;
  Zero(buffer);
  Unpacker unpack(stored, buffer);
  unpack.Bytes(0, static_cast<std::size_t>(m::kStoredFlagsOffset));  // marker, kind, ID
  unpack.Bytes(m::kSex.offset, 4);  // sex, household flag, the two code-list entries
  unpack.Texts({m::kEnvelope, m::kTaxId, m::kLastName, m::kFirstName, m::kSecondName,
                m::kSuffix, m::kTelephone, m::kSecondTelephone, m::kExtension, m::kText25,
                m::kTitle});
  unpack.Repeated(m::kUserDate, m::kDateCount, m::kDateStride);  // each cut to 10 characters
  unpack.Texts({m::kAlternateName, m::kText45});
  unpack.Repeated(m::kUserText, m::kUserTextCount, m::kUserTextStride);
  unpack.Notes(m::kNotes);
}

void ExpandGroup(std::span<const std::uint8_t> stored, std::span<std::uint8_t> buffer) {
  namespace g = v1::group;
  Zero(buffer);
  Unpacker unpack(stored, buffer);
  unpack.Bytes(0, static_cast<std::size_t>(g::kStoredFlagsOffset));
  unpack.Bytes(g::kType.offset, 1);
  unpack.Bytes(g::kByte86.offset, 1);
  unpack.Bytes(g::kFlag.offset, 1);
  unpack.Texts({g::kName, g::kText8, g::kText35, g::kText58});
  unpack.Notes(g::kNotes);
}

bool IsCurrentContribution(std::span<const std::uint8_t> stored) {
  namespace c = v1::contribution;
  if (stored.size() <= static_cast<std::size_t>(c::kFundLineCount.offset)) return false;
  int lines = stored[static_cast<std::size_t>(c::kFundLineCount.offset)];
  return stored.size() == static_cast<std::size_t>(c::CurrentLength(lines));
}

void ExpandContribution(std::span<const std::uint8_t> stored, std::span<std::uint8_t> buffer) {
  namespace c = v1::contribution;
  namespace o = v1::contribution::older;
  Zero(buffer);
  if (IsCurrentContribution(stored)) {
    Move(stored, 0, buffer, 0, stored.size());
    return;
  }
  Move(stored, 0, buffer, 0, static_cast<std::size_t>(c::kPaymentsOffset));
  for (int i = 0; i < c::kPaymentCount; ++i) {
    auto from = static_cast<std::size_t>(o::kPaymentsOffset + i * o::kPaymentSize);
    auto to = static_cast<std::size_t>(c::kPaymentsOffset + i * c::kPaymentSize);
    Move(stored, from + o::kPaymentKind, buffer, to + c::kPaymentKind, 1 + 8);  // kind, amount
    MoveText(stored, from + o::kPaymentText12, o::kPaymentText12Capacity, buffer,
             to + c::kPaymentText16, c::kPaymentText16Capacity);
    MoveText(stored, from + o::kPaymentText5, o::kPaymentText5Capacity, buffer,
             to + c::kPaymentText5, c::kPaymentText5Capacity);
  }
  std::size_t lines = stored.size() > static_cast<std::size_t>(c::kFundLineCount.offset)
                          ? stored[static_cast<std::size_t>(c::kFundLineCount.offset)]
                          : 0;
  Move(stored, static_cast<std::size_t>(o::kFundLinesOffset), buffer,
       static_cast<std::size_t>(c::kFundLinesOffset), lines * c::kFundLineSize);
}

void ExpandDeposit(std::span<const std::uint8_t> stored, std::span<std::uint8_t> buffer) {
  namespace d = v1::deposit;
  Zero(buffer);
  auto count = [&](storage::ByteField field) -> std::size_t {
    auto at = static_cast<std::size_t>(field.offset);
    return at < stored.size() ? stored[at] : 0;
  };
  std::size_t payments = count(d::kPaymentCount);
  std::size_t funds_from = d::kPaymentsOffset + d::kPaymentSize * payments;
  std::size_t fund_bytes = d::kFundSize * count(d::kFundCount);
  // The stored record is copied whole (head, payments and fund entries where they were stored),
  // then the fund entries are copied again to their fixed place.
  Move(stored, 0, buffer, 0, funds_from + fund_bytes);
  Move(stored, funds_from, buffer, static_cast<std::size_t>(d::kFundsOffset), fund_bytes);
}

}  // namespace kirva::conversion
