#include "search/reread/ReopenedSource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "core/text/utf/Utf.h"
#include "formats/folderconfig/LocalConfigStore.h"
#include "search/reread/RecordReopener.h"
#include "sources/archive/ArchiveFixtures.h"
#include "sources/file/FileIdentity.h"
#include "sources/file/FileSource.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

std::string rereadLogLines(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i)
    text += "2024-01-02 03:04:05 INFO request " + std::to_string(i) + " done\n";
  return text;
}

// The format id a search would have recorded for `path`, probed as the program probes it.
std::u16string probedFormatId(const std::u16string& path, const ProbeOptions& options = {}) {
  auto file = FileSource::open(path);
  EXPECT_TRUE(file);
  auto probe = probeSource(**file, path, options);
  EXPECT_TRUE(probe && probe->context);
  return probe && probe->context ? formatIdTextOf(*probe->context) : std::u16string();
}

SourceRecord rereadRecordOf(const std::u16string& path, std::uint64_t size) {
  SourceRecord record;
  record.displayName = path;
  record.path = path;
  record.identity = fileIdentityOf(path).identity;
  record.size = size;
  record.formatId = probedFormatId(path);
  return record;
}

std::string readAllOf(ByteSource& source, std::uint64_t length) {
  std::string bytes(length, '\0');
  auto read = source.readAt(0, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
  EXPECT_TRUE(read);
  bytes.resize(read ? *read : 0);
  return bytes;
}

TEST(ReopenedSourceTest, AFileSearchedUnderAFolderRuleIsReadAgainUnderThatRule) {
  test::TempFolder folder;
  folder.write(".varnek", R"({"rules": [{"match": "*.log", "format": "builtin:jsonl"}], "root": true})");
  const std::string log = "plain words\nmore words\n";
  folder.write("app.log", log);
  ProbeOptions withRules;
  withRules.folderConfiguration = makeLocalConfigStore();
  SourceRecord record = rereadRecordOf(folder.wide("app.log"), log.size());
  record.formatId = probedFormatId(record.path, withRules);
  ASSERT_EQ(record.formatId, u"builtin:jsonl");

  bool busy = false;
  auto reopened = rereadResultRecord(record, withRules, {}, busy);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(formatIdTextOf(*reopened->format), u"builtin:jsonl");
  // Probed by content alone the file is plain text, which is not the format searched.
  EXPECT_FALSE(rereadResultRecord(record, {}, {}, busy));
}

TEST(ReopenedSourceTest, APlainFileIsReadAgainOnlyWhileItIsTheFileSearched) {
  const std::string log = rereadLogLines(50);
  const struct {
    const char* name;
    void (*change)(const test::TempFolder&, const std::string&);
    bool reopened;
  } cases[] = {
      {"unchanged", [](const test::TempFolder&, const std::string&) {}, true},
      {"grown", [](const test::TempFolder& f, const std::string& l) { f.write("app.log", l + l); }, true},
      {"shrunk",
       [](const test::TempFolder& f, const std::string& l) { f.write("app.log", l.substr(0, 100)); }, false},
      {"replaced",
       [](const test::TempFolder& f, const std::string& l) {
         f.write("new.log", l);  // made while the old file exists, so it cannot take its number
         std::rename(f.path("new.log").c_str(), f.path("app.log").c_str());
       },
       false},
      {"gone", [](const test::TempFolder& f, const std::string&) { std::remove(f.path("app.log").c_str()); },
       false},
  };
  for (const auto& entry : cases) {
    test::TempFolder folder;
    folder.write("app.log", log);
    const SourceRecord record = rereadRecordOf(folder.wide("app.log"), log.size());
    entry.change(folder, log);
    bool busy = true;
    auto reopened = rereadResultRecord(record, {}, {}, busy);
    EXPECT_EQ(reopened.has_value(), entry.reopened) << entry.name;
    EXPECT_FALSE(busy);
    if (reopened) {
      EXPECT_EQ(reopened->archiveStream, nullptr);
      EXPECT_EQ(reopened->length, fileIdentityOf(record.path).size) << entry.name;
      EXPECT_EQ(readAllOf(*reopened->source, log.size()), log);
      ASSERT_TRUE(reopened->format);
      EXPECT_EQ(formatIdTextOf(*reopened->format), record.formatId);
    }
  }
}

TEST(ReopenedSourceTest, AnotherFormatIsNotTheFileSearched) {
  test::TempFolder folder;
  const std::string log = rereadLogLines(10);
  folder.write("app.log", log);
  SourceRecord record = rereadRecordOf(folder.wide("app.log"), log.size());
  record.formatId = record.formatId == u"builtin:jsonl" ? u"builtin:csv" : u"builtin:jsonl";
  bool busy = false;
  EXPECT_FALSE(rereadResultRecord(record, {}, {}, busy));
}

TEST(ReopenedSourceTest, AnArchiveEntryIsReadAgainFromItsArchive) {
  test::TempFolder folder;
  const std::string log = rereadLogLines(6'000);  // past the head the probe reads
  folder.write("x.log", log);
  const std::u16string formatId = probedFormatId(folder.wide("x.log"));
  test::writeArchive(folder.path("logs.zip"), test::Format::Zip, test::Filter::None,
                     {{"other.log", "nothing\n"}, {"app/x.log", log}});

  SourceRecord record;
  record.displayName = u"x.log";
  record.archivePath = folder.wide("logs.zip");
  record.path = record.archivePath;
  record.entryName = u"app/x.log";
  record.archiveKind = ArchiveKind::Zip;
  record.containerIdentity = fileIdentityOf(record.archivePath).identity;
  record.size = log.size();
  record.formatId = formatId;

  bool busy = true;
  auto reopened = rereadResultRecord(record, {}, {}, busy);
  ASSERT_TRUE(reopened);
  EXPECT_FALSE(busy);
  ASSERT_NE(reopened->archiveStream, nullptr);
  EXPECT_EQ(static_cast<ByteSource*>(reopened->archiveStream), reopened->source.get());
  EXPECT_EQ(reopened->length, log.size());
  EXPECT_EQ(readAllOf(*reopened->source, log.size()), log);

  // The same entry in a new archive file is not the archive searched.
  test::writeArchive(folder.path("new.zip"), test::Format::Zip, test::Filter::None, {{"app/x.log", log}});
  std::rename(folder.path("new.zip").c_str(), folder.path("logs.zip").c_str());
  EXPECT_FALSE(rereadResultRecord(record, {}, {}, busy));
}

TEST(ReopenedSourceTest, TheRefineReopenerHandsOutReadersOrSaysWhyNot) {
  test::TempFolder folder;
  const std::string log = rereadLogLines(20);
  folder.write("app.log", log);
  SourceRecord gone = rereadRecordOf(folder.wide("app.log"), log.size());
  gone.path = folder.wide("gone.log");
  RecordReopener reopener({rereadRecordOf(folder.wide("app.log"), log.size()), gone}, {});

  bool wait = true;
  auto reader = reopener.reopen(0, nullptr, wait);
  ASSERT_TRUE(reader);
  EXPECT_FALSE(wait);
  EXPECT_EQ(reader->dataEnd, log.size());
  EXPECT_EQ(readAllOf(*reader->source, log.size()), log);

  auto refused = reopener.reopen(1, nullptr, wait);
  ASSERT_FALSE(refused);
  EXPECT_FALSE(wait);
  EXPECT_EQ(refused.error(),
            makeError(ErrorKind::FileChanged, "searched record: not the file searched any more"));

  const std::atomic<bool> stop{true};
  auto stopped = reopener.reopen(0, &stop, wait);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().kind, ErrorKind::Cancelled);
}

class OnlyPathsContaining final : public FileAccessFilter {
 public:
  explicit OnlyPathsContaining(std::u16string part) : part_(std::move(part)) {}
  bool mayRead(std::u16string_view path) const override {
    return path.find(part_) != std::u16string_view::npos;
  }

 private:
  std::u16string part_;
};

TEST(ReopenedSourceTest, TheReopenerAsksTheCallersAccessRulesFirst) {
  test::TempFolder folder;
  const std::string log = rereadLogLines(5);
  folder.write("allowed.log", log);
  folder.write("secret.log", log);
  const std::vector<SourceRecord> sources{rereadRecordOf(folder.wide("allowed.log"), log.size()),
                                          rereadRecordOf(folder.wide("secret.log"), log.size())};
  RecordReopener reopener(sources, {}, {}, std::make_shared<OnlyPathsContaining>(u"allowed"));
  bool wait = false;
  EXPECT_TRUE(reopener.reopen(0, nullptr, wait));
  auto refused = reopener.reopen(1, nullptr, wait);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, ErrorKind::AccessDenied);

  // Without rules of its own an outside client may read nothing; the user's own requests read all.
  RecordReopener outside(sources, {}, {}, effectiveAccessFilter(nullptr, true));
  EXPECT_FALSE(outside.reopen(0, nullptr, wait));
  EXPECT_EQ(effectiveAccessFilter(nullptr, false), nullptr);
  RecordReopener user(sources, {}, {}, effectiveAccessFilter(nullptr, false));
  EXPECT_TRUE(user.reopen(1, nullptr, wait));
}

}  // namespace
}  // namespace qv
