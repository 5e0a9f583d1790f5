/*
 * Turns help source into topics of paragraphs and cross references, and those into the bytes of a
 * help file. The source is fed line by line, in order, to one Compiler, where a line's opening
 * characters decide whether it is a comment, a directive, unwrapped text or wrapped text. A
 * reference may point to a topic defined further down, so its target is put aside and looked up
 * once all lines are read. Errors are collected instead of ending the run, and a file is produced
 * only when there are none.
 */
#include "tools/help/help_compiler.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <optional>
#include <utility>

#include "common/cp437.h"
#include "tools/help/help_file_writer.h"
#include "tools/help/help_format.h"

namespace kirva::help {
namespace {

constexpr char kNoBreakBlank = static_cast<char>(255);
// Offsets are stored in a signed 16-bit field.
constexpr std::int64_t kLargestRefOffset = 32767;

// The whole text must be the number: "12x" fails because parsing stops at the x, and empty or
// overflowing text fails as well.
std::optional<int> ParseNumber(std::string_view text, int largest) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > largest) {
    return std::nullopt;
  }
  return value;
}

// Control characters would break lines or upset the screen; 127 is the house glyph but the
// output filter and terminals treat it as a control too.
bool IsPrintable(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 32 && b != 127;
}

bool IsName(std::string_view name) {
  if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  }
  return true;
}

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Cuts the first word off `rest` and leaves `rest` at the start of the next one, so repeated calls
// walk along the line. Only blanks separate words. At the end of the line the result is empty,
// which the callers' checks then refuse.
std::string_view FirstWord(std::string_view& rest) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  const std::size_t end = rest.find(' ');
  std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  return word;
}

// Holds the state of one run: call Line for each source line in order, then Finish once, since it
// moves the result out.
class Compiler {
 public:
  explicit Compiler(std::string_view file_name) : file_name_(file_name) {}

  void Line(std::string_view utf8, int line) {
    if (!utf8.empty() && utf8.back() == '\r') utf8.remove_suffix(1);
    // Converted before anything else, so that from here on one character is one byte and the
    // lengths and offsets of references count characters.
    const std::optional<std::string> cp437 = Utf8ToCp437Exact(utf8);
    if (!cp437) {
      Error(line, "the line is not UTF-8 text of code page 437 characters");
      return;
    }
    const std::string_view text = *cp437;
    if (!text.empty() && text[0] == '#') return;
    // A dot followed by anything but a letter, such as "...", is ordinary text.
    if (text.size() >= 2 && text[0] == '.' && std::isalpha(static_cast<unsigned char>(text[1]))) {
      Directive(text, line);
      return;
    }
    if (topic_ == nullptr) {
      if (!TrimRight(text).empty()) Error(line, "text before the first .topic");
      return;
    }
    // The bar itself is dropped, which lets a text line begin with "#", a dot and a letter, or
    // another bar.
    if (!text.empty() && text[0] == '|') {
      UnwrappedLine(text.substr(1), line);
    } else if (TrimRight(text).empty()) {
      // A blank line ends a wrapped paragraph and is itself kept as an empty unwrapped line.
      UnwrappedLine({}, line);
    } else {
      WrappedLine(TrimRight(text), line);
    }
  }

  CompileResult Finish() {
    // No further .topic line follows to close the last topic.
    EndTopic();
    ResolveTargets();
    // References are resolved at the end; their faults are listed among the others by line.
    std::stable_sort(errors_.begin(), errors_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [line, message] : errors_) result_.errors.push_back(std::move(message));
    return std::move(result_);
  }

 private:
  // Topic and reference are held as indexes, because both vectors still grow and would leave
  // pointers dangling.
  struct PendingTarget {
    std::size_t topic;
    std::size_t ref;
    std::string target;
    int line;
  };

  void Error(int line, const std::string& message) {
    errors_.emplace_back(line, std::string(file_name_) + ":" + std::to_string(line) + ": " + message);
  }

  void Directive(std::string_view text, int line) {
    std::string_view rest = text;
    const std::string_view word = FirstWord(rest);
    if (word != ".topic") {
      Error(line, "unknown directive " + std::string(word) +
                      " (a text line cannot start with \".\" and a letter; begin it with \"|\" if unwrapped)");
      return;
    }
    const std::string_view number_text = FirstWord(rest);
    const std::string_view name = FirstWord(rest);
    const std::optional<int> number = ParseNumber(number_text, kHighestTopicNumber);
    if (!number) {
      Error(line, "topic number \"" + std::string(number_text) + "\" is not a number from 0 to 32767");
      return;
    }
    if (!IsName(name)) {
      Error(line, "topic name \"" + std::string(name) + "\" must start with a letter and hold only letters, digits, - and _");
      return;
    }
    // A duplicate is reported but the topic is still opened, so that the text under it is checked
    // in the same run.
    if (numbers_.count(*number) != 0) Error(line, "topic number " + std::to_string(*number) + " is defined twice");
    if (names_.count(std::string(name)) != 0) Error(line, "topic name " + std::string(name) + " is defined twice");
    // The old topic is finished through topic_, which points into the vector, so this must come
    // before push_back can move the elements.
    EndTopic();
    numbers_[*number] = std::string(name);
    names_[std::string(name)] = static_cast<std::uint16_t>(*number);
    result_.topics.push_back(CompiledTopic{static_cast<std::uint16_t>(*number), std::string(name), {}, {}});
    topic_ = &result_.topics.back();
    text_size_ = 0;
    // Words after the name become the topic's first unwrapped line: ".topic 5 intro First steps"
    // starts the text with "First steps".
    if (!TrimRight(rest).empty()) UnwrappedLine(TrimRight(rest), line);
  }

  // Consecutive unwrapped lines share one paragraph, each closed by its own kLineEnd.
  void UnwrappedLine(std::string_view text, int line) {
    if (wrapped_) EndParagraph();
    if (!current_) {
      current_ = HelpParagraph{false, {}};
    }
    AppendText(text, false, line);
    current_->text.push_back(kLineEnd);
  }

  // Consecutive wrapped lines are joined by one blank, so "one" and "two" give "one two". The
  // single kLineEnd is added by EndParagraph.
  void WrappedLine(std::string_view text, int line) {
    if (current_ && !wrapped_) EndParagraph();
    if (!current_) {
      current_ = HelpParagraph{true, {}};
      wrapped_ = true;
    } else {
      current_->text.push_back(' ');
    }
    AppendText(text, true, line);
  }

  // Appends `text` to the current paragraph, turning {words:target} into cross references.
  void AppendText(std::string_view text, bool wrap, int line) {
    std::string& out = current_->text;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      // Doubled braces are tested first, so "{{" yields one brace and does not open a reference.
      if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
        out.push_back(c);
        ++i;
      } else if (c == '}') {
        Error(line, "\"}\" without \"{\" (write \"}}\" for a brace)");
      } else if (c == '{') {
        const std::size_t close = text.find('}', i + 1);
        if (close == std::string_view::npos) {
          Error(line, "cross reference without its closing \"}\"");
          return;
        }
        CrossRef(text.substr(i + 1, close - i - 1), wrap, line);
        // Resumes after the closing brace: in "see {the list:lst}." the braces are at 4 and 17,
        // CrossRef gets "the list:lst", and the loop goes on with the full stop at 18.
        i = close;
      } else if (!IsPrintable(c)) {
        Error(line, "control character " + std::to_string(static_cast<unsigned char>(c)) + " in the text" +
                        (c == '\t' ? " (a tab: write blanks instead)" : ""));
      } else {
        out.push_back(c);
      }
    }
  }

  void CrossRef(std::string_view inside, bool wrap, int line) {
    // The last colon splits, so the words may hold colons: "10:30 train:times" gives the words
    // "10:30 train" and the target "times". Refusing an empty target here is what lets
    // ResolveTargets read its first character.
    const std::size_t colon = inside.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == inside.size()) {
      Error(line, "cross reference \"{" + std::string(inside) + "}\" must read {words:target}");
      return;
    }
    std::string words(inside.substr(0, colon));
    const std::string_view target = inside.substr(colon + 1);
    // The length is stored in one byte.
    if (words.size() > 255) {
      Error(line, "cross reference words are longer than 255 characters");
      return;
    }
    for (char c : words) {
      if (!IsPrintable(c) || c == '{') {
        Error(line, "cross reference words hold a control character or a \"{\"");
        return;
      }
    }
    // Offsets are 1-based and run over the whole topic: with 20 bytes in finished paragraphs and 5
    // in the current one, the words start at 26.
    const std::int64_t offset = text_size_ + static_cast<std::int64_t>(current_->text.size()) + 1;
    if (offset > kLargestRefOffset) {
      Error(line, "cross reference lies beyond character 32767 of its topic");
      return;
    }
    // Wrapped text gets byte 255, the no-break space of code page 437, between the words of a
    // reference. The replacement is byte for byte, so the length stays right.
    if (wrap) {
      for (char& c : words) {
        if (c == ' ') c = kNoBreakBlank;
      }
    }
    current_->text += words;
    // Recorded before the reference is added, while the size of cross_refs is still the index it
    // will get. Its topic number stays 0 until ResolveTargets sets it.
    pending_.push_back(PendingTarget{result_.topics.size() - 1, topic_->cross_refs.size(), std::string(target), line});
    topic_->cross_refs.push_back(
        HelpCrossRef{0, static_cast<std::int16_t>(offset), static_cast<std::uint8_t>(words.size())});
  }

  void EndParagraph() {
    if (!current_) return;
    if (wrapped_) current_->text.push_back(kLineEnd);
    // Added before the text is moved away; later offsets in the topic build on this sum.
    text_size_ += static_cast<std::int64_t>(current_->text.size());
    topic_->paragraphs.push_back(std::move(*current_));
    current_.reset();
    wrapped_ = false;
  }

  void EndTopic() {
    if (topic_ == nullptr) return;
    EndParagraph();
    // Empty lines before the next topic are only spacing in the source.
    auto& paragraphs = topic_->paragraphs;
    // Works back from the end one line end at a time: an unwrapped paragraph of "a" and three line
    // ends keeps one, while one made of line ends alone disappears. A wrapped paragraph stops the
    // loop. Only trailing line ends go, so the recorded offsets stay valid.
    while (!paragraphs.empty() && !paragraphs.back().wrap) {
      std::string& text = paragraphs.back().text;
      if (text == std::string(1, kLineEnd)) {
        paragraphs.pop_back();
      } else if (text.size() >= 2 && text[text.size() - 1] == kLineEnd && text[text.size() - 2] == kLineEnd) {
        text.pop_back();
      } else {
        break;
      }
    }
    topic_ = nullptr;
  }

  void ResolveTargets() {
    for (const PendingTarget& p : pending_) {
      std::optional<std::uint16_t> number;
      // Topic names start with a letter, so a leading digit can only mean a number.
      if (std::isdigit(static_cast<unsigned char>(p.target[0]))) {
        const std::optional<int> n = ParseNumber(p.target, 65535);
        if (n && numbers_.count(*n) != 0) number = static_cast<std::uint16_t>(*n);
        if (!number) Error(p.line, "cross reference to " + p.target + ", which is no topic number of this file");
      } else {
        const auto it = names_.find(p.target);
        if (it != names_.end()) number = it->second;
        if (!number) Error(p.line, "cross reference to " + p.target + ", which is no topic name of this file");
      }
      if (number) result_.topics[p.topic].cross_refs[p.ref].topic = *number;
    }
  }

  std::string_view file_name_;
  CompileResult result_;
  CompiledTopic* topic_ = nullptr;  // into result_.topics, the topic being read
  std::optional<HelpParagraph> current_;
  bool wrapped_ = false;
  std::int64_t text_size_ = 0;  // bytes in the finished paragraphs of the current topic
  std::map<int, std::string> numbers_;
  std::map<std::string, std::uint16_t> names_;
  std::vector<PendingTarget> pending_;
  std::vector<std::pair<int, std::string>> errors_;  // line, message
};

}  // namespace

// Lines are numbered from 1 for the error messages. A last line without a newline is still read,
// and a final newline adds no empty line: "a\nb" and "a\nb\n" both give two lines.
CompileResult CompileHelpSource(std::string_view source, std::string_view file_name) {
  Compiler compiler(file_name);
  int line = 0;
  while (!source.empty()) {
    ++line;
    const std::size_t end = source.find('\n');
    compiler.Line(source.substr(0, end), line);
    source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
  }
  return compiler.Finish();
}

// The errors of the caller are replaced on every call, while `file` is written only on success and
// otherwise keeps its old contents.
bool BuildHelpFile(std::string_view source, std::string_view file_name, std::vector<std::uint8_t>* file,
                   std::vector<std::string>* errors) {
  CompileResult result = CompileHelpSource(source, file_name);
  HelpFileWriter writer;
  for (const CompiledTopic& topic : result.topics) {
    std::string error;
    // Topics are added only while there are no errors, so the first one the writer refuses is also
    // the last one tried.
    if (result.errors.empty() && !writer.Add(topic.number, topic.paragraphs, topic.cross_refs, &error)) {
      result.errors.push_back(std::string(file_name) + ": " + error);
    }
  }
  *errors = std::move(result.errors);
  if (!errors->empty()) return false;
  *file = writer.Build();
  return true;
}

}  // namespace kirva::help
