#include "search/reread/SearchedRecordRead.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/text/utf/Utf.h"
#include "sources/archive/ArchiveFixtures.h"
#include "sources/file/FileIdentity.h"
#include "sources/file/FileSource.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// "line 000000" … : every line 12 bytes, so line i starts at 12 * i.
std::string searchedLines(std::size_t count) {
  std::string text;
  char line[32];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "line %06zu\n", i);
    text += line;
  }
  return text;
}

std::u16string searchedFormatId(const std::u16string& path) {
  auto file = FileSource::open(path);
  EXPECT_TRUE(file);
  auto probe = probeSource(**file, path, {});
  return probe && probe->context ? formatIdTextOf(*probe->context) : std::u16string();
}

SourceRecord searchedFileRecord(const test::TempFolder& folder, std::string_view name, std::uint64_t size) {
  SourceRecord record;
  record.path = folder.wide(name);
  record.displayName = record.path;
  record.identity = fileIdentityOf(record.path).identity;
  record.size = size;
  record.formatId = searchedFormatId(record.path);
  return record;
}

class RefusePath final : public FileAccessFilter {
 public:
  explicit RefusePath(std::u16string path) : path_(std::move(path)) {}
  bool mayRead(std::u16string_view path) const override { return path != path_; }

 private:
  std::u16string path_;
};

// Runs the request to its end; the number of steps it took.
int runSearchedRead(SearchedRecordRead& request) {
  int steps = 1;
  while (readSearchedRecord(request)) {
    EXPECT_EQ(request.retryAfterMs, 0u);
    ++steps;
    if (steps > 1'000) break;
  }
  return steps;
}

TEST(SearchedRecordReadTest, SliceAroundTheHitsLine) {
  test::TempFolder folder;
  folder.write("app.log", searchedLines(20));
  SearchedRecordRead request(searchedFileRecord(folder, "app.log", 240), nullptr);
  EXPECT_EQ(request.outcome.error(), makeError(ErrorKind::ShareBusy, "searched record: not read yet"));
  request.recordStart = 12 * 5;
  request.lineStart = 12 * 5;
  request.recordsBefore = 2;
  request.recordsAfter = 2;
  runSearchedRead(request);
  ASSERT_TRUE(request.outcome) << request.outcome.error();
  const RecordSlice& slice = *request.outcome;
  ASSERT_EQ(slice.records.size(), 5u);
  EXPECT_EQ(slice.targetIndex, 2u);
  EXPECT_FALSE(slice.beforeCut);
  EXPECT_EQ(slice.decodedBytes, 0u);
  EXPECT_TRUE(slice.format);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(slice.records[i].recordStart, 12 * (3 + i));
    EXPECT_EQ(slice.records[i].recordEnd, 12 * (4 + i));
    EXPECT_EQ(toUtf8(slice.records[i].text), searchedLines(8 + i).substr(12 * (3 + i), 11));
  }
  EXPECT_FALSE(request.reopened);
}

TEST(SearchedRecordReadTest, FirstRecordWithRecordsBeforeIsCut) {
  test::TempFolder folder;
  folder.write("app.log", searchedLines(4));
  SearchedRecordRead request(searchedFileRecord(folder, "app.log", 48), nullptr);
  request.recordsBefore = 3;
  request.recordsAfter = 9;
  runSearchedRead(request);
  ASSERT_TRUE(request.outcome);
  EXPECT_EQ(request.outcome->targetIndex, 0u);
  EXPECT_TRUE(request.outcome->beforeCut);
  EXPECT_EQ(request.outcome->records.size(), 4u);  // the walk after stops quietly at the end
}

TEST(SearchedRecordReadTest, RefusalsNameWhyTheRecordCannotBeRead) {
  const struct {
    const char* name;
    void (*change)(const test::TempFolder&);
    std::uint64_t lineStart;
    bool cancelled;
    Error error;
    bool refusedByRules = false;
  } cases[] = {
      {"rotated away",
       [](const test::TempFolder& f) {
         f.write("next.log", searchedLines(20));
         std::rename(f.path("next.log").c_str(), f.path("app.log").c_str());
       },
       0, false, makeError(ErrorKind::FileChanged, "searched record: not the file searched any more")},
      {"truncated", [](const test::TempFolder& f) { f.write("app.log", searchedLines(2)); }, 0, false,
       makeError(ErrorKind::FileChanged, "searched record: not the file searched any more")},
      {"made-up position", [](const test::TempFolder&) {}, 12 * 30, false,
       makeError(ErrorKind::FileChanged, "searched record: beyond the bytes searched")},
      {"cancelled", [](const test::TempFolder&) {}, 0, true,
       makeError(ErrorKind::Cancelled, "searched record")},
      {"outside the access rules", [](const test::TempFolder&) {}, 0, false,
       makeError(ErrorKind::AccessDenied, "searched record: not readable under the caller's access rules"),
       true},
  };
  for (const auto& entry : cases) {
    test::TempFolder folder;
    folder.write("app.log", searchedLines(20));
    const SourceRecord record = searchedFileRecord(folder, "app.log", 240);
    entry.change(folder);
    const std::atomic<std::uint8_t> cancel{static_cast<std::uint8_t>(entry.cancelled ? 1 : 0)};
    SearchedRecordRead request(record, &cancel);
    request.lineStart = entry.lineStart;
    request.recordStart = entry.lineStart;
    if (entry.refusedByRules) request.accessFilter = std::make_shared<RefusePath>(record.path);
    runSearchedRead(request);
    ASSERT_FALSE(request.outcome) << entry.name;
    EXPECT_EQ(request.outcome.error(), entry.error) << entry.name;
  }

  // A log that only grew reads fine.
  test::TempFolder folder;
  folder.write("app.log", searchedLines(20));
  const SourceRecord record = searchedFileRecord(folder, "app.log", 240);
  folder.write("app.log", searchedLines(40));
  SearchedRecordRead grown(record, nullptr);
  grown.lineStart = 12 * 19;
  grown.recordStart = grown.lineStart;
  runSearchedRead(grown);
  ASSERT_TRUE(grown.outcome);
  EXPECT_EQ(toUtf8(grown.outcome->records[0].text), "line 000019");
}

TEST(SearchedRecordReadTest, HitDeepInACompressedLogIsReadAfterDecodingSteps) {
  test::TempFolder folder;
  const std::size_t lineCount = 1'100'000;  // about 13 MiB
  const std::string log = searchedLines(lineCount);
  folder.write("app.log", log.substr(0, 12 * 1'000));
  const std::u16string formatId = searchedFormatId(folder.wide("app.log"));
  test::writeCompressed(folder.path("app.log.gz"), test::Filter::Gzip, log);

  SourceRecord record;
  record.archivePath = folder.wide("app.log.gz");
  record.path = record.archivePath;
  record.archiveKind = ArchiveKind::Gzip;
  record.identity = fileIdentityOf(record.archivePath).identity;
  record.size = log.size();
  record.formatId = formatId;

  SearchedRecordRead request(record, nullptr);
  const std::uint64_t line = 1'000'000;
  request.lineStart = 12 * line;
  request.recordStart = request.lineStart;
  request.recordsBefore = 1;
  request.recordsAfter = 1;
  const int steps = runSearchedRead(request);
  ASSERT_TRUE(request.outcome) << request.outcome.error();
  EXPECT_GE(steps, 4);  // reopen, two decoding steps of at most 8 MiB, the slice
  const RecordSlice& slice = *request.outcome;
  ASSERT_EQ(slice.records.size(), 3u);
  EXPECT_EQ(toUtf8(slice.records[1].text), "line 1000000");
  EXPECT_GE(slice.decodedBytes, request.lineStart);
}

}  // namespace
}  // namespace qv
