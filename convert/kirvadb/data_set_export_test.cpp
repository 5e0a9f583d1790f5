/*
 * Runs both exports on a small generated data set and compares the result with what the dump of
 * the same set shows, so the dump serves as the measure for tables, rows and types. The fixture
 * writes the set, closes it and starts the engine, which stays up for the whole test; the tests
 * then export into the same temporary root and read the output back through SQLite or as plain
 * text. Two further tests cover failure: an export that cannot finish, and the kirvadb program's
 * own refusals, seen through its exit codes and output.
 */
#include "convert/kirvadb/data_set_export.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "convert/kirvadb/data_set_dump.h"
#include "convert/kirvadb/sample_data_set.h"
#include "convert/storage/data_set/data_set_test_support.h"

namespace kirva::storage::testing {
namespace {

class DataSetExportTest : public DataSetTest {
 protected:
  void SetUp() override {
    DataSetTest::SetUp();
    DataSet& ds = Open();
    ASSERT_TRUE(GenerateSampleDataSet(ds, SampleOptions{.seed = 5, .members = 30, .sundays = 4}).ok);
    Close();
    // The export and the dump need a running engine, and it is started only after the data set has
    // been closed.
    KfStartup(0, false);
  }
  void TearDown() override {
    KfShutdown();
    // Stays null in tests that never call OpenDatabase.
    if (db_ != nullptr) sqlite3_close(db_);
    DataSetTest::TearDown();
  }
  // Records per table name, as the dump shows them.
  std::map<std::string, int> DumpCounts() {
    std::map<std::string, int> counts;
    std::string error;
    EXPECT_TRUE(ForEachRecord(
        "", std::nullopt,
        [&](const nlohmann::ordered_json& record) {
          // A type without records gets no entry here, so the tests compare only the tables of
          // types that occur in the sample.
          ++counts[TableNameOf(*TypeByName(record["type"].get<std::string>()))];
        },
        error));
    return counts;
  }
  void OpenDatabase(const std::string& file) { ASSERT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK); }
  // Returns the result as text: columns joined by "|", a NULL value as "NULL", each row ended by a
  // line feed. A single count of zero therefore reads "0\n".
  std::string Query(const std::string& sql) {
    std::string out;
    char* message = nullptr;
    sqlite3_exec(
        db_, sql.c_str(),
        [](void* into, int columns, char** values, char**) {
          auto& text = *static_cast<std::string*>(into);
          for (int i = 0; i < columns; ++i) text += std::string(i ? "|" : "") + (values[i] ? values[i] : "NULL");
          text += "\n";
          // Any other value would make sqlite3_exec stop after this row.
          return 0;
        },
        &out, &message);
    EXPECT_EQ(message, nullptr) << sql << ": " << message;
    sqlite3_free(message);
    return out;
  }
  std::string Text(const std::string& name) const {
    std::vector<std::uint8_t> bytes = Bytes(name);
    return std::string(bytes.begin(), bytes.end());
  }
  sqlite3* db_ = nullptr;
};

TEST_F(DataSetExportTest, EveryRecordBecomesARowAndTheLinksJoin) {
  const std::string file = root_ + "/set.sqlite";
  std::string error;
  ASSERT_TRUE(ExportDataSetToSqlite("", file, error)) << error;
  OpenDatabase(file);
  for (const auto& [table, count] : DumpCounts()) {
    EXPECT_EQ(Query("SELECT count(*) FROM " + table), std::to_string(count) + "\n") << table;
  }
  // Every contribution has its member, every fund line its fund.
  EXPECT_EQ(Query("SELECT count(*) FROM contribution c LEFT JOIN member m ON m.id = c.member_id WHERE m.id IS NULL"),
            "0\n");
  // A fund line without its parent or its fund drops out of the inner joins and lowers the first
  // count below the second.
  EXPECT_EQ(Query("SELECT count(*) FROM contribution_fund_lines l JOIN contribution c ON c.record = l.parent_record "
                  "JOIN fund f ON f.id = l.fund_id"),
            Query("SELECT count(*) FROM contribution_fund_lines"));
  // Columns carry the decoded types: IDs INTEGER, money REAL, dates ISO texts, names UTF-8.
  EXPECT_EQ(Query("SELECT typeof(id), typeof(member_id), typeof(total), typeof(date) FROM contribution LIMIT 1"),
            "integer|integer|real|text\n");
  // This tests the shape, not the calendar: 2024-19-39 would pass. A NULL date makes the condition
  // NULL and is not counted.
  EXPECT_EQ(Query("SELECT count(*) FROM contribution WHERE date NOT GLOB '[12][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]'"),
            "0\n");
  // The ID columns are indexed.
  EXPECT_NE(Query("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'contribution'")
                .find("contribution_member_id"),
            std::string::npos);
}

TEST_F(DataSetExportTest, CsvFilesHoldTheSameTables) {
  const std::string directory = root_ + "/csv";
  std::string error;
  ASSERT_TRUE(ExportDataSetToCsv("", directory, error)) << error;
  for (const auto& [table, count] : DumpCounts()) {
    std::ifstream in(directory + "/" + table + ".csv", std::ios::binary);
    ASSERT_TRUE(in) << table;
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Rows end in CR LF; quoted fields never hold a line end here, so rows are lines.
    int rows = 0;
    // The search goes on two bytes further, past the CR LF just found. The header row ends in one
    // too, hence count + 1 below.
    for (std::size_t at = all.find("\r\n"); at != std::string::npos; at = all.find("\r\n", at + 2)) ++rows;
    EXPECT_EQ(rows, count + 1) << table;
    EXPECT_EQ(all.rfind("\"file\",", 0) == 0 || all.rfind("file,", 0) == 0, true) << table;
  }
}

TEST_F(DataSetExportTest, AFailedExportLeavesTheOldFile) {
  const std::string file = root_ + "/set.sqlite";
  { std::ofstream(file) << "old"; }
  // With one of the four data files gone the export cannot read every record and has to fail.
  std::filesystem::remove(Host("KIRVA_3.DAT"));
  std::string error;
  EXPECT_FALSE(ExportDataSetToSqlite("", file, error));
  EXPECT_NE(error.find("KIRVA_3"), std::string::npos) << error;
  std::ifstream in(file);
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "old");
  // The unfinished work file must be gone as well, not only the old output kept.
  for (const auto& entry : std::filesystem::directory_iterator(root_)) {
    EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
  }
}

// The program refuses to replace a file or to export a damaged data set unless told to.
TEST_F(DataSetExportTest, KirvadbExportRefusesWithoutForce) {
  const std::string program = std::string(KIRVA_BINARY_DIR) + "/bin/kirvadb";
  if (!std::filesystem::exists(program)) GTEST_SKIP() << "kirvadb is not built";
  auto run = [&](const std::string& arguments) {
    // The single quotes keep a path with blanks as one shell word. Each run overwrites out.txt, so
    // Text("out.txt") shows the latest run only, its error output included.
    const std::string command = "'" + program + "' export '" + root_ + "' " + arguments + " >'" + root_ +
                                "/out.txt' 2>&1";
    const int status = std::system(command.c_str());
    // A run ended by a signal gives -1, which matches none of the expected exit codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  const std::string file = "'" + root_ + "/set.sqlite'";
  EXPECT_EQ(run(file), 0);
  EXPECT_EQ(run(file), 1);
  EXPECT_NE(Text("out.txt").find("exists; use --force"), std::string::npos);
  EXPECT_EQ(run(file + " --force"), 0);
  EXPECT_EQ(run("--csv '" + root_ + "/csv'"), 0);
  EXPECT_EQ(run("--csv '" + root_ + "/csv'"), 1);
  Poke("KIRVA_3.DAT", 213 + 7, 77);  // a record with a wrong type code: the check fails
  EXPECT_EQ(run(file + " --force"), 0);
  EXPECT_NE(Text("out.txt").find("exported it anyway"), std::string::npos);
  // With the old output gone, the refusal below can come only from the failed check, not from an
  // existing file.
  std::filesystem::remove(root_ + "/set.sqlite");
  EXPECT_EQ(run(file), 1);
  EXPECT_NE(Text("out.txt").find("the data set has problems"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(root_ + "/set.sqlite"));
  // DIR without an output name is a usage error, which has its own exit code, 2.
  EXPECT_EQ(run(""), 2);
}

}  // namespace
}  // namespace kirva::storage::testing
