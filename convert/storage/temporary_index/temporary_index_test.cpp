/*
 * Checks the temporary ID table through its public operations: buffer counts, putting, mapping and
 * translating IDs, ordered walks, marks, and the life of the work file. The larger tests feed
 * entries out of order, so that both sorted runs and their merging are used, and two of them
 * compare the table with a std::set of tuples, which sorts the same way. Walks start at type 0
 * with the lowest longs and add 1 to `second` after each entry.
 */
#include "convert/storage/temporary_index/temporary_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <tuple>

#include "convert/storage/data_set/data_set_test_support.h"

namespace kirva::storage::testing {
namespace {

// Gives each test a fresh, empty table. The fatal assertion in SetUp keeps a test body from
// running with a null table.
class TemporaryIndexTest : public DataSetTest {
 protected:
  void SetUp() override {
    DataSetTest::SetUp();
    table_ = TmCreate("CnvtTemp", 200000);
    ASSERT_NE(table_, nullptr);
  }
  std::unique_ptr<TemporaryIndex> table_;
};

TEST(TemporaryIndexBuffers, FollowTheMemoryOffered) {
  struct Case { std::int64_t memory; int buffers; };
  // 10000 bytes hold 4 whole pages and 6000 only 2, which the floor raises to 4, so both give 3.
  // In the last case f is 2048 and the second term is no longer zero: 2048 - 8 - 1 = 2039.
  for (const Case& c : std::vector<Case>{{200000, 96}, {10000, 3}, {6000, 3}, {0, 3}, {2048 * 2048, 2039}}) {
    EXPECT_EQ(TemporaryIndexBuffers(c.memory), c.buffers) << c.memory;
  }
}

TEST_F(TemporaryIndexTest, PutTranslateAndMap) {
  // Either spelling is accepted, so the test does not depend on the case in which the name reaches
  // the disk.
  EXPECT_TRUE(Exists("CNVTTEMP.IDX") || Exists("CnvtTemp.IDX"));
  EXPECT_EQ(table_->buffer_count(), 96);
  EXPECT_TRUE(table_->TmPut(4, 17));
  // Putting an entry again still returns true; only last_result tells that it was a duplicate.
  EXPECT_TRUE(table_->TmPut(4, 17));
  EXPECT_EQ(table_->last_result(), TreeResult::kDuplicate);
  std::int32_t id = 17;
  EXPECT_TRUE(table_->TmTranslate(4, id));
  // An ID that is present but not mapped translates to 0, the second value TmPut stores.
  EXPECT_EQ(id, 0);
  EXPECT_TRUE(table_->TmSetMapping(4, 17, 230));
  id = 17;
  EXPECT_TRUE(table_->TmTranslate(4, id));
  EXPECT_EQ(id, 230);
  // Exactly one entry for (4, 17) remains.
  std::uint8_t type = 0;
  std::int32_t first = 0;
  std::int32_t second = 0;
  ASSERT_TRUE(table_->TmNextAtLeast(type, first, second));
  EXPECT_EQ(std::tuple(type, first, second), std::tuple(std::uint8_t{4}, 17, 230));
  // Moves the start to (4, 17, 231), just past the only entry, so the walk must end.
  second += 1;
  EXPECT_FALSE(table_->TmNextAtLeast(type, first, second));
}

TEST_F(TemporaryIndexTest, TranslateNeedsTheSameTypeAndId) {
  ASSERT_TRUE(table_->TmSetMapping(4, 17, 1));
  ASSERT_TRUE(table_->TmSetMapping(5, 18, 2));
  std::int32_t id = 18;
  // ID 18 exists under type 5 only, and the failed look-up must leave `id` as it was.
  EXPECT_FALSE(table_->TmTranslate(4, id));
  EXPECT_EQ(id, 18);
  // The search from -3 lands on the entry of 17, so this fails only because the IDs are compared.
  id = -3;
  EXPECT_FALSE(table_->TmTranslate(4, id));
}

TEST_F(TemporaryIndexTest, WalkingComesBackInTypeFirstSecondOrder) {
  // Put out of order with a negative ID, to show that type outranks ID and that IDs sort as signed
  // numbers.
  for (auto [type, id] : {std::pair{9, 5}, std::pair{0, 300}, std::pair{0, -5}, std::pair{4, 7}, std::pair{0, 7}}) {
    ASSERT_TRUE(table_->TmPut(static_cast<std::uint8_t>(type), id));
  }
  std::vector<std::pair<int, std::int32_t>> seen;
  std::uint8_t type = 0;
  std::int32_t first = INT32_MIN;
  std::int32_t second = INT32_MIN;
  while (table_->TmNextAtLeast(type, first, second)) {
    seen.emplace_back(type, first);
    second += 1;  // the next call starts just after this entry
  }
  EXPECT_EQ(seen, (std::vector<std::pair<int, std::int32_t>>{{0, -5}, {0, 7}, {0, 300}, {4, 7}, {9, 5}}));
}

TEST_F(TemporaryIndexTest, MarksAreASeparateSet) {
  ASSERT_TRUE(table_->TmPut(14, 300));  // an ID table entry of type 14 is not a mark
  EXPECT_FALSE(table_->TmIsMarked(300));
  EXPECT_TRUE(table_->TmMark(300));
  EXPECT_TRUE(table_->TmMark(300));
  EXPECT_TRUE(table_->TmIsMarked(300));
  EXPECT_FALSE(table_->TmIsMarked(301));
  // No mark stands at -1000 itself; the answer comes from the higher mark 300.
  EXPECT_TRUE(table_->TmFindMarkAtLeast(-1000));
  EXPECT_TRUE(table_->TmFindMarkAtLeast(300));
  EXPECT_FALSE(table_->TmFindMarkAtLeast(301));
  // Includes 300 again, which counts as success although it is already marked.
  for (std::int32_t v = 0; v < 2000; v += 3) ASSERT_TRUE(table_->TmMark(v));
  EXPECT_TRUE(table_->TmClearMarks());
  EXPECT_FALSE(table_->TmIsMarked(300));
  EXPECT_FALSE(table_->TmIsMarked(301));
  // Starting from the lowest value covers the whole range, so false means that no mark is left.
  EXPECT_FALSE(table_->TmFindMarkAtLeast(INT32_MIN));
  std::int32_t id = 300;
  EXPECT_TRUE(table_->TmTranslate(14, id)) << "the ID table is untouched";
}

// IDs in no order, many more than arrive out of order between two merges, some put twice and some
// mapped: the walk gives every entry once in order and each translates to its mapping.
TEST_F(TemporaryIndexTest, EntriesInAnyOrderWalkSortedAndTranslate) {
  std::vector<std::int32_t> ids;
  // 20000 IDs, all multiples of 3, so that an ID plus 1 is always absent; the last loop relies on
  // this.
  for (std::int32_t id = -3000; id < 17000; ++id) ids.push_back(id * 3);
  std::shuffle(ids.begin(), ids.end(), std::mt19937(5));
  std::set<std::tuple<std::uint8_t, std::int32_t, std::int32_t>> model;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // Spreads the IDs over types 0, 4 and 8, about 6667 each. Nearly all arrive below the highest
    // so far, so each type's short run reaches its limit of 4096 and is merged.
    const std::uint8_t type = static_cast<std::uint8_t>(i % 3 * 4);
    ASSERT_TRUE(table_->TmPut(type, ids[i]));
    // The repeat must come before the mapping: afterwards (id, 0) would no longer equal the mapped
    // entry and would be added beside it.
    if (i % 5 == 0) {
      ASSERT_TRUE(table_->TmPut(type, ids[i]));
    }
    std::int32_t second = 0;
    if (i % 7 == 0) {
      second = static_cast<std::int32_t>(i);
      ASSERT_TRUE(table_->TmSetMapping(type, ids[i], second));
    }
    model.insert({type, ids[i], second});
  }
  std::vector<std::tuple<std::uint8_t, std::int32_t, std::int32_t>> walked;
  std::uint8_t type = 0;
  std::int32_t first = INT32_MIN;
  std::int32_t second = INT32_MIN;
  while (table_->TmNextAtLeast(type, first, second)) {
    walked.emplace_back(type, first, second);
    second += 1;
  }
  // The form with both ends also fails when the walk gives too few or too many entries.
  EXPECT_TRUE(std::equal(walked.begin(), walked.end(), model.begin(), model.end()));
  for (const auto& [entry_type, old_id, new_id] : model) {
    std::int32_t id = old_id;
    ASSERT_TRUE(table_->TmTranslate(entry_type, id));
    ASSERT_EQ(id, new_id);
    id = old_id + 1;
    ASSERT_FALSE(table_->TmTranslate(entry_type, id));
  }
}

TEST_F(TemporaryIndexTest, ManyEntriesThroughFewBuffersAndDisposeDeletesTheFile) {
  std::unique_ptr<TemporaryIndex> small = TmCreate("Small", 6000);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->buffer_count(), 3);
  // 7 and 5000 have no common factor, so each ID from 0 to 4999 is mapped exactly once. The first
  // 715 rise from 0 to 4998 and are appended; the next is 5, and almost all the rest go through
  // the short run, which fills once.
  for (std::int32_t id = 0; id < 5000; ++id) ASSERT_TRUE(small->TmSetMapping(1, id * 7 % 5000, id));
  for (std::int32_t id = 0; id < 5000; id += 499) {
    std::int32_t old_id = id * 7 % 5000;
    ASSERT_TRUE(small->TmTranslate(1, old_id));
    EXPECT_EQ(old_id, id);
  }
  EXPECT_TRUE(Exists("SMALL.IDX") || Exists("Small.IDX"));
  TmDispose(std::move(small));
  EXPECT_FALSE(Exists("SMALL.IDX") || Exists("Small.IDX"));
}

TEST_F(TemporaryIndexTest, CreateReplacesALeftOverFile) {
  ASSERT_TRUE(table_->TmPut(1, 1));
  // Plain destruction, unlike TmDispose, does not delete the file, so the next TmCreate meets an
  // existing one.
  table_.reset();  // an interrupted run leaves the file behind
  table_ = TmCreate("CnvtTemp", 200000);
  ASSERT_NE(table_, nullptr);
  std::int32_t id = 1;
  EXPECT_FALSE(table_->TmTranslate(1, id));
}


// Translations asked again and again, between puts and mappings that change the answers, agree
// with a model of the table's entries at every step (so none is answered from before a change).
TEST_F(TemporaryIndexTest, RepeatedTranslationsFollowEveryChange) {
  // A set of whole tuples, not a map by ID, because an ID can have several entries: mapping 7 to
  // 500 and then putting 7 leaves (7, 0) and (7, 500), and 7 then translates to 0.
  std::set<std::tuple<std::uint8_t, std::int32_t, std::int32_t>> model;
  std::mt19937 random(8);
  for (int step = 0; step < 30000; ++step) {
    const std::uint8_t type = static_cast<std::uint8_t>(random() % 3);
    // IDs run from -50 to 349 in three types, few enough that steps keep hitting the same ones.
    const std::int32_t id = static_cast<std::int32_t>(random() % 400) - 50;
    const unsigned action = random() % 20;
    if (action == 0) {
      ASSERT_TRUE(table_->TmPut(type, id));
      model.insert({type, id, 0});
    } else if (action == 1) {
      const std::int32_t new_id = static_cast<std::int32_t>(random() % 1000);
      ASSERT_TRUE(table_->TmSetMapping(type, id, new_id));
      // Mirrors TmSetMapping: the lowest entry of the ID from second value 0 up is dropped before
      // the new one goes in. With (7, 0) and (7, 500), mapping 7 to 20 leaves (7, 20) and (7,
      // 500).
      auto at = model.lower_bound({type, id, 0});
      if (at != model.end() && std::get<0>(*at) == type && std::get<1>(*at) == id) model.erase(at);
      model.insert({type, id, new_id});
    } else {
      auto at = model.lower_bound({type, id, 0});
      const bool expected = at != model.end() && std::get<0>(*at) == type && std::get<1>(*at) == id;
      std::int32_t translated = id;
      ASSERT_EQ(table_->TmTranslate(type, translated), expected) << step;
      // On a miss the ID must come back unchanged.
      ASSERT_EQ(translated, expected ? std::get<2>(*at) : id) << step;
    }
  }
}

}  // namespace
}  // namespace kirva::storage::testing
