// The Fund Posting records of the fund-posting step as it adds amounts to them: the postings
// touched lately are held in memory (at most `capacity`, the least recently used ones written
// back first), so that adding to a held posting neither looks it up nor reads or rewrites it.
// What reaches the data set is what storing the posting after every addition would leave: new
// postings are added at once, a posting about to be deleted is written first, and every changed
// posting is written when it leaves the book or at Flush (also on destruction). The book also
// knows which postings may exist (those there when it was made and those it added), so that a
// posting that cannot exist yet is not looked up.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "convert/storage/data_set/data_set.h"
#include "convert/storage/data_set/record_types.h"

namespace kirva::conversion {

// Which of the two amounts of a posting an amount goes to.
enum class PostingAmount { kGiven, kPledged };

class PostingBook {
 public:
  static constexpr std::size_t kDefaultCapacity = 4096;

  explicit PostingBook(storage::DataSet& data_set, std::size_t capacity = kDefaultCapacity);
  ~PostingBook();
  PostingBook(const PostingBook&) = delete;
  PostingBook& operator=(const PostingBook&) = delete;

  // Adds `amount` to the posting of (member, fund, period start), starting it with the given
  // period end when there is none; a posting left with both amounts 0 is deleted or not written.
  void Add(std::int32_t member_id, std::int32_t fund_id, std::int32_t period_start, std::int32_t period_end,
           PostingAmount which, double amount);
  // Writes every changed posting held; they stay held.
  void Flush();

  storage::DataSet& data_set() { return data_set_; }
  std::size_t held() const { return held_count_; }

 private:
  static constexpr std::size_t kPostingBytes = storage::kRecordTypes[storage::kFundPosting].length;
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  using PostingBytes = std::array<std::uint8_t, kPostingBytes>;

  struct PostingId {
    std::int32_t member_id, fund_id, period_start;
    friend bool operator==(const PostingId&, const PostingId&) = default;
  };
  // A held posting: a place of the pool, linked into the order of use by place numbers.
  struct Held {
    PostingId id;
    std::int32_t record_number;
    std::uint32_t newer, older;  // kNone at the ends; `older` links the free places
    bool changed;
    PostingBytes record;  // the posting's bytes as stored
  };

  static std::uint64_t HashOf(const PostingId& id);
  // The place of the held posting, or kNone.
  std::uint32_t Find(const PostingId& id, std::uint64_t hash) const;
  std::uint32_t Hold(const PostingId& id, std::uint64_t hash, std::int32_t record_number, const PostingBytes& record);
  void Forget(std::uint32_t place);
  void Unlink(std::uint32_t place);
  void LinkNewest(std::uint32_t place);
  // A filter of bits over the postings that may exist: no false "no", few false "maybe".
  void MarkExisting(std::uint64_t hash);
  bool MayExist(std::uint64_t hash) const;
  void Write(Held& held);

  storage::DataSet& data_set_;
  std::size_t capacity_;
  std::vector<Held> pool_;
  std::uint32_t free_ = kNone;
  std::uint32_t newest_ = kNone, oldest_ = kNone;
  std::size_t held_count_ = 0;
  // Open addressing with linear probing, at most half full; a slot holds the low half of the
  // posting's hash (its home slot and a first comparison) and its place, kNone when empty.
  struct Slot {
    std::uint32_t hash;
    std::uint32_t place;
  };
  std::vector<Slot> table_;
  std::size_t table_mask_ = 0;
  std::vector<std::uint64_t> may_exist_;
};

}  // namespace kirva::conversion
