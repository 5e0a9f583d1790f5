// Version-1 records from field values, packed into their stored form as the version-1 program
// wrote them: members, groups and deposits packed, contributions in the current or the older
// layout, the other kinds as they are. Texts are code page 437 and are stored as given (a packed
// text up to 255 characters, so that tests can store texts longer than their field); dates are
// "mm/dd/yyyy" texts. For test data sets and the demo set.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kirva::conversion::v1 {

using StoredRecord = std::vector<std::uint8_t>;

// Every field has an initializer, so that a record can be written naming only the fields it sets.
struct Member {
  std::int32_t id = 0;
  std::uint8_t sex = 0;  // 1 male, 2 female
  std::uint8_t household_flag = 0;
  std::uint8_t first_list_code = 0;
  std::uint8_t second_list_code = 0;
  std::string envelope{}, tax_id{}, last_name{}, first_name{}, second_name{}, suffix{}, telephone{},
      second_telephone{}, extension{}, text25{}, title{};
  std::array<std::string, 10> dates{};
  std::string alternate_name{}, text45{};
  std::array<std::string, 6> user_texts{};
  std::optional<std::string> notes{};  // none: the record ends behind the user texts
};

struct Address {
  std::int32_t id = 0;
  std::string line1{}, line2{}, city{}, state{}, postal_code{}, text15{};
};

struct Meeting {
  std::int32_t id = 0;
  std::int32_t group_id = 0;
  std::string date{}, time{}, place{};
  std::uint8_t flag = 0;
  std::array<std::int32_t, 10> values{};
  std::string notes{};  // stored behind its 16-bit length; empty: none
};

struct Group {
  std::int32_t id = 0;
  std::string name{};
  std::uint8_t type = 0;
  std::string text8{}, text35{};
  std::uint8_t byte86 = 0;
  std::string text58{};
  std::uint8_t flag = 0;
  std::optional<std::string> notes{};
};

struct ContributionPayment {
  std::uint8_t kind = 0;
  double amount = 0;
  std::string text16{};  // text 12 in the older layout
  std::string text5{};
};
struct ContributionFundLine {
  std::int32_t fund_id = 0;
  double amount = 0;
  std::uint8_t byte12 = 0;
};
struct Contribution {
  std::int32_t id = 0;
  std::int32_t member_id = 0;
  std::string date{}, envelope{};
  double total = 0;
  std::array<ContributionPayment, 3> payments{};
  std::vector<ContributionFundLine> fund_lines{};
};

struct DepositPayment {
  std::uint8_t kind = 0;
  double amount = 0;
};
struct DepositFund {
  std::int32_t fund_id = 0;
  double amount = 0;
};
struct Deposit {
  std::int32_t id = 0;
  std::string date{};
  std::uint8_t state = 0;
  std::int32_t number = 0;
  double total = 0;
  std::vector<DepositPayment> payments{};  // up to 10
  std::vector<DepositFund> funds{};
};

struct PledgeFund {
  std::int32_t fund_id = 0;
  double amount = 0;  // of one payment
  std::string start_date{}, end_date{};
  std::uint8_t frequency = 0;  // from 0
};
struct Pledge {
  std::int32_t id = 0;
  std::int32_t member_id = 0;
  std::string date{}, envelope{};
  double total = 0;
  std::vector<PledgeFund> funds{};  // up to 11
};

struct Attendance {
  std::int32_t id = 0;
  std::int32_t member_id = 0;
  std::int32_t group_id = 0;
  std::int32_t meeting_id = 0;
  std::string date{};
  std::uint8_t code = 0;
};

struct Fund {
  std::int32_t id = 0;
  std::string name{}, text25{};
  std::int32_t code = 0;
  std::int32_t number97 = 0;
  std::uint8_t byte101 = 0;
  std::uint8_t posting_period = 0;
  std::uint8_t byte103 = 0;
  std::string posting_year_start{};
};

struct Relation {
  std::uint16_t type = 0;
  std::int32_t left_id = 0;
  std::int32_t right_id = 0;
};

StoredRecord PackMember(const Member& member);
StoredRecord PackAddress(const Address& address);
StoredRecord PackMeeting(const Meeting& meeting);
StoredRecord PackGroup(const Group& group);
// Current layout: 138 + 13 n bytes.
StoredRecord PackContribution(const Contribution& contribution);
// Older layout: 126 + 13 n bytes, the payments' first texts cut to 12 characters.
StoredRecord PackOlderContribution(const Contribution& contribution);
StoredRecord PackDeposit(const Deposit& deposit);
StoredRecord PackPledge(const Pledge& pledge);
StoredRecord PackAttendance(const Attendance& attendance);
StoredRecord PackFund(const Fund& fund);
StoredRecord PackRelation(const Relation& relation);

}  // namespace kirva::conversion::v1
