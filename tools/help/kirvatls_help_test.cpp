// The help text of kirvatls: it compiles, every help context of the program has a topic, every
// topic can be reached from the topic list, and the build put the compiled file into the demo
// directory, where kirvatls looks for it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

#include "tools/help/help_compiler.h"
#include "tools/help/help_test_files.h"

namespace kirva::help {
namespace {

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Help contexts of kirvatls's views, menu items and dialogs; 65287 and 65288 lie above the
// highest topic number a help file can hold.
const std::uint16_t kContexts[] = {0,    1,    62,   68,   69,   70,   71,   73,   165,  336,  1701, 1702,
                                   3100, 3101, 3102, 3103, 3104, 3105, 3106, 3107, 3108, 3109, 3110, 3111,
                                   3112, 3113, 3114, 3115, 3116, 3117, 3118, 3119, 3120, 3121, 3122};

class KirvatlsHelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = ReadFile(std::string(KIRVA_SOURCE_DIR) + "/tools/help/kirvatls_help.txt");
    ASSERT_FALSE(source_.empty());
    result_ = CompileHelpSource(source_, "kirvatls_help.txt");
    for (const std::string& e : result_.errors) ADD_FAILURE() << e;
  }
  std::string source_;
  CompileResult result_;
};

TEST_F(KirvatlsHelpTest, EveryContextHasATopicAndEveryTopicIsReachable) {
  std::map<std::uint16_t, const CompiledTopic*> topics;
  for (const CompiledTopic& t : result_.topics) topics[t.number] = &t;
  for (std::uint16_t context : kContexts) EXPECT_EQ(topics.count(context), 1u) << "context " << context;

  std::set<std::uint16_t> reached = {0};
  std::vector<std::uint16_t> queue = {0};
  while (!queue.empty()) {
    const std::uint16_t n = queue.back();
    queue.pop_back();
    for (const HelpCrossRef& ref : topics.at(n)->cross_refs) {
      if (reached.insert(ref.topic).second) queue.push_back(ref.topic);
    }
  }
  for (const CompiledTopic& t : result_.topics) {
    EXPECT_EQ(reached.count(t.number), 1u) << t.name << " cannot be reached from the topic list";
    EXPECT_FALSE(t.cross_refs.empty()) << t.name << " leads nowhere";
  }
}

TEST_F(KirvatlsHelpTest, UnwrappedLinesFitTheStandardHelpWindow) {
  for (const CompiledTopic& t : result_.topics) {
    for (const HelpParagraph& p : t.paragraphs) {
      if (p.wrap) continue;
      std::size_t start = 0;
      while (start < p.text.size()) {
        const std::size_t end = p.text.find('\r', start);
        EXPECT_LE(end - start, 66u) << t.name << ": " << p.text.substr(start, end - start);
        start = end + 1;
      }
    }
  }
}

TEST_F(KirvatlsHelpTest, TheBuildPutTheCompiledFileIntoTheDemoDirectory) {
  const std::string built_name = std::string(KIRVA_BINARY_DIR) + "/demo/KIRVAHLP.HLP";
  const std::string built = ReadFile(built_name);
  std::vector<std::uint8_t> expected;
  std::vector<std::string> errors;
  ASSERT_TRUE(BuildHelpFile(source_, "kirvatls_help.txt", &expected, &errors));
  EXPECT_EQ(std::vector<std::uint8_t>(built.begin(), built.end()), expected);

  // kirvahc --dump lists it back.
  const std::string command = std::string(KIRVA_BINARY_DIR) + "/bin/kirvahc --dump " + built_name;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string listing;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) listing.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_NE(listing.find("help data at 0, index at "), std::string::npos);
  EXPECT_NE(listing.find("topic 336 at "), std::string::npos);
  EXPECT_NE(listing.find("    |Using help\n"), std::string::npos);
}

// A help file one of whose topics is damaged is listed with that topic unreadable, and
// kirvahc --dump fails on it instead of calling the file good.
TEST_F(KirvatlsHelpTest, DumpFailsOnAFileWithAnUnreadableTopic) {
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> errors;
  ASSERT_TRUE(BuildHelpFile(source_, "kirvatls_help.txt", &bytes, &errors));
  const std::string good_name = ::testing::TempDir() + "kirvahc_good.hlp";
  const std::string damaged_name = ::testing::TempDir() + "kirvahc_damaged.hlp";
  auto write = [](const std::string& name, const std::vector<std::uint8_t>& data) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  };
  auto dump = [](const std::string& name, std::string* listing) {
    const std::string command = std::string(KIRVA_BINARY_DIR) + "/bin/kirvahc --dump " + name + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) listing->append(buffer, n);
    return pclose(pipe);
  };
  write(good_name, bytes);
  std::string good_listing;
  ASSERT_EQ(dump(good_name, &good_listing), 0);
  // The listing says where topic 336 lies; its object type word there is spoiled.
  const std::size_t at = good_listing.find("topic 336 at ");
  ASSERT_NE(at, std::string::npos);
  const std::size_t offset = std::stoul(good_listing.substr(at + 13));
  ASSERT_LT(offset + 1, bytes.size());
  bytes[offset] ^= 0xFF;
  write(damaged_name, bytes);
  std::string damaged_listing;
  EXPECT_NE(dump(damaged_name, &damaged_listing), 0);
  EXPECT_NE(damaged_listing.find("topic 336 at " + std::to_string(offset) + ": unreadable"), std::string::npos);
  std::remove(good_name.c_str());
  std::remove(damaged_name.c_str());
}

}  // namespace
}  // namespace kirva::help
