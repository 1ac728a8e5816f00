#include "core/log/RotatingLogFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/forensic/ForensicSession.h"
#include "core/log/AppLog.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"
#include "core/time/TimeValue.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

const std::int64_t kTime = *parseIsoUtc(std::string_view("2024-05-01T10:00:00.250Z"));

LogEntry entryOf(std::u16string text, std::u16string detail = {}, LogLevel level = LogLevel::Info,
                 LogCategory category = LogCategory::Application) {
  return LogEntry{1, kTime, level, category, std::move(text), std::move(detail)};
}

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void setAgeDays(const std::string& path, int days) {
  const auto when = fs::file_time_type::clock::now() - std::chrono::hours(24 * days);
  fs::last_write_time(path, when);
}

TEST(FormatLogLine, WritesTimeLevelCategoryTextAndDetail) {
  struct Case {
    LogEntry entry;
    bool includePaths;
    std::string line;
  };
  const Case cases[] = {
      {entryOf(u"The application log is not saved: the data folder is not writable", u"/home/u/data",
               LogLevel::Warn),
       false,
       "2024-05-01T10:00:00.250Z WARN  [application] The application log is not saved: the data folder is "
       "not writable | <path>\n"},
      {entryOf(u"opened", u"/var/log/a\tb.log", LogLevel::Info, LogCategory::Monitoring), true,
       "2024-05-01T10:00:00.250Z INFO  [monitoring] opened | /var/log/a b.log\n"},
      {entryOf(u"no detail", {}, LogLevel::Error, LogCategory::Shell), false,
       "2024-05-01T10:00:00.250Z ERROR [shell] no detail\n"},
      {entryOf(u"line\r\nbreak \u00e9", {}, LogLevel::Trace, LogCategory::Search), false,
       "2024-05-01T10:00:00.250Z TRACE [search] line  break \xc3\xa9\n"},
      {entryOf(u"d", {}, LogLevel::Debug, LogCategory::Export), false,
       "2024-05-01T10:00:00.250Z DEBUG [export] d\n"},
      {entryOf(u"odd codes", {}, static_cast<LogLevel>(9), static_cast<LogCategory>(17)), false,
       "2024-05-01T10:00:00.250Z ERROR [application] odd codes\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatLogLine(c.entry, c.includePaths), c.line);
  EXPECT_EQ(formatLogLine(entryOf(std::u16string(3000, u'z')), false).size(),
            std::string("2024-05-01T10:00:00.250Z INFO  [application] ").size() + 1024 + 3 + 1);
}

class RotatingLogFileTest : public ::testing::Test {
 protected:
  LogFileOptions options(std::uint32_t maxFiles = 5, std::uint64_t maxFileBytes = 4'096) const {
    LogFileOptions o;
    o.folder = temp.wide("data/logs");
    o.maxFiles = maxFiles;
    o.maxFileBytes = maxFileBytes;
    return o;
  }
  std::string logs(const std::string& name = {}) const {
    return name.empty() ? temp.path("data/logs") : temp.path("data/logs/" + name);
  }
  std::shared_ptr<RotatingLogFile> open(const LogFileOptions& o) const {
    auto sink = RotatingLogFile::create(o, preciseNow());
    EXPECT_TRUE(sink) << (sink ? "" : sink.error().context);
    return sink ? *sink : nullptr;
  }
  // Lines of exactly 100 bytes: 45 of prefix, a 4-digit number, 50 of padding and a line feed.
  static LogEntry hundredBytes(int number) {
    std::string text = std::to_string(number);
    text.insert(0, 4 - text.size(), '0');
    text += std::string(50, '.');
    return entryOf(asciiToUtf16(text));
  }
  std::string read(const std::string& name) const { return temp.read("data/logs/" + name); }

  test::TempFolder temp;
};

TEST_F(RotatingLogFileTest, CreateBoundsItsOptionsAndNamesItsFiles) {
  struct Case {
    std::uint64_t maxFileBytes;
    std::uint32_t maxFiles, maxDays;
    std::uint64_t wantBytes;
    std::uint32_t wantFiles, wantDays;
  };
  const Case cases[] = {
      {1'000, 100, 0, 4'096, 64, 1},
      {0, 0, 14, 4'096, 1, 14},
      {1'048'576, 5, 30, 1'048'576, 5, 30},
  };
  for (const auto& c : cases) {
    LogFileOptions o = options(c.maxFiles, c.maxFileBytes);
    o.maxDays = c.maxDays;
    auto sink = open(o);
    ASSERT_TRUE(sink);
    EXPECT_EQ(sink->options().maxFileBytes, c.wantBytes);
    EXPECT_EQ(sink->options().maxFiles, c.wantFiles);
    EXPECT_EQ(sink->options().maxDays, c.wantDays);
  }
  auto sink = open(options());
  EXPECT_EQ(sink->pathOf(0), temp.wide("data/logs/varnek.log"));
  EXPECT_EQ(sink->pathOf(12), temp.wide("data/logs/varnek.12.log"));
  EXPECT_TRUE(fs::is_regular_file(logs("varnek.log")));
}

TEST_F(RotatingLogFileTest, CreateFailsWithTheStepThatFailed) {
  LogFileOptions empty = options();
  empty.folder.clear();
  auto noFolder = RotatingLogFile::create(empty, preciseNow());
  ASSERT_FALSE(noFolder);
  EXPECT_EQ(noFolder.error().kind, ErrorKind::InvalidArgument);
  EXPECT_STREQ(noFolder.error().context, "log folder");

  temp.write("plain", "a file where the folder should be");
  LogFileOptions onFile = options();
  onFile.folder = temp.wide("plain/logs");
  auto notMade = RotatingLogFile::create(onFile, preciseNow());
  ASSERT_FALSE(notMade);
  EXPECT_STREQ(notMade.error().context, "CreateDirectory(log folder)");
  EXPECT_NE(notMade.error().code, 0u);

  fs::create_directories(logs("varnek.log"));  // a folder in the current file's place
  auto notOpened = RotatingLogFile::create(options(), preciseNow());
  ASSERT_FALSE(notOpened);
  EXPECT_STREQ(notOpened.error().context, "CreateFile(log)");
}

TEST_F(RotatingLogFileTest, AppendsToTheCurrentFileAcrossStarts) {
  fs::create_directories(logs());
  temp.write("data/logs/varnek.log", "earlier line\n");
  auto sink = open(options());
  EXPECT_EQ(sink->currentSize(), 13u);
  sink->write(hundredBytes(1));
  EXPECT_EQ(sink->currentSize(), 113u);
  EXPECT_EQ(read("varnek.log").substr(0, 13), "earlier line\n");
  EXPECT_EQ(read("varnek.log").size(), 113u);
}

TEST_F(RotatingLogFileTest, RotatesBySizeIntoABoundedNumberOfFiles) {
  auto sink = open(options(3));
  // 40 lines of 100 bytes fill one 4,096-byte file; 130 lines make three rotations.
  for (int i = 0; i < 130; ++i) sink->write(hundredBytes(i));
  EXPECT_EQ(filesIn(logs()), (std::vector<std::string>{"varnek.1.log", "varnek.2.log", "varnek.log"}));
  EXPECT_EQ(read("varnek.log").size(), 10u * 100);
  EXPECT_EQ(read("varnek.1.log").size(), 40u * 100);
  EXPECT_EQ(read("varnek.2.log").size(), 40u * 100);
  EXPECT_NE(read("varnek.log").find("0120"), std::string::npos);
  EXPECT_NE(read("varnek.1.log").find("0080"), std::string::npos);
  EXPECT_NE(read("varnek.2.log").find("0040"), std::string::npos);
  EXPECT_EQ(read("varnek.2.log").find("0039"), std::string::npos) << "the oldest file was deleted";
  EXPECT_EQ(sink->failedWrites(), 0u);
}

TEST_F(RotatingLogFileTest, WithOneFileTheFullFileStartsOver) {
  auto sink = open(options(1));
  for (int i = 0; i < 41; ++i) sink->write(hundredBytes(i));
  EXPECT_EQ(filesIn(logs()), std::vector<std::string>{"varnek.log"});
  EXPECT_EQ(read("varnek.log").size(), 100u);
  EXPECT_NE(read("varnek.log").find("0040"), std::string::npos);
}

TEST_F(RotatingLogFileTest, ALineLongerThanTheLimitGoesWholeIntoAnEmptyFile) {
  LogFileOptions withPaths = options(3);
  withPaths.includePaths = true;
  auto sink = open(withPaths);
  // Texts are capped in characters, not bytes: three-byte characters make a line of over 6,000 bytes.
  const LogEntry wide = entryOf(std::u16string(1024, u'\u4e2d'), std::u16string(1024, u'\u6587'));
  const std::string line = formatLogLine(wide, true);
  ASSERT_GT(line.size(), 6'000u);

  sink->write(hundredBytes(1));
  sink->write(wide);             // rotates first: the current file is not empty
  sink->write(hundredBytes(2));  // rotates again: the wide line filled the new file
  EXPECT_EQ(read("varnek.2.log").size(), 100u);
  EXPECT_EQ(read("varnek.1.log"), line);
  EXPECT_EQ(read("varnek.log").size(), 100u);
}

TEST_F(RotatingLogFileTest, PrunesFilesTooManyOrTooOldAtStart) {
  fs::create_directories(logs());
  for (const char* name : {"varnek.log", "varnek.1.log", "varnek.4.log", "varnek.5.log", "varnek.7.log",
                           "varnek.64.log", "other.log", "varnek.65.log"}) {
    temp.write(std::string("data/logs/") + name, "x\n");
  }
  setAgeDays(logs("varnek.log"), 15);
  setAgeDays(logs("varnek.1.log"), 13);
  setAgeDays(logs("other.log"), 100);

  auto sink = open(options(5));  // maxDays 14
  EXPECT_EQ(filesIn(logs()), (std::vector<std::string>{"other.log", "varnek.1.log", "varnek.4.log",
                                                       "varnek.65.log", "varnek.log"}));
  EXPECT_EQ(read("varnek.log"), "") << "the 15-day-old current file was deleted and made anew";
  EXPECT_EQ(read("varnek.1.log"), "x\n");
}

TEST_F(RotatingLogFileTest, FailuresAfterStartAreOnlyCounted) {
  auto sink = open(options(3));
  sink->write(hundredBytes(1));
  fs::remove_all(logs());                                     // the folder vanishes under the open file
  for (int i = 0; i < 45; ++i) sink->write(hundredBytes(i));  // the rotation cannot reopen the file
  EXPECT_GT(sink->failedWrites(), 0u);
  EXPECT_FALSE(fs::exists(logs())) << "a failed reopen does not recreate the folder";
  const std::uint64_t failed = sink->failedWrites();
  sink->write(hundredBytes(99));
  EXPECT_EQ(sink->failedWrites(), failed + 1);
}

TEST_F(RotatingLogFileTest, WritesNothingInAMemoryOnlyForensicSession) {
  fs::create_directories(logs());
  temp.write("data/logs/varnek.log", "kept\n");
  temp.write("data/logs/varnek.9.log", "kept\n");
  setAgeDays(logs("varnek.log"), 30);
  startForensicSession(PersistenceMode::MemoryOnly, std::nullopt, temp.wide("data"), {});
  LogFileOptions o = options(3);
  auto sink = RotatingLogFile::create(o, preciseNow());
  LogFileOptions fresh = options(3);
  fresh.folder = temp.wide("data/other-logs");
  auto freshSink = RotatingLogFile::create(fresh, preciseNow());
  startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {});

  ASSERT_FALSE(sink);
  EXPECT_EQ(sink.error().kind, ErrorKind::AccessDenied);
  EXPECT_STREQ(sink.error().context, "CreateFile(log)");
  EXPECT_FALSE(freshSink);
  EXPECT_EQ(filesIn(logs()), (std::vector<std::string>{"varnek.9.log", "varnek.log"}));
  EXPECT_EQ(read("varnek.log"), "kept\n");
  EXPECT_FALSE(fs::exists(temp.path("data/other-logs")));
}

TEST_F(RotatingLogFileTest, TheApplicationLogReachesTheFileThroughIt) {
  AppLog log;
  log.write(LogCategory::Alerts, LogLevel::Warn, u"before the file", u"/secret/path", kTime);
  log.write(LogCategory::Alerts, LogLevel::Debug, u"below the file level", {}, kTime);
  log.setFileSink(open(options()), LogLevel::Info);
  log.write(LogCategory::Search, LogLevel::Info, u"after", {}, kTime);
  log.setFileSink(nullptr, LogLevel::Info);  // releasing the sink closes the file
  EXPECT_EQ(read("varnek.log"),
            "2024-05-01T10:00:00.250Z WARN  [alerts] before the file | <path>\n"
            "2024-05-01T10:00:00.250Z INFO  [search] after\n");
}

}  // namespace
}  // namespace qv
