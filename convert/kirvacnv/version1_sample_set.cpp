/*
 * Generates a made-up congregation's data for 1993 from a seed and writes it to disk.
 * BuildVersion1Sample takes its random values from one generator and fills the record set in order
 * of dependence: funds and groups, then households, then meetings, contributions, deposits and
 * pledges, which refer to IDs already handed out. While contributions are made, their amounts are
 * also summed by Sunday, and the deposits are built from those sums. BuildSettings runs last
 * because it stores the last member ID. WriteVersion1Sample takes the finished sample and changes
 * nothing in it.
 */
#include "convert/kirvacnv/version1_sample_set.h"

#include <algorithm>
#include <array>
#include <span>

#include "common/date_text.h"
#include "common/day_number.h"

namespace kirva::conversion {
namespace {

// xorshift32: the same sequence on every platform.
class Random {
 public:
  // A zero state would stay zero through every shift and XOR, so seed 0 is replaced by a fixed
  // nonzero value.
  explicit Random(std::uint32_t seed) : state_(seed == 0 ? 0x9E3779B9u : seed) {}
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Gives 0 to n - 1. For n of 0 or less it returns 0 without advancing the state, so such a call
  // does not shift the later draws.
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
  // Below(100) gives 0 to 99, so 30 is true for 0 to 29, 0 is never true and 100 always is. One
  // number is drawn whatever the percentage.
  bool Chance(int percent) { return Below(100) < percent; }
  template <typename T, std::size_t N>
  const T& Pick(const std::array<T, N>& items) { return items[static_cast<std::size_t>(Below(N))]; }

 private:
  std::uint32_t state_;
};

constexpr std::array<const char*, 24> kLastNames = {
    "Andersen", "Bergstrom", "Carlson", "Dahl",     "Eklund",  "Franzen", "Gustafson", "Hagen",
    "Isaksen",  "Johansson", "Karlsson", "Lindqvist", "Magnusson", "Nyberg", "Olsen",  "Petersen",
    "Quist",    "Rasmussen", "Sandberg", "Thorsen",  "Urdahl",  "Vik",     "Wahlberg", "Ystad"};
constexpr std::array<const char*, 16> kMaleNames = {"Anders", "Bjorn", "Carl",  "Erik", "Gunnar", "Hans",
                                                    "Ivar",   "Jon",   "Karl",  "Lars", "Magnus", "Nils",
                                                    "Olaf",   "Per",   "Sven",  "Tor"};
constexpr std::array<const char*, 16> kFemaleNames = {"Anna",  "Birgit", "Cecilia", "Dagny", "Elsa",  "Frida",
                                                      "Greta", "Hedda",  "Ingrid",  "Karin", "Liv",   "Maja",
                                                      "Nora",  "Sigrid", "Tove",    "Ulla"};
constexpr std::array<const char*, 12> kStreets = {"Maple Street", "Oak Avenue",  "Church Road", "Lake Drive",
                                                  "Hill Lane",    "Pine Court",  "River Road",  "Elm Street",
                                                  "Main Street",  "Birch Way",   "Mill Road",   "Park Avenue"};
constexpr std::array<const char*, 6> kCities = {"Northfield", "Lindstrom", "Scandia", "Cokato", "Mora", "Willmar"};
// The first kFundCount names become fund records and the first five also fill the settings table,
// so the list must not get shorter than kFundCount.
constexpr std::array<const char*, 8> kFundNames = {"General Fund", "Building Fund", "Missions",   "Youth",
                                                   "Music",        "Benevolence",   "Endowment",  "Library"};
constexpr std::array<const char*, 6> kGroupNames = {"Choir", "Youth Group", "Bible Study", "Council",
                                                    "Sunday School", "Quilters"};

// Relation types of the version-1 data set.
constexpr std::uint16_t kSpouseRelation = 2;  // relationship name 2 is "SPOUSE"
// Relations are added as type, first ID, second ID, in the order the constant's name gives: for
// this one the group, then the member.
constexpr std::uint16_t kGroupToMember = 100;
constexpr std::uint16_t kMemberToHead = 102;
constexpr std::uint16_t kMemberToAddress = 103;
constexpr std::uint16_t kDepositToContribution = 112;
constexpr std::uint16_t kFundToDeposit = 113;

// Also the width of the per-Sunday fund sums, so index f, fund ID 501 + f and the sum at f belong
// together.
constexpr int kFundCount = 6;
// Counted from 3 January 1993, the last of them is 26 December 1993.
constexpr int kSundays = 52;

std::string DateText(std::int32_t day) { return WriteDateText(day, "mm/dd/yyyy"); }

// Builds text, not a number, so leading zeros are kept; a count of 0 gives an empty string.
std::string Digits(Random& random, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>('0' + random.Below(10));
  return text;
}

std::string Telephone(Random& random) { return "(612) " + Digits(random, 3) + "-" + Digits(random, 4); }

struct Person {
  std::int32_t id;
  std::string last_name;
};

// The settings: user date and text names, two code lists (one with "Unknown"), relationship
// names with "Spouse", payment kinds, attendance abbreviations, part of the 50-entry table, an
// access password, and the ID counters with the renumbering flag.
void BuildSettings(Version1Sample& sample, const Version1SampleOptions& options, std::int32_t members) {
  sample.user.options = "/C /M";
  sample.data.text58 = "First Lutheran Church";
  sample.data.password = "church";
  GeneralDefaults& general = sample.data.general;
  general.user_date_names = {"Baptized", "Confirmed", "Joined"};
  general.text_110 = "USA";
  general.city = "Northfield";
  general.state = "MN";
  general.postal_code = "55057";
  general.address_lines = {"First Lutheran Church", "100 Church Road", ""};
  general.address_city = "Northfield";
  general.address_state = "MN";
  general.address_postal_code = "55057";
  general.date = "01/01/1993";
  general.code_list = {"Active", "Inactive", "Visitor", "Unknown"};
  general.user_text_names = {"Occupation", "Employer"};
  // "Spouse" has to stay second, because kSpouseRelation is 2.
  general.relationship_names = {"Parent", "Spouse", "Child", "Sibling"};
  // Contributions use kinds 1 to 3 in this order; kind 2 is the one that gets a check number.
  general.payment_kind_names = {"Cash", "Check", "Card"};
  general.attendance[0] = {'P', "Present"};
  general.attendance[1] = {'A', "Absent"};
  general.attendance[2] = {'E', "Excused"};
  for (std::size_t e = 0; e < 5; ++e) general.table[e] = {kFundNames[e], "Budget", static_cast<std::int32_t>(1000 * (e + 1))};
  sample.data.second_code_list = {"Adult", "Youth", "Child"};
  sample.data.renumbering = options.renumbering ? 1 : 0;
  // Member IDs run from 1 without gaps, so the last ID is also the number of members: 300 members
  // give 300.
  sample.data.counters[0] = members;
  sample.data.counters_in_use = 1;
}

}  // namespace

Version1Sample BuildVersion1Sample(const Version1SampleOptions& options) {
  Version1Sample sample;
  v1::Version1RecordSet& set = sample.records;
  // One generator serves the whole build, so a draw added, removed or moved changes what is
  // generated after it, even in unrelated records.
  Random random(options.seed);
  // A Sunday; the dates of meetings, contributions, deposits and pledges are offsets in days from
  // it.
  const std::int32_t first_sunday = DayNumber(1993, 1, 3);

  // Funds and groups first: their IDs are what the other records link to.
  std::vector<std::int32_t> funds;
  for (int f = 0; f < kFundCount; ++f) {
    v1::Fund fund;
    fund.id = 501 + f;
    fund.name = kFundNames[static_cast<std::size_t>(f)];
    fund.code = 100 + 10 * f;
    fund.posting_period = f == 0 ? 8 : 4;  // yearly for the general fund, else monthly
    fund.posting_year_start = "01/01/1993";
    set.AddFund(fund);
    funds.push_back(fund.id);
  }
  std::vector<std::int32_t> groups;
  for (std::size_t g = 0; g < kGroupNames.size(); ++g) {
    v1::Group group;
    group.id = 301 + static_cast<std::int32_t>(g);
    group.name = kGroupNames[g];
    // Cycles through types 0, 1, 2, so that the six groups cover each type twice.
    group.type = static_cast<std::uint8_t>(g % 3);
    if (g % 2 == 0) group.notes = std::string("Meets in the ") + (g == 0 ? "choir loft" : "fellowship hall");
    set.AddGroup(group);
    groups.push_back(group.id);
  }

  // Households: a head with the address, a spouse in most, children in some.
  std::vector<Person> persons;
  std::int32_t next_member = 1;
  std::int32_t next_address = 1;
  // The inner loop advances next_member, by at least one per household; with options.members at 0
  // or below no household is made.
  while (next_member <= options.members) {
    std::string last_name = random.Pick(kLastNames);
    v1::Address address;
    address.id = next_address++;
    address.line1 = std::to_string(100 + random.Below(9800)) + " " + random.Pick(kStreets);
    if (random.Chance(10)) address.line2 = "Apt " + std::to_string(1 + random.Below(40));
    address.city = random.Pick(kCities);
    address.state = "MN";
    address.postal_code = "55" + Digits(random, 3);
    set.AddAddress(address);

    // One to four people, but the member limit can cut the household short: size 4 with two IDs
    // left gives a head and a second adult.
    int size = 1 + random.Below(4);
    // Set in the first pass of the loop below, which is sure to run, before the relations of the
    // other people need it.
    std::int32_t head = 0;
    bool head_male = random.Chance(60);
    for (int p = 0; p < size && next_member <= options.members; ++p) {
      v1::Member member;
      member.id = next_member++;
      // The second person gets the sex opposite to the head's; from the third on it is an even
      // draw.
      bool male = p == 0 ? head_male : p == 1 ? !head_male : random.Chance(50);
      member.sex = male ? 1 : 2;
      member.household_flag = p < 2 ? 1 : 0;
      member.first_list_code = static_cast<std::uint8_t>(1 + random.Below(3));
      // Positions from 1 in second_code_list: the first two people are "Adult", the others
      // "Child".
      member.second_list_code = static_cast<std::uint8_t>(p < 2 ? 1 : 3);
      // Only the head carries an envelope number, 1000 plus the ID: member 7 gets "1007".
      member.envelope = p == 0 ? std::to_string(1000 + member.id) : "";
      member.tax_id = p < 2 && random.Chance(70) ? Digits(random, 9) : "";
      member.last_name = last_name;
      member.first_name = male ? random.Pick(kMaleNames) : random.Pick(kFemaleNames);
      member.telephone = Telephone(random);
      if (random.Chance(15)) member.title = male ? "Dr" : "Rev";
      // Days stop at 28 so that the date is valid in every month.
      member.dates[0] = DateText(DayNumber(1940 + random.Below(50), 1 + random.Below(12), 1 + random.Below(28)));
      if (random.Chance(60)) member.dates[2] = DateText(DayNumber(1970 + random.Below(22), 1 + random.Below(12), 1));
      if (random.Chance(40)) member.user_texts[0] = p < 2 ? "Farmer" : "Student";
      if (random.Chance(10)) member.notes = "Prefers to be called by the second name.";
      set.AddMember(member);
      persons.push_back({member.id, last_name});
      // The head links to the address and the others link to the head, so their address is reached
      // through the head.
      if (p == 0) {
        head = member.id;
        set.AddRelation({kMemberToAddress, member.id, address.id});
      } else if (p == 1) {
        set.AddRelation({kSpouseRelation, member.id, head});
      } else {
        set.AddRelation({kMemberToHead, member.id, head});
      }
    }
  }

  // Group members, meetings and attendance.
  std::int32_t next_meeting = 1;
  std::int32_t next_attendance = 1;
  for (std::int32_t group : groups) {
    std::vector<std::int32_t> members;
    for (const Person& person : persons) {
      // Drawn anew for each group, so a person can be in several groups or in none. A group that
      // stays empty still gets its meetings, without attendance.
      if (random.Chance(8)) {
        members.push_back(person.id);
        set.AddRelation({kGroupToMember, group, person.id});
      }
    }
    for (int m = 0; m < 4; ++m) {
      v1::Meeting meeting;
      meeting.id = next_meeting++;
      meeting.group_id = group;
      // Every second Wednesday: 6 January, 20 January, 3 February and 17 February 1993.
      std::int32_t day = first_sunday + 14 * m + 3;
      meeting.date = DateText(day);
      meeting.time = "07:30 pm";
      meeting.place = "Fellowship hall";
      if (m == 0) meeting.notes = "First meeting of the season.";
      set.AddMeeting(meeting);
      for (std::int32_t member : members) {
        v1::Attendance attendance;
        attendance.id = next_attendance++;
        attendance.member_id = member;
        attendance.group_id = group;
        attendance.meeting_id = meeting.id;
        attendance.date = meeting.date;
        attendance.code = random.Chance(80) ? 'P' : 'A';
        set.AddAttendance(attendance);
      }
    }
  }

  // Contributions on Sundays, gathered into one deposit per Sunday.
  int contribution_count = options.contributions >= 0 ? options.contributions : options.members * 10;
  // These three are indexed by Sunday, 0 to 51, and filled together, so that each deposit agrees
  // with the contributions it gathers.
  std::vector<std::vector<std::int32_t>> by_sunday(kSundays);
  std::vector<std::array<double, kFundCount>> sunday_funds(kSundays, std::array<double, kFundCount>{});
  std::vector<std::array<double, 3>> sunday_payments(kSundays, std::array<double, 3>{});
  // Without people there is no giver: Below(0) would return 0 and index an empty vector.
  for (int c = 0; c < contribution_count && !persons.empty(); ++c) {
    const Person& giver = persons[static_cast<std::size_t>(random.Below(static_cast<int>(persons.size())))];
    int sunday = random.Below(kSundays);
    v1::Contribution contribution;
    contribution.id = 10001 + c;
    contribution.member_id = giver.id;
    contribution.date = DateText(first_sunday + 7 * sunday);
    contribution.envelope = std::to_string(1000 + giver.id);
    int lines = 1 + random.Below(3);
    for (int l = 0; l < lines; ++l) {
      int fund = (l + random.Below(kFundCount)) % kFundCount;
      // From 5 to 100 in steps of 5, sometimes with a half added. Halves are exact in a double, so
      // the sums do not pick up rounding errors.
      double amount = 5.0 * (1 + random.Below(20)) + (random.Chance(30) ? 0.5 : 0.0);
      contribution.fund_lines.push_back({funds[static_cast<std::size_t>(fund)], amount, 0});
      contribution.total += amount;
      sunday_funds[static_cast<std::size_t>(sunday)][static_cast<std::size_t>(fund)] += amount;
    }
    std::uint8_t kind = static_cast<std::uint8_t>(1 + random.Below(3));
    // A single payment covers the whole contribution, so this must follow the loop that adds up
    // the total.
    contribution.payments[0] = {kind, contribution.total, kind == 2 ? "Check " + Digits(random, 4) : "", ""};
    sunday_payments[static_cast<std::size_t>(sunday)][kind - 1] += contribution.total;
    // Every fifth contribution (c = 4, 9, 14) is stored in the older form; it shares the ID
    // sequence and is deposited like the rest.
    if (c % 5 == 4) {
      set.AddOlderContribution(contribution);
    } else {
      set.AddContribution(contribution);
    }
    by_sunday[static_cast<std::size_t>(sunday)].push_back(contribution.id);
  }
  for (int s = 0; s < kSundays; ++s) {
    // A Sunday without contributions gets no deposit, and its ID and number are left out: if s = 2
    // is empty, 803 is not used.
    if (by_sunday[static_cast<std::size_t>(s)].empty()) continue;
    v1::Deposit deposit;
    deposit.id = 801 + s;
    // The Monday after the Sunday, 4 January 1993 for the first.
    deposit.date = DateText(first_sunday + 7 * s + 1);
    deposit.state = 1;
    deposit.number = s + 1;
    for (int k = 0; k < 3; ++k) {
      double amount = sunday_payments[static_cast<std::size_t>(s)][static_cast<std::size_t>(k)];
      // Amounts are positive, so a sum of 0 means that nothing was paid this way, and no line is
      // stored.
      if (amount != 0) deposit.payments.push_back({static_cast<std::uint8_t>(k + 1), amount});
      deposit.total += amount;
    }
    for (int f = 0; f < kFundCount; ++f) {
      double amount = sunday_funds[static_cast<std::size_t>(s)][static_cast<std::size_t>(f)];
      // The fund is linked to the deposit only when money went to it, so relations and fund lines
      // match one to one.
      if (amount != 0) {
        deposit.funds.push_back({funds[static_cast<std::size_t>(f)], amount});
        set.AddRelation({kFundToDeposit, funds[static_cast<std::size_t>(f)], deposit.id});
      }
    }
    set.AddDeposit(deposit);
    for (std::int32_t contribution : by_sunday[static_cast<std::size_t>(s)]) {
      set.AddRelation({kDepositToContribution, deposit.id, contribution});
    }
  }

  // Pledges of about a third of the givers; now and then one of more than six funds.
  std::int32_t next_pledge = 2001;
  // The draw covers all members, whether or not they have contributed.
  for (const Person& person : persons) {
    if (!random.Chance(30)) continue;
    v1::Pledge pledge;
    pledge.id = next_pledge++;
    pledge.member_id = person.id;
    pledge.date = DateText(first_sunday - 7);
    pledge.envelope = std::to_string(1000 + person.id);
    // Usually one to three fund lines, in 5 percent of pledges seven to eleven.
    int count = random.Chance(5) ? 7 + random.Below(5) : 1 + random.Below(3);
    for (int f = 0; f < count; ++f) {
      v1::PledgeFund fund;
      // Beyond six lines the funds start again: f = 6 names fund 501 a second time.
      fund.fund_id = funds[static_cast<std::size_t>(f % kFundCount)];
      fund.amount = 10.0 * (1 + random.Below(10));
      fund.start_date = DateText(first_sunday);
      fund.end_date = DateText(first_sunday + 7 * (kSundays - 1));
      // Weekly, monthly, quarterly or yearly payments (codes from 0).
      constexpr std::array<std::pair<std::uint8_t, int>, 4> kFrequencies = {{{2, 52}, {4, 12}, {6, 4}, {8, 1}}};
      // Pairs the stored code with the payments in a year, which are needed for the total but not
      // stored.
      const auto& [frequency, payments] = kFrequencies[static_cast<std::size_t>(random.Below(4))];
      fund.frequency = frequency;
      pledge.funds.push_back(fund);
      // The total covers the year: 30 a month adds 30 * 12 = 360.
      pledge.total += fund.amount * payments;
    }
    set.AddPledge(pledge);
  }

  // next_member is one past the last ID given out.
  BuildSettings(sample, options, next_member - 1);
  return sample;
}

// The record files go first; if they fail, the chunk files are not attempted.
bool WriteVersion1Sample(const Version1Sample& sample, const std::string& directory) {
  // The separator is added here, so `directory` comes without a trailing backslash; an empty one
  // stays empty, since "\" alone would mean the root.
  std::string prefix = directory.empty() ? "" : directory + "\\";
  return sample.records.Write(directory, true) &&
         WriteSettingsChunkFiles(sample.user, sample.data, PasswordShiftSetting(), prefix) == dos::kOk;
}

}  // namespace kirva::conversion
