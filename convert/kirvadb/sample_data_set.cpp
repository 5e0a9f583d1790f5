/*
 * Fills an open data set with invented records, driven by one seeded random sequence. Run makes
 * funds and groups first, then households, and then the meetings, giving, pledges and postings
 * that use the IDs gathered in funds_, groups_, members_of_ and givers_. The passes build their
 * records in the single buffer record_, so one record must be stored before the next is begun. The
 * first failed store clears summary_.ok, which ends the run. Since the passes share the random
 * sequence, adding, dropping or moving a draw changes the data that follows.
 */
#include "convert/kirvadb/sample_data_set.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "common/day_number.h"
#include "convert/storage/data_set/note_scramble.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::storage {
namespace {

constexpr const char* kLastNames[] = {
    "Andersen", "Baker", "Carlsson", "Dahl", "Eriksen", "Fischer", "Garcia", "Hansen", "Iversen", "Johansson",
    "Karlsson", "Lindqvist", "Martin", "Nielsen", "Olsen", "Petersen", "Quist", "Rasmussen", "Svensson", "Thompson",
    "Ullman", "Vogel", "Walker", "Young", "Zimmermann", "Brooks", "Coleman", "Edwards", "Foster", "Morales"};
constexpr const char* kMaleNames[] = {"Anders", "Bernhard", "Carl", "David", "Erik", "Frank", "Gustav", "Henrik",
                                      "Isak", "Johan", "Karl", "Lars", "Magnus", "Nils", "Oskar", "Peter"};
constexpr const char* kFemaleNames[] = {"Anna", "Birgit", "Clara", "Dorothea", "Elin", "Freja", "Greta", "Helena",
                                        "Ingrid", "Johanna", "Karin", "Linnea", "Maria", "Nora", "Olivia", "Sofia"};
constexpr const char* kStreets[] = {"Elm Street", "Lake Road", "Church Lane", "Mill Avenue", "North Drive",
                                    "Harbor View", "Oak Court", "Birch Way", "Main Street", "Hill Road"};
// Read with the same index as kStates, so both lists must keep the same length and order: index 0
// gives Northfield, MN. MakeHousehold draws that index with a literal 5, which has to follow a
// change in length.
constexpr const char* kCities[] = {"Northfield", "Lakeside", "Millbrook", "Westport", "Cedar Falls"};
constexpr const char* kStates[] = {"MN", "WI", "IA", "ND", "SD"};
constexpr const char* kFundNames[] = {"General Fund", "Building Fund", "Missions", "Youth Programs", "Music Ministry",
                                      "Benevolence"};
constexpr const char* kGroupNames[] = {"Choir", "Youth Group", "Bible Study", "Men's Breakfast", "Women's Circle"};
constexpr const char* kPlaces[] = {"Fellowship Hall", "Room 12", "Sanctuary", "Library", "Parish House"};
constexpr const char* kNotes[] = {"Prefers to be called in the evening.", "Has offered to help with the bazaar.",
                                  "New member this year; welcome visit done.", "Sings tenor; ask about the choir.",
                                  "Moved from Westport in the spring."};

// The relation types a converted data set keeps. Members reach their address, contributions
// their deposit through fields of their own; the relations that joined them in version 1 (103,
// 111, 112, 113, 115 and the like) are gone once a conversion has finished.
constexpr std::uint16_t kGroupToMember = 100;
constexpr std::uint16_t kMemberToMember = 1;

template <std::size_t N>
const char* Pick(SampleRandom& random, const char* const (&names)[N]) {
  return names[random.Below(static_cast<int>(N))];
}

// Amounts are drawn in whole cents and converted here: 500 becomes 5.0. Contribution and pledge
// amounts are multiples of 500 cents, so their sums stay exact in a double.
double Cents(int cents) { return cents / 100.0; }

// The head of a household, who gives and pledges for it: all the later passes need of a person.
struct Giver {
  std::int32_t id = 0;
  std::string last_name;
  std::string envelope;
};

class Generator {
 public:
  // A first_sunday of 0 selects 3 January 1993. Meeting, giving, pledge and posting dates are
  // offsets from this day, so a caller's own value has to be the day number of a Sunday.
  Generator(DataSet& data_set, const SampleOptions& options)
      : data_set_(data_set), options_(options), random_(options.seed),
        first_sunday_(options.first_sunday != 0 ? options.first_sunday : DayNumber(1993, 1, 3)) {}

  // The member count is checked between households, so the last family may overshoot it: with 299
  // of 300 persons made, a family of five ends at 304. A count of 0 makes no households and so no
  // givers, while meetings and postings are still made.
  SampleSummary Run() {
    MakeFunds();
    MakeGroups();
    while (summary_.ok && persons_ < options_.members) MakeHousehold();
    if (summary_.ok) MakeMeetings();
    if (summary_.ok) MakeGiving();
    if (summary_.ok) MakePledges();
    if (summary_.ok) MakeFundPostings();
    return summary_;
  }

 private:
  // The returned span is a view of record_, not a copy, so an earlier span shows the new record
  // after the next call. Clearing comes before StartRecord, which would otherwise lose what it
  // writes.
  std::span<std::uint8_t> Fresh(int type) {
    record_.fill(0);
    StartRecord(record_, type, data_set_.today());
    return std::span<std::uint8_t>(record_);
  }

  // Stores the work record; the ID it got, or 0 once a store failed.
  std::int32_t Store(int type) {
    // After one failure nothing more is written, even by a pass that is still looping.
    if (!summary_.ok) return 0;
    if (!data_set_.DsStore(record_, type)) {
      summary_.ok = false;
      return 0;
    }
    summary_.stored[type] += 1;
    return Get(record_, header::kId);
  }

  void Relate(std::uint16_t relation_type, std::int32_t left, std::int32_t right) {
    auto r = Fresh(kRelation);
    Set(r, relation::kRelationType, relation_type);
    Set(r, relation::kLeftId, left);
    Set(r, relation::kRightId, right);
    Store(kRelation);
  }

  void MakeFunds() {
    int code = 100;
    for (const char* name : kFundNames) {
      auto r = Fresh(kFund);
      Set(r, fund::kName, name);
      Set(r, fund::kCode, std::to_string(code += 10));
      Set(r, fund::kByte112, 10);
      Set(r, fund::kPostingPeriod, static_cast<std::uint8_t>(1 + random_.Below(3)));
      Set(r, fund::kPostingYearStart, first_sunday_ - 2);
      funds_.push_back(Store(kFund));
    }
  }

  void MakeGroups() {
    for (const char* name : kGroupNames) {
      auto r = Fresh(kGroup);
      Set(r, group::kName, name);
      Set(r, group::kGroupType, static_cast<std::uint8_t>(1 + random_.Below(4)));
      Set(r, group::kText35, std::string("Meets in the ") + Pick(random_, kPlaces));
      groups_.push_back({Store(kGroup), name});
    }
  }

  // Uses record_, so it must run before the caller starts its own record. The text is copied in
  // raw, the end mark put behind it and the record scrambled last; a text in kNotes has to leave
  // room for the mark.
  std::int32_t MakeNote() {
    auto r = Fresh(kNote);
    std::string text = Pick(random_, kNotes);
    std::copy(text.begin(), text.end(), r.begin() + note::kTextOffset);
    r[note::kTextOffset + text.size()] = note::kEndOfText;
    ScrambleNote(r);
    return Store(kNote);
  }

  // Stores the address, then the household, then the persons, because each person carries the IDs
  // of the two before it. The household is itself a kMember record, told apart by kKind, and is
  // not counted in persons_.
  void MakeHousehold() {
    std::string last_name = Pick(random_, kLastNames);
    auto a = Fresh(kAddress);
    Set(a, address::kLine1, std::to_string(10 + random_.Below(990)) + " " + Pick(random_, kStreets));
    if (random_.Chance(10)) Set(a, address::kLine2, "Apartment " + std::to_string(1 + random_.Below(40)));
    int city = random_.Below(5);
    Set(a, address::kCity, kCities[city]);
    Set(a, address::kState, kStates[city]);
    Set(a, address::kPostalCode, std::to_string(55000 + random_.Below(4000)));
    std::int32_t address_id = Store(kAddress);
    std::string telephone = "(612) 555-" + std::to_string(1000 + random_.Below(9000));
    std::string envelope = std::to_string(1000 + households_);
    ++households_;

    bool couple = random_.Chance(65);
    std::string head_first = random_.Chance(50) ? Pick(random_, kMaleNames) : Pick(random_, kFemaleNames);
    auto h = Fresh(kMember);
    Set(h, member::kKind, member::kHousehold);
    Set(h, member::kLastName, last_name);
    Set(h, member::kHouseholdName, last_name);
    Set(h, member::kText45, couple ? "The " + last_name + " Family" : head_first + " " + last_name);
    Set(h, member::kTelephone, telephone);
    Set(h, member::kAddressId, address_id);
    Set(h, member::kHouseholdRole, 1);
    ClearMemberDates(h);
    std::int32_t household_id = Store(kMember);

    // A couple has 0 to 3 children, a single head 0 or 1, so a family has 1 to 5 persons. The
    // adults come first in the loop below.
    int children = couple ? random_.Below(4) : random_.Below(2);
    std::vector<std::int32_t> family;
    for (int i = 0; i < 1 + (couple ? 1 : 0) + children; ++i) {
      bool adult = i < (couple ? 2 : 1);
      bool male = i == 0 ? random_.Chance(50) : !random_.Chance(50);
      // Drawn and stored before Fresh below, since the note would overwrite a member record
      // already begun in record_.
      std::int32_t note_id = random_.Chance(12) ? MakeNote() : 0;
      auto m = Fresh(kMember);
      Set(m, member::kKind, member::kPerson);
      Set(m, member::kLastName, last_name);
      Set(m, member::kFirstName, i == 0 ? head_first : male ? Pick(random_, kMaleNames) : Pick(random_, kFemaleNames));
      if (adult) Set(m, member::kTitle, male ? "Mr." : "Mrs.");
      Set(m, member::kTelephone, telephone);
      Set(m, member::kEnvelope, envelope);
      Set(m, member::kSex, male ? 1 : 2);
      Set(m, member::kHouseholdRole, adult ? 1 : 2);
      Set(m, member::kAddressId, address_id);
      Set(m, member::kNoteId, note_id);
      Set(m, member::kHouseholdId, household_id);
      Set(m, member::kHouseholdName, last_name);
      ClearMemberDates(m);
      int born = adult ? 1935 + random_.Below(40) : 1976 + random_.Below(16);
      // Written after ClearMemberDates, which would reset it. Adults are born in 1935 to 1974,
      // children in 1976 to 1991; a day of at most 28 exists in every month.
      Set(m, member::kUserDate, DayNumber(born, 1 + random_.Below(12), 1 + random_.Below(28)));
      std::int32_t id = Store(kMember);
      if (id == 0) return;
      ++persons_;
      if (i == 0) givers_.push_back({id, last_name, envelope});
      family.push_back(id);
      for (const auto& [group_id, name] : groups_) {
        if (random_.Chance(adult ? 25 : 15)) {
          Relate(kGroupToMember, group_id, id);
          // Mirrors the stored relation, so that MakeMeetings finds a group's members without
          // reading the data set.
          members_of_[group_id].push_back(id);
        }
      }
    }
    // The adults were added first, so entries 0 and 1 are the couple and never a child.
    if (couple && family.size() >= 2) Relate(kMemberToMember, family[0], family[1]);
  }

  static void ClearMemberDates(std::span<std::uint8_t> m) {
    for (int i = 0; i < member::kDateCount; ++i) {
      Set(m, Nth(member::kUserDate, i, member::kDateStride), kNoDate);
      Set(m, Nth(member::kFurtherDate, i, member::kDateStride), kNoDate);
    }
  }

  void MakeMeetings() {
    for (const auto& [group_id, name] : groups_) {
      std::int32_t day = first_sunday_ + 1 + random_.Below(6);
      for (int week = 0; week < 8 && summary_.ok; ++week, day += 7) {
        auto r = Fresh(kMeeting);
        Set(r, meeting::kGroupId, group_id);
        Set(r, meeting::kGroupName, name);
        Set(r, meeting::kDate, day);
        Set(r, meeting::kTime, "19:30");
        Set(r, meeting::kPlace, Pick(random_, kPlaces));
        std::int32_t meeting_id = Store(kMeeting);
        // A group nobody joined gets an empty list here, so its meetings are stored without
        // attendance. After a failed meeting store, Store refuses the attendance too, so none is
        // written with meeting ID 0.
        for (std::int32_t member_id : members_of_[group_id]) {
          if (!random_.Chance(75)) continue;
          auto a = Fresh(kAttendance);
          Set(a, attendance::kMemberId, member_id);
          Set(a, attendance::kGroupId, group_id);
          Set(a, attendance::kMeetingId, meeting_id);
          Set(a, attendance::kDate, day);
          Set(a, attendance::kCode, 1);
          Store(kAttendance);
        }
      }
    }
  }

  // Every other Sunday the givers' contributions, gathered into that Sunday's deposit.
  void MakeGiving() {
    for (int sunday = 0; sunday < options_.sundays && summary_.ok; ++sunday) {
      std::int32_t date = first_sunday_ + 14 * sunday;
      std::map<std::int32_t, double> by_fund;
      double cash = 0;
      double checks = 0;
      std::vector<std::int32_t> gathered;
      for (const Giver& person : givers_) {
        if (!random_.Chance(70)) continue;
        BuildSampleContribution(record_, random_, person.id, person.last_name, date, funds_, data_set_.today());
        Set(record_, contribution::kEnvelope, person.envelope);
        // The lines are read back from the finished record, so the deposit's sums match what is
        // stored: 20.00 and 35.00 from two givers for one fund give it 55.00.
        for (int i = 0; i < Get(record_, contribution::kFundLineCount); ++i) {
          by_fund[Get(record_, Nth(contribution::kFundLineFundId, i, contribution::kFundLineStride))] +=
              Get(record_, Nth(contribution::kFundLineAmount, i, contribution::kFundLineStride));
        }
        double total = Get(record_, contribution::kTotal);
        (Get(record_, contribution::kPaymentKind) == 1 ? cash : checks) += total;
        std::int32_t id = Store(kContribution);
        if (id == 0) return;
        gathered.push_back(id);
      }
      // Without gifts there is no deposit, and its number is skipped as well, since numbers follow
      // the Sunday: an empty second round leaves "1" followed by "3".
      if (gathered.empty()) continue;
      auto d = Fresh(kDeposit);
      Set(d, deposit::kDate, date + 1);
      Set(d, deposit::kState, 1);
      Set(d, deposit::kNumber, std::to_string(sunday + 1));
      Set(d, deposit::kTotal, cash + checks);
      Set(d, deposit::kPaymentKindCount, 2);
      Set(d, deposit::kPaymentKind, 1);
      Set(d, deposit::kPaymentKindAmount, cash);
      Set(d, Nth(deposit::kPaymentKind, 1, deposit::kPaymentKindStride), 2);
      Set(d, Nth(deposit::kPaymentKindAmount, 1, deposit::kPaymentKindStride), checks);
      int entry = 0;
      for (const auto& [fund_id, amount] : by_fund) {
        if (entry == deposit::kMaxFunds) break;
        Set(d, Nth(deposit::kFundId, entry, deposit::kFundStride), fund_id);
        Set(d, Nth(deposit::kFundAmount, entry, deposit::kFundStride), amount);
        ++entry;
      }
      Set(d, deposit::kFundCount, static_cast<std::uint8_t>(entry));
      std::int32_t deposit_id = Store(kDeposit);
      // Each gathered contribution now names its deposit: an update in place.
      for (std::int32_t id : gathered) {
        // The read replaces the deposit in record_, which is stored by now, with the contribution.
        // If the deposit failed, ok is already false and no contribution is updated with deposit
        // ID 0.
        if (!summary_.ok || !data_set_.DsReadById(record_, kContribution, id)) {
          summary_.ok = false;
          return;
        }
        Set(record_, contribution::kDepositId, deposit_id);
        // Goes to DsStore directly, not through Store, so the update is not counted as another
        // stored record.
        if (!data_set_.DsStore(record_, kContribution)) summary_.ok = false;
      }
    }
  }

  void MakePledges() {
    for (const Giver& person : givers_) {
      if (!random_.Chance(40)) continue;
      auto r = Fresh(kPledge);
      Set(r, pledge::kMemberId, person.id);
      Set(r, pledge::kDate, first_sunday_ - 7);
      Set(r, pledge::kLastName, person.last_name);
      Set(r, pledge::kEnvelope, person.envelope);
      int entries = 1 + random_.Below(3);
      double total = 0;
      std::int32_t start = first_sunday_;
      std::int32_t end = first_sunday_ + 364;
      std::vector<std::int32_t> pledged;
      for (int i = 0; i < entries; ++i) {
        // Entry i takes fund i or i + 1, so neighbours can meet: i = 0 drawing 1 and i = 1 drawing
        // 0 both give index 1. The repeat is skipped, and slot counts only the funds kept, which
        // leaves no gap in the record.
        std::int32_t fund_id = funds_[(i + random_.Below(2)) % funds_.size()];
        if (std::find(pledged.begin(), pledged.end(), fund_id) != pledged.end()) continue;
        double amount = Cents(500 * (1 + random_.Below(20)));
        int slot = static_cast<int>(pledged.size());
        Set(r, pledge::FundField(pledge_fund::kFundId, slot), fund_id);
        Set(r, pledge::FundField(pledge_fund::kPaymentAmount, slot), amount);
        Set(r, pledge::FundField(pledge_fund::kStartDate, slot), start);
        Set(r, pledge::FundField(pledge_fund::kEndDate, slot), end);
        Set(r, pledge::FundField(pledge_fund::kFrequency, slot), 3);  // monthly
        total += 12 * amount;
        pledged.push_back(fund_id);
      }
      Set(r, pledge::kFundCount, static_cast<std::uint8_t>(pledged.size()));
      Set(r, pledge::kTotal, total);
      Set(r, pledge::kEarliestStart, start);
      Set(r, pledge::kLatestEnd, end);
      Store(kPledge);
      if (!summary_.ok) return;
    }
  }

  // The total of all members per fund and quarter.
  void MakeFundPostings() {
    for (std::int32_t fund_id : funds_) {
      for (int quarter = 0; quarter < 4 && summary_.ok; ++quarter) {
        auto r = Fresh(kFundPosting);
        Set(r, fund_posting::kMemberId, 0);
        Set(r, fund_posting::kFundId, fund_id);
        // Quarters are 91 days with both ends included: offsets 0 to 90, then 91 to 181, each less
        // two days, so they neither overlap nor leave a gap.
        Set(r, fund_posting::kPeriodStart, first_sunday_ - 2 + 91 * quarter);
        Set(r, fund_posting::kPeriodEnd, first_sunday_ - 2 + 91 * quarter + 90);
        Set(r, fund_posting::kGiven, Cents(10000 * (1 + random_.Below(50))));
        Set(r, fund_posting::kPledged, Cents(10000 * (1 + random_.Below(50))));
        Store(kFundPosting);
      }
    }
  }

  DataSet& data_set_;
  SampleOptions options_;
  SampleRandom random_;
  std::int32_t first_sunday_;
  std::array<std::uint8_t, kRecordBufferSize> record_{};
  SampleSummary summary_;
  std::vector<std::int32_t> funds_;
  std::vector<std::pair<std::int32_t, std::string>> groups_;
  std::map<std::int32_t, std::vector<std::int32_t>> members_of_;
  std::vector<Giver> givers_;  // the heads of the households, in the order they were made
  int persons_ = 0;
  int households_ = 0;
};

}  // namespace

// The state lives for one call, so envelope numbers start at "1000" again on another call. When a
// store fails, the records stored before it are not taken back here.
SampleSummary GenerateSampleDataSet(DataSet& data_set, const SampleOptions& options) {
  return Generator(data_set, options).Run();
}

// A state of 0 would yield 0 for ever, which is why the constructor replaces a seed of 0. Seed 1
// becomes 8193 after the first step, is unchanged by the second and returns 270369.
std::uint32_t SampleRandom::Next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

void BuildSampleContribution(RecordBytes record, SampleRandom& random, std::int32_t member_id,
                             std::string_view last_name, std::int32_t date, std::span<const std::int32_t> funds,
                             std::int32_t today) {
  std::fill(record.begin(), record.end(), std::uint8_t{0});
  StartRecord(record, kContribution, today);
  Set(record, contribution::kMemberId, member_id);
  Set(record, contribution::kDate, date);
  Set(record, contribution::kLastName, last_name);
  // No funds means no lines and a total of 0, and the modulo below is never reached.
  int lines = funds.empty() ? 0 : 1 + random.Below(std::min<int>(3, static_cast<int>(funds.size())));
  double total = 0;
  for (int i = 0; i < lines; ++i) {
    double amount = Cents(500 * (1 + random.Below(30)));
    // Steps by two: six funds give indexes 0, 2 and 4. With four, the third line comes back to
    // index 0, so a fund may appear twice.
    Set(record, Nth(contribution::kFundLineFundId, i, contribution::kFundLineStride), funds[(i * 2) % funds.size()]);
    Set(record, Nth(contribution::kFundLineAmount, i, contribution::kFundLineStride), amount);
    total += amount;
  }
  Set(record, contribution::kFundLineCount, static_cast<std::uint8_t>(lines));
  Set(record, contribution::kTotal, total);
  // The single payment covers the whole total, as cash (1) or check (2), the kinds MakeGiving sums
  // apart.
  bool cash = random.Chance(30);
  Set(record, contribution::kPaymentKind, cash ? 1 : 2);
  Set(record, contribution::kPaymentAmount, total);
  if (!cash) Set(record, contribution::kPaymentText16, "Check " + std::to_string(100 + random.Below(9900)));
}

}  // namespace kirva::storage
