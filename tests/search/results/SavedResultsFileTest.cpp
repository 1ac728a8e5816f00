#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/text/numbers/SizeText.h"
#include "core/text/utf/Utf.h"
#include "search/definitionjson/SearchDefinitionJson.h"
#include "search/results/SavedResultsLines.h"
#include "search/results/SavedSessionSnapshot.h"
#include "sources/file/FileIdentity.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

constexpr std::u16string_view kFileDefinitionText =
    u"{\"schemaVersion\":1,\"sources\":[{\"kind\":\"open\"}],\"predicate\":{\"all\":[{\"text\":\"error\"}]}}";

void runSavedTask(SavedResultsTask& task) {
  while (task.step()) {
  }
}

std::string narrowFileText(std::u16string_view text) {
  return utf16ToUtf8(text);
}

scan::Stored storedHitAt(Storage& storage, std::int32_t source, std::uint64_t begin,
                         std::u16string_view text) {
  scan::Stored hit;
  hit.source = source;
  hit.begin = begin;
  hit.end = begin + 5;
  hit.lineStart = begin;
  hit.recordStart = begin;
  hit.exact = true;
  hit.time = RecordTime{TimeKind::instant, 133'500'000'000'000'000 + static_cast<std::int64_t>(begin)};
  hit.textId = storage.addText(std::u16string(text));
  return hit;
}

// A finished session over a log on disk, an entry of a zip archive and an event log.
struct SavedSessionFixture {
  test::TempFolder folder;
  std::string logPath = folder.write("app.log", "error one\nerror two\nok\n");
  SavedSessionSnapshot snapshot;

  SavedSessionFixture() {
    snapshot.definition = *parseSearchDefinition(kFileDefinitionText);
    snapshot.sessionId = 12;
    snapshot.parent = 4;
    snapshot.state = u"completed";
    snapshot.summary = u"3 results";
    snapshot.started = 133'500'000'000'000'000;
    snapshot.finished = 133'500'000'010'000'000;
    snapshot.matches = 3;
    snapshot.storage = std::make_shared<Storage>();

    SourceRecord log;
    log.displayName = u"app.log";
    log.path = utf8ToUtf16(logPath);
    log.identity = fileIdentityOf(log.path).identity;
    log.size = 23;
    log.formatId = u"builtin:text";
    log.sourcesMask = 1;
    SourceRecord entry;
    entry.displayName = u"x.log";
    entry.archivePath = folder.wide("logs.zip");
    entry.entryName = u"app/x.log";
    entry.archiveKind = ArchiveKind::Zip;
    entry.path = entry.archivePath;
    entry.containerIdentity.volumeSerial = 77;
    entry.containerIdentity.fileId[0] = 5;
    entry.identity = entry.containerIdentity;
    entry.size = 4'096;
    entry.sourcesMask = 2;
    SourceRecord events;
    events.event = true;
    events.displayName = u"System";
    events.path = u"eventlog://local/System";
    events.sourcesMask = 1;
    snapshot.storage->addSource(log);
    snapshot.storage->addSource(entry);
    snapshot.storage->addSource(events);

    Storage& storage = *snapshot.storage;
    snapshot.hits.push_back(storedHitAt(storage, 0, 0, u"error one"));
    snapshot.hits.push_back(storedHitAt(storage, 1, 10, u"error \"two\"\t\u00e9"));
    scan::Stored event = storedHitAt(storage, 2, 0, u"Service stopped");
    event.eventId = 4'711;
    event.eventSeq = 99;
    event.eventField = 1;
    event.eventMatchBegin = 2;
    event.eventMatchEnd = 7;
    event.exact = false;
    event.extraTextId = storage.addExtraText(u"stopped");
    snapshot.hits.push_back(event);
  }

  // Two sequences of two steps: hits 0 and 1, then hit 2 and a fourth one.
  void makeSequenceSearch() {
    snapshot.sequenceSteps = 2;
    snapshot.hits.push_back(storedHitAt(*snapshot.storage, 0, 30, u"error three"));
    for (std::size_t i = 0; i < snapshot.hits.size(); ++i) {
      snapshot.hits[i].group = static_cast<std::int32_t>(i / 2);
      snapshot.hits[i].step = static_cast<std::uint8_t>(i % 2);
    }
    snapshot.matches = 2;
    snapshot.sequences = {SequenceRow{0, 2, snapshot.storage->addKeys({u"user=bob", u"host=a"}), 10, 20},
                          SequenceRow{2, 2, -1, 30, 30}};
  }

  std::shared_ptr<SavedResultsTask> save(std::u16string_view name = u"Errors") {
    auto task = makeSavedResultsSave(snapshot, folder.wide("out.vnkresults"), name, 133'500'000'020'000'000);
    EXPECT_TRUE(task);
    runSavedTask(**task);
    return *task;
  }

  std::shared_ptr<SavedResultsTask> open(std::string_view name = "out.vnkresults") {
    auto task = SavedResultsTask::forOpen(folder.wide(name));
    runSavedTask(*task);
    return task;
  }
};

void expectSameHits(const SavedSessionSnapshot& saved, const SavedSessionContent& read) {
  ASSERT_EQ(read.hits.size(), saved.hits.size());
  for (std::size_t i = 0; i < saved.hits.size(); ++i) {
    const scan::Stored& a = saved.hits[i];
    const scan::Stored& b = read.hits[i];
    EXPECT_EQ(std::tie(a.source, a.begin, a.end, a.lineStart, a.recordStart, a.eventId, a.eventSeq,
                       a.eventField, a.eventMatchBegin, a.eventMatchEnd, a.exact, a.time, a.group, a.step),
              std::tie(b.source, b.begin, b.end, b.lineStart, b.recordStart, b.eventId, b.eventSeq,
                       b.eventField, b.eventMatchBegin, b.eventMatchEnd, b.exact, b.time, b.group, b.step))
        << "hit " << i;
    EXPECT_EQ(read.storage->text(b.textId), saved.storage->text(a.textId));
    EXPECT_EQ(read.storage->extraText(b.extraTextId), saved.storage->extraText(a.extraTextId));
  }
}

std::vector<std::string> filesInSavedFolder(const SavedSessionFixture& fixture) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(fixture.folder.path()))
    if (entry.path().filename().string().starts_with("out."))
      names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SavedResultsFileTest, SavedSessionReadsBackWithEveryField) {
  SavedSessionFixture fixture;
  auto save = fixture.save();
  const SavedResultsOutcome saved = save->outcome();
  ASSERT_TRUE(saved.ok) << narrowFileText(saved.message);
  EXPECT_EQ(saved.count, 3u);
  EXPECT_EQ(saved.message, u"Saved 3 results to " + fixture.folder.wide("out.vnkresults") + u" (" +
                               formatByteSize(saved.bytes) + u")");
  EXPECT_EQ(save->progress.load(), 1.0);
  EXPECT_EQ(filesInSavedFolder(fixture), std::vector<std::string>{"out.vnkresults"});
  const std::string bytes = fixture.folder.read("out.vnkresults");
  EXPECT_EQ(bytes.size(), saved.bytes);
  EXPECT_EQ(bytes.back(), '\n');
  EXPECT_EQ(bytes.find('\r'), std::string::npos);

  auto open = fixture.open();
  ASSERT_TRUE(open->outcome().ok) << narrowFileText(open->outcome().message);
  EXPECT_EQ(open->outcome().count, 3u);
  const SavedSessionContent content = savedSessionContentOf(*open);
  EXPECT_EQ(content.header.name, u"Errors");
  EXPECT_EQ(content.header.sessionId, 12u);
  EXPECT_EQ(content.header.parent, 4u);
  EXPECT_EQ(content.header.completedUtc, fixture.snapshot.finished);
  EXPECT_EQ(content.header.definition, fixture.snapshot.definition);
  expectSameHits(fixture.snapshot, content);

  const std::vector<SourceRecord> sources = content.storage->sources();
  ASSERT_EQ(sources.size(), 3u);
  EXPECT_EQ(sources[0].path, utf8ToUtf16(fixture.logPath));
  EXPECT_EQ(sources[0].identity, fixture.snapshot.storage->source(0)->identity);
  EXPECT_EQ(sources[0].formatId, u"builtin:text");
  EXPECT_EQ(sources[1].path, fixture.folder.wide("logs.zip") + u"::app/x.log");
  EXPECT_EQ(sources[1].archivePath, fixture.folder.wide("logs.zip"));
  EXPECT_EQ(sources[1].entryName, u"app/x.log");
  EXPECT_EQ(sources[1].archiveKind, ArchiveKind::Zip);
  EXPECT_EQ(sources[1].identity, fixture.snapshot.storage->source(1)->containerIdentity);
  EXPECT_EQ(sources[1].sourcesMask, 2u);
  EXPECT_TRUE(sources[2].event);
  EXPECT_EQ(sources[2].path, u"eventlog://local/System");
  // The archive is not on disk: its results are stale; the log and the event log are not.
  EXPECT_EQ(content.changedSources, 1u);
}

TEST(SavedResultsFileTest, SequencesReadBackAroundTheirMembers) {
  SavedSessionFixture fixture;
  fixture.makeSequenceSearch();
  auto save = fixture.save();
  ASSERT_TRUE(save->outcome().ok);
  EXPECT_EQ(save->outcome().count, 2u);
  EXPECT_TRUE(save->outcome().message.starts_with(u"Saved 2 sequences to "))
      << narrowFileText(save->outcome().message);

  auto open = fixture.open();
  ASSERT_TRUE(open->outcome().ok) << narrowFileText(open->outcome().message);
  const SavedSessionContent content = savedSessionContentOf(*open);
  EXPECT_EQ(content.header.steps, 2u);
  EXPECT_EQ(content.header.sequences, 2u);
  expectSameHits(fixture.snapshot, content);
  ASSERT_EQ(content.sequences.size(), 2u);
  EXPECT_EQ(content.sequences[0].firstMember, 0u);
  EXPECT_EQ(content.sequences[1].firstMember, 2u);
  EXPECT_EQ(content.sequences[1].memberCount, 2u);
  EXPECT_EQ(content.sequences[0].start, 10);
  EXPECT_EQ(content.sequences[0].end, 20);
  EXPECT_EQ(content.storage->keys(content.sequences[0].keyText),
            (std::vector<std::u16string>{u"user=bob", u"host=a"}));
  EXPECT_EQ(content.sequences[1].keyText, -1);
}

TEST(SavedResultsFileTest, SessionWithoutHitsIsTheHeaderAlone) {
  SavedSessionFixture fixture;
  fixture.snapshot.hits.clear();
  auto save = fixture.save();
  ASSERT_TRUE(save->outcome().ok);
  EXPECT_TRUE(save->outcome().message.starts_with(u"Saved 0 results to "));
  EXPECT_EQ(save->progress.load(), 1.0);
  const std::string bytes = fixture.folder.read("out.vnkresults");
  EXPECT_EQ(bytes.find('\n'), bytes.size() - 1);
  auto open = fixture.open();
  ASSERT_TRUE(open->outcome().ok);
  EXPECT_TRUE(open->results.empty());
}

TEST(SavedResultsFileTest, WindowsLineEndsAndBlankLinesReadAlike) {
  SavedSessionFixture fixture;
  ASSERT_TRUE(fixture.save()->outcome().ok);
  std::string bytes = fixture.folder.read("out.vnkresults");
  std::string windows = "\r\n\n";
  for (const char c : bytes) windows += c == '\n' ? std::string("\r\n\r\n") : std::string(1, c);
  fixture.folder.write("windows.vnkresults", windows);
  auto open = fixture.open("windows.vnkresults");
  ASSERT_TRUE(open->outcome().ok) << narrowFileText(open->outcome().message);
  expectSameHits(fixture.snapshot, savedSessionContentOf(*open));
}

TEST(SavedResultsFileTest, ChangedLogIsCountedAsStale) {
  SavedSessionFixture fixture;
  ASSERT_TRUE(fixture.save()->outcome().ok);
  fixture.folder.write("app.log", "error\n");  // shorter than the bytes searched
  auto open = fixture.open();
  ASSERT_TRUE(open->outcome().ok);
  EXPECT_EQ(open->changedSources, 2u);
}

// The lines of a saved sequence search of 3 steps and 2 sequences.
std::vector<std::string> sequenceFileLines() {
  SavedResultsHeader header;
  header.definition = *parseSearchDefinition(kFileDefinitionText);
  header.state = u"completed";
  header.matches = 6;
  header.stored = 6;
  header.steps = 3;
  header.sequences = 2;
  header.sources = {SavedResultsSource{u"System", u"eventlog://local/System", true, {}, 0, u"", 1}};
  std::vector<std::string> lines{utf16ToUtf8(writeSavedResultsHeader(header))};
  for (std::uint32_t q = 0; q < 2; ++q) {
    lines.push_back(utf16ToUtf8(writeSavedSequence(SavedSequence{q, 1, 2, {}})));
    for (std::uint8_t k = 0; k < 3; ++k) {
      SavedResult result;
      result.g = q;
      result.k = k;
      lines.push_back(utf16ToUtf8(writeSavedResultLine(result)));
    }
  }
  return lines;
}

std::string joinedFileLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(SavedResultsFileTest, FileRefusals) {
  const std::vector<std::string> good = sequenceFileLines();
  auto moved = [&](std::size_t from, std::size_t to) {
    std::vector<std::string> lines = good;
    std::swap(lines[from], lines[to]);
    return joinedFileLines(lines);
  };
  const std::string goodText = joinedFileLines(good);

  const struct {
    std::string name;
    std::string content;
    std::u16string_view message;
  } cases[] = {
      {"empty", "", u"Not usable saved results: the file is empty"},
      {"blank", "\r\n\n\r\n", u"Not usable saved results: the file is empty"},
      {"magic", "{\"kind\":\"other\"}\n",
       u"Not usable saved results: not saved results (\"kind\" is not \"varnek.results\")"},
      {"version", "{\"kind\":\"varnek.results\",\"schemaVersion\":2}\n",
       u"Not usable saved results: saved results schema version 2 is not supported by this Varnek (it reads "
       u"version 1)"},
      {"cut-after-line", goodText.substr(0, goodText.size() - good.back().size() - 1),
       u"Not usable saved results: the file holds 5 of its 6 results (cut short?)"},
      {"cut-in-line", goodText.substr(0, goodText.size() - 4),
       u"Not usable saved results: result 6: a result is not a JSON object"},
      {"sequence-up", moved(4, 5), u"Not usable saved results: a sequence out of place"},
      {"sequence-down", moved(5, 6), u"Not usable saved results: member 4 is not in its sequence"},
      {"extra-result", goodText + good.back() + "\n",
       u"Not usable saved results: more results than the header says"},
      {"extra-sequence", goodText + good[1] + "\n", u"Not usable saved results: a sequence out of place"},
      {"bad-sequence", good[0] + "\n{\"q\":0}\n",
       u"Not usable saved results: sequence 1: sequence: no \"t0\""},
      {"long-line", good[0] + "\n" + std::string(4'194'305, 'x'),
       u"Not usable saved results: a line is too long"},
  };
  test::TempFolder folder;
  for (const auto& entry : cases) {
    folder.write(entry.name, entry.content);
    auto task = SavedResultsTask::forOpen(folder.wide(entry.name));
    runSavedTask(*task);
    const SavedResultsOutcome outcome = task->outcome();
    EXPECT_TRUE(task->done.load());
    EXPECT_FALSE(outcome.ok) << entry.name;
    EXPECT_EQ(narrowFileText(outcome.message), narrowFileText(entry.message)) << entry.name;
  }

  // A file of records whose line claims a sequence member.
  std::vector<std::string> records = good;
  records.erase(records.begin() + 1);
  records[0].replace(records[0].find(",\"grouping\":{\"steps\":3,\"sequences\":2}"),
                     std::string_view(",\"grouping\":{\"steps\":3,\"sequences\":2}").size(), "");
  folder.write("records", joinedFileLines(records));
  auto task = SavedResultsTask::forOpen(folder.wide("records"));
  runSavedTask(*task);
  EXPECT_EQ(narrowFileText(task->outcome().message),
            "Not usable saved results: a sequence member in saved results of records");

  auto missing = SavedResultsTask::forOpen(folder.wide("missing"));
  runSavedTask(*missing);
  EXPECT_TRUE(missing->outcome().message.starts_with(u"Could not open " + folder.wide("missing") + u": "));
}

TEST(SavedResultsFileTest, CancelledSaveLeavesTheTargetAsItWas) {
  SavedSessionFixture fixture;
  for (std::uint64_t i = 0; i < 2'500; ++i) {
    fixture.snapshot.hits.push_back(storedHitAt(*fixture.snapshot.storage, 0, i, u"line"));
  }
  fixture.snapshot.matches = fixture.snapshot.hits.size();
  fixture.folder.write("out.vnkresults", "old");
  // Another save's or the user's file of the obvious temporary name is neither written nor removed.
  fixture.folder.write("out.vnkresults.tmp", "theirs");
  auto task = makeSavedResultsSave(fixture.snapshot, fixture.folder.wide("out.vnkresults"), u"n", 1);
  ASSERT_TRUE(task);
  SavedResultsTask& save = **task;
  EXPECT_TRUE(save.step());
  EXPECT_EQ(save.nextRow.load(), 1'000u);
  EXPECT_EQ(filesInSavedFolder(fixture).size(), 3u);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(narrowFileText(save.temporaryPath))));
  save.cancelFlag->store(true);
  EXPECT_FALSE(save.step());
  EXPECT_TRUE(save.outcome().cancelled);
  EXPECT_EQ(save.outcome().message, u"Saving the results was cancelled - nothing was written");
  EXPECT_EQ(filesInSavedFolder(fixture), (std::vector<std::string>{"out.vnkresults", "out.vnkresults.tmp"}));
  EXPECT_EQ(fixture.folder.read("out.vnkresults"), "old");
  EXPECT_EQ(fixture.folder.read("out.vnkresults.tmp"), "theirs");
}

class SecretWordRedactor final : public ILineRedactor {
 public:
  void redactLine(std::u16string& line) override {
    for (std::size_t at = line.find(u"stop"); at != std::u16string::npos; at = line.find(u"stop")) {
      line.replace(at, 4, u"[R]");
    }
  }
  void redactCutEnd(std::u16string&) override {}
  void clearBlock() override {}
};

TEST(SavedResultsFileTest, RedactorCleansBothTextsOfEveryHit) {
  SavedSessionFixture fixture;
  auto task = makeSavedResultsSave(fixture.snapshot, fixture.folder.wide("out.vnkresults"), u"n", 1);
  ASSERT_TRUE(task);
  (*task)->redactor = std::make_shared<SecretWordRedactor>();
  runSavedTask(**task);
  ASSERT_TRUE((*task)->outcome().ok);
  const std::string bytes = fixture.folder.read("out.vnkresults");
  EXPECT_EQ(bytes.find("stop"), std::string::npos);
  EXPECT_NE(bytes.find("\"p\":\"Service [R]ped\",\"x\":\"[R]ped\""), std::string::npos) << bytes;
}

class ThrowingRedactor final : public ILineRedactor {
 public:
  void redactLine(std::u16string&) override { throw std::runtime_error("rules broke"); }
  void redactCutEnd(std::u16string&) override { throw std::runtime_error("rules broke"); }
  void clearBlock() override {}
};

TEST(SavedResultsFileTest, AnExceptionInASaveEndsItAsFailedWithItsMessage) {
  SavedSessionFixture fixture;
  auto task = makeSavedResultsSave(fixture.snapshot, fixture.folder.wide("out.vnkresults"), u"n", 1);
  ASSERT_TRUE(task);
  (*task)->redactor = std::make_shared<ThrowingRedactor>();
  runSavedTask(**task);
  EXPECT_TRUE((*task)->done.load());
  EXPECT_FALSE((*task)->outcome().ok);
  EXPECT_EQ((*task)->outcome().message,
            u"Saving the results stopped on an internal error: rules broke - nothing was written");
  EXPECT_TRUE(filesInSavedFolder(fixture).empty());
}

TEST(SavedResultsFileTest, SaveRefusalsAndCreateFailure) {
  SavedSessionFixture fixture;
  SavedSessionSnapshot tooMany = fixture.snapshot;
  tooMany.hits.resize(100'001);
  const auto refused = makeSavedResultsSave(tooMany, fixture.folder.wide("x"), u"n", 1);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.problem(), u"At most 100,000 results can be saved in one file");

  const std::u16string target = fixture.folder.wide("no-such-folder/out.vnkresults");
  auto task = makeSavedResultsSave(fixture.snapshot, target, std::u16string(300, u'n'), 1);
  ASSERT_TRUE(task);
  EXPECT_EQ((*task)->header.name.size(), 200u);
  runSavedTask(**task);
  EXPECT_FALSE((*task)->outcome().ok);
  EXPECT_TRUE((*task)->outcome().message.starts_with(u"Could not create " + target + u"."))
      << narrowFileText((*task)->outcome().message);
}

}  // namespace
}  // namespace qv
