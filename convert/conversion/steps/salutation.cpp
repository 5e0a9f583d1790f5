/*
 * Builds a form of address from one or two member records: a title for the first, an "& ..." title
 * when there is a second, then the first one's first and last name.
 */
#include "convert/conversion/steps/salutation.h"

#include "common/length_text.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion {
namespace {

namespace member = storage::member;
using storage::Get;

constexpr std::uint8_t kMale = 1;
constexpr std::uint8_t kFemale = 2;
constexpr std::size_t kFirstPersonPartLength = 40;

}  // namespace

std::string Salutation(storage::ConstRecordBytes first, storage::ConstRecordBytes second) {
  std::string text;
  const std::string title = Get(first, member::kTitle);
  if (!title.empty()) {
    text = CutText(title + " ", kFirstPersonPartLength);
  } else if (Get(first, member::kSex) == kFemale) {
    text = "Ms ";
  } else if (Get(first, member::kSex) == kMale) {
    text = "Mr ";
  }
  // An ID of zero means there is no second person. Only that person's title is used, never the
  // name: a man and a woman without titles give "Mr & Mrs " before his names.
  if (Get(second, storage::header::kId) != 0) {
    const std::string second_title = Get(second, member::kTitle);
    if (!second_title.empty()) {
      text += "& " + second_title + " ";
    } else if (Get(second, member::kSex) == kFemale) {
      text += "& Mrs ";
    } else if (Get(second, member::kSex) == kMale) {
      text += "& Mr ";
    }
  }
  return text + Get(first, member::kFirstName) + " " + Get(first, member::kLastName);
}

}  // namespace kirva::conversion
