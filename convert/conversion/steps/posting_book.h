// The Fund Posting records of the fund-posting step as it adds amounts to them: the postings
// touched lately are held in memory (at most `capacity`, the least recently used ones written
// back first), so that adding to a held posting neither looks it up nor reads or rewrites it.
// What reaches the data set is what storing the posting after every addition would leave: new
// postings are added at once, a posting about to be deleted is written first, and every changed
// posting is written when it leaves the book or at Flush (also on destruction). The book also
// knows which postings may exist (those there when it was made and those it added), so that a
// posting that cannot exist yet is not looked up.
#pragma once

#include <cstdint>
#include <list>
#include <vector>
#include <unordered_map>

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
  std::size_t held() const { return held_.size(); }

 private:
  struct PostingId {
    std::int32_t member_id, fund_id, period_start;
    friend bool operator==(const PostingId&, const PostingId&) = default;
  };
  struct PostingIdHash {
    std::size_t operator()(const PostingId& id) const;
  };
  struct Held {
    PostingId id;
    std::int32_t record_number;
    bool changed;
    std::vector<std::uint8_t> record;  // the posting's bytes as stored
  };
  using HeldList = std::list<Held>;

  HeldList::iterator Hold(const PostingId& id, std::int32_t record_number, storage::ConstRecordBytes record);
  // A filter of bits over the postings that may exist: no false "no", few false "maybe".
  void MarkExisting(const PostingId& id);
  bool MayExist(const PostingId& id) const;
  void Write(Held& held);
  void Forget(HeldList::iterator held);

  storage::DataSet& data_set_;
  std::size_t capacity_;
  HeldList order_;  // the most recently used first
  std::unordered_map<PostingId, HeldList::iterator, PostingIdHash> held_;
  std::vector<std::uint64_t> may_exist_;
};

}  // namespace kirva::conversion
