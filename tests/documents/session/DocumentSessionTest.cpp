/*
 * Opens real files in temporary folders as document sessions and checks what a session reports
 * from opening to teardown. Data reaches a session as a plain file, a compressed log or an archive
 * member; its format comes from content detection, a folder rule, a custom profile or an explicit
 * choice, and the tests change these in turn to see which one wins. Where the harness supplies an
 * executor, indexing runs in the background and is waited for; without one, the reading calls
 * still work on demand. Revision and generation counters show which changes touch the format alone
 * and which the decoding as well.
 */
#include "documents/session/DocumentSession.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "SessionTestSupport.h"
#include "core/system/UniqueHandle.h"
#include "core/text/utf/Utf.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/custom/CustomFormatStore.h"
#include "formats/folderconfig/LocalConfigStore.h"
#include "sources/archive/ArchiveEntrySource.h"
#include "sources/archive/ArchiveFixtures.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// Each line ends with "\r\n", so the last byte of the text belongs to line number count and no
// empty line follows it.
std::string jsonLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += R"({"ts":"2026-12-14T10:00:00Z","level":"info","msg":"request )" + std::to_string(i) + "\"}\r\n";
  }
  return text;
}

DocumentOptions memberOptions(const CompressedMemberRef& member) {
  DocumentOptions options;
  options.archiveMember = member;
  return options;
}

// A plain file, a compressed log and an archive member open alike: same size, format, line endings
// and line numbers once the entry has been extracted in the background.
TEST(DocumentSessionTest, PlainCompressedAndArchiveMemberOpenAlike) {
  test::TempFolder folder;
  test::SessionHarness harness;
  const std::string content = jsonLines(3000);
  const std::string plain = folder.write("app.log", content);
  const std::string gz = folder.path("app.log.gz");
  test::writeCompressed(gz, test::Filter::Gzip, content);
  const std::string zip = folder.path("logs.zip");
  test::writeArchive(zip, test::Format::Zip, test::Filter::None, {{"api/app.log", content}});

  std::vector<std::unique_ptr<DocumentSession>> sessions;
  // The plain file is the measure here: the two sessions added below must pass the same checks as
  // this one.
  auto file = createDocumentSession(1, utf8ToUtf16(plain), {}, harness.executor(), harness.callback());
  ASSERT_TRUE(file);
  sessions.push_back(std::move(*file));
  std::uint32_t id = 2;
  // The compressed log is named by its path alone, the zip member by the archive's path and its
  // name inside.
  for (const auto& member : {test::memberOf(gz), test::memberOf(zip, "api/app.log")}) {
    auto source = makeArchiveEntrySource(member);
    // The source must be prepared successfully before it is moved into the session, which owns it
    // from then on.
    ASSERT_TRUE(source->prepare());
    auto opened = DocumentSession::openVirtual(id++, std::move(source), memberOptions(member),
                                               harness.executor(), harness.callback());
    ASSERT_TRUE(opened);
    EXPECT_TRUE((*opened)->sequential());
    EXPECT_EQ((*opened)->path(), member.displayPath());
    sessions.push_back(std::move(*opened));
  }
  for (auto& session : sessions) {
    SCOPED_TRACE(toUtf8(session->path()));
    // The size grows while the entry is extracted, so every try refreshes first. The size is
    // compared before the line number, so the last byte is asked about only once it is there.
    ASSERT_TRUE(harness.waitFor(*session, [&] {
      session->refresh(std::nullopt);
      return session->size() == content.size() && session->lineNumberAt(content.size() - 1) == 3000u;
    }));
    EXPECT_EQ(session->lineEndings(), u"CRLF");
    EXPECT_EQ(session->formatReference().kind, kFormatJsonl);
    EXPECT_EQ(session->lineNumberAt(0), 1u);
  }
}

TEST(DocumentSessionTest, OpenVirtualRefusesAPlainFileOrOptionsWithoutAMember) {
  test::TempFolder folder;
  const std::string plain = folder.write("app.log", "one\n");
  auto source = FileSource::open(utf8ToUtf16(plain));
  ASSERT_TRUE(source);
  auto refused =
      DocumentSession::openVirtual(1, std::move(*source), memberOptions(test::memberOf(plain)), nullptr, {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), makeError(ErrorKind::InvalidArgument, "DocumentSession::openVirtual"));

  const std::string gz = folder.path("app.log.gz");
  test::writeCompressed(gz, test::Filter::Gzip, "one\n");
  auto withoutMember =
      DocumentSession::openVirtual(1, makeArchiveEntrySource(test::memberOf(gz)), {}, nullptr, {});
  ASSERT_FALSE(withoutMember);
  EXPECT_EQ(withoutMember.error().kind, ErrorKind::InvalidArgument);
}

TEST(DocumentSessionTest, AnEmptyFileOpensWithNothingIndexed) {
  test::TempFolder folder;
  test::SessionHarness harness;
  // The result is assigned again after the file is written, so the failed first attempt also shows
  // that opening does not create the file.
  auto session =
      createDocumentSession(1, folder.wide("empty.log"), {}, harness.executor(), harness.callback());
  ASSERT_FALSE(session);  // not there yet
  folder.write("empty.log", "");
  session = createDocumentSession(1, folder.wide("empty.log"), {}, harness.executor(), harness.callback());
  ASSERT_TRUE(session);
  DocumentSession& doc = **session;
  // The wait must also end when there is nothing to scan; an index of zero bytes counts as
  // complete.
  ASSERT_TRUE(harness.waitForIndex(doc));
  EXPECT_EQ(doc.size(), 0u);
  EXPECT_EQ(doc.lineEndings(), u"");
  EXPECT_TRUE(doc.follow().tailSignature().empty());
  const LineIndexState state = doc.lineIndexState();
  EXPECT_EQ(state.tailScannedTo, 0u);
  EXPECT_EQ(state.dataEnd, 0u);
  EXPECT_EQ(doc.liveAlertStart(), 0u);
}

TEST(DocumentSessionTest, WithoutAnExecutorTheDataIsReadOnDemandButNoJobRuns) {
  test::TempFolder folder;
  const std::string path = folder.write("app.log", "first\nsecond\n");
  auto session = createDocumentSession(1, utf8ToUtf16(path), {}, nullptr, {});
  ASSERT_TRUE(session);
  DocumentSession& doc = **session;
  // Byte 6 is the "s" of "second", so the content ends at 12, before the "\n".
  auto line = doc.scanner().lineAt(6);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->contentEnd, 12u);
  EXPECT_EQ(doc.lineIndexState().tailScannedTo, 0u);
  // Reading a line needs only the bytes around it, but its number needs the index, and without a
  // job nothing has been scanned.
  EXPECT_FALSE(doc.lineNumberAt(7));
  // "first\n" has 6 bytes and "second\n" 7, which makes the 13.
  EXPECT_EQ(doc.follow().tailSignature().size(), 13u);  // shorter than 32 bytes: all of it
  EXPECT_EQ(doc.fileName(), u"app.log");
}

// A source with a working descriptor whose identity call fails, so that this one step of opening
// can be tested alone.
class NoIdentitySource final : public FileSource {
 public:
  explicit NoIdentitySource(int fd) : FileSource(UniqueHandle(fd), false) {}
  Result<FileIdentity> identity() override { return makeError(ErrorKind::AccessDenied, "identityOfHandle"); }
};

TEST(DocumentSessionTest, AFileWhoseIdentityCannotBeReadDoesNotOpen) {
  test::TempFolder folder;
  const std::string path = folder.write("app.log", "known size\n");
  // The session is built by hand because createDocumentSession takes a path and would leave no way
  // to pass in this source.
  DocumentSession session(1, utf8ToUtf16(path), {});
  auto opened = session.open(std::make_unique<NoIdentitySource>(::open(path.c_str(), O_RDONLY)), nullptr, {});
  ASSERT_FALSE(opened);
  // The context of the source's own error comes through unchanged, so the caller can tell which
  // step failed.
  EXPECT_EQ(opened.error().context, std::string("identityOfHandle"));
  EXPECT_FALSE(session.isOpen());
  // Teardown must also be allowed on a session that never opened.
  session.teardown();
}

TEST(DocumentSessionTest, FormatAndEncodingChangesKeepWhatTheyShould) {
  test::TempFolder folder;
  test::SessionHarness harness;
  const std::string path = folder.write("app.log", jsonLines(50));
  auto session = createDocumentSession(1, utf8ToUtf16(path), {}, harness.executor(), harness.callback());
  ASSERT_TRUE(session);
  DocumentSession& doc = **session;
  ASSERT_TRUE(harness.waitForIndex(doc));
  EXPECT_EQ(doc.formatReference().kind, kFormatJsonl);
  EXPECT_EQ(doc.detected().source, FormatSource::Detected);
  // These three values are the baseline; the checks below count from them and not from fixed
  // numbers.
  const std::uint64_t generation = doc.generation();
  const std::uint64_t revision = doc.formatRevision();
  const TextEncoding encoding = doc.encoding();

  // View As plain text: a new format revision, same generation, encoding and line index.
  doc.setFormat(kFormatText | 0x10000);
  // The kind read back is plain kFormatText, without the added 0x10000.
  EXPECT_EQ(doc.formatReference().kind, kFormatText);
  EXPECT_EQ(doc.detected().source, FormatSource::Session);
  EXPECT_EQ(doc.formatRevision(), revision + 1);
  // The live state holds its own atomic copies of the counters, which must move together with the
  // session's.
  EXPECT_EQ(doc.liveState()->formatRevision.load(), revision + 1);
  EXPECT_EQ(doc.generation(), generation);
  EXPECT_EQ(doc.encoding(), encoding);
  // Asked without another wait: a change of format leaves the finished index in place.
  EXPECT_EQ(doc.lineNumberAt(doc.size() - 1), 50u);

  // A new encoding keeps the chosen format and raises the revision twice.
  doc.setEncoding(static_cast<std::uint8_t>(EncodingChoice::Windows1252));
  EXPECT_EQ(doc.formatReference().kind, kFormatText);
  // One step from the change to plain text and two from the encoding make revision + 3, while the
  // generation rises only once.
  EXPECT_EQ(doc.formatRevision(), revision + 3);
  EXPECT_EQ(doc.encoding().kind, EncodingKind::CodePage);
  EXPECT_EQ(doc.generation(), generation + 1);
  EXPECT_EQ(doc.liveState()->generation.load(), generation + 1);
  EXPECT_EQ(doc.lastEvent(), LiveEvent::FormatChanged);
  // A new generation needs its index built again, so the line number is asked for only after a
  // second wait.
  ASSERT_TRUE(harness.waitForIndex(doc));
  // The text is pure ASCII, so reading it as Windows-1252 finds the same 50 lines.
  EXPECT_EQ(doc.lineNumberAt(doc.size() - 1), 50u);

  // Back to automatic choice: detection decides again.
  doc.setFormat(0);
  EXPECT_EQ(doc.formatReference().kind, kFormatJsonl);
  EXPECT_FALSE(doc.viewAsOverridesConfiguration());
}

TEST(DocumentSessionTest, TeardownStopsTheJobAndReleasesTheSession) {
  test::TempFolder folder;
  test::SessionHarness harness;
  // Many lines, so that the job has more to do than in the other tests when teardown comes.
  const std::string path = folder.write("app.log", jsonLines(20000));
  auto session = createDocumentSession(1, utf8ToUtf16(path), {}, harness.executor(), harness.callback());
  ASSERT_TRUE(session);
  // Job and live state are held through shared ownership, taken before the teardown, so both can
  // still be examined after the session is gone.
  std::shared_ptr<DocumentSession::Job> job = (*session)->job();
  const SharedDocumentLiveState live = (*session)->liveState();
  (*session)->teardown();
  EXPECT_TRUE(job->stop->load());
  EXPECT_TRUE(live->isClosed());
  EXPECT_FALSE((*session)->isOpen());
  // This resets the pointer inside the result and so destroys the session itself; the job must not
  // depend on it any more.
  session->reset();
  // A step that runs now finds the stop flag and touches nothing.
  EXPECT_FALSE(job->step());
}

// "<date> <time> <LEVEL> <message>" lines, as a custom profile.
FormatDefinition billingProfile() {
  FormatDefinition d;
  d.id = u"billing";
  d.name = u"Billing";
  // For "2026-12-14 10:00:00 INFO started" the groups are time "2026-12-14 10:00:00", level "INFO"
  // and msg "started".
  d.envelope = u"^(?<time>\\d{4}-\\d\\d-\\d\\d \\S+) (?<level>[A-Z]+) (?<msg>.*)$";
  FieldDefinition message;
  message.id = u"msg";
  message.groupName = u"msg";
  message.role = SemanticRole::Message;
  d.fields = {message};
  d.renumberPaths();
  return d;
}

// The folder configuration decides before content detection, and may name a custom profile of the
// store; View As decides before both.
TEST(DocumentSessionTest, TheFolderConfigurationAndCustomProfilesChooseTheFormat) {
  test::TempFolder folder;
  test::SessionHarness harness;
  std::filesystem::create_directories(folder.path("logs"));
  const std::string path = folder.write("logs/app.log", "2026-12-14 10:00:00 INFO started\n");
  // The rule refers to the profile as "custom:" followed by its id, so the id in billingProfile
  // and this text must stay the same.
  folder.write("logs/.varnek",
               R"({"rules": [{"match": "app.log", "format": "custom:billing"}], "root": true})");
  auto customFormats = std::make_shared<CustomFormatStore>(folder.wide("formats"));
  // The profile has to be in the store before the session opens, because the format is chosen
  // while opening.
  ASSERT_TRUE(customFormats->save(billingProfile()));
  DocumentOptions options;
  options.customFormats = customFormats;
  options.folderConfiguration = makeLocalConfigStore();

  auto session = createDocumentSession(1, utf8ToUtf16(path), options, harness.executor(), harness.callback());
  ASSERT_TRUE(session);
  DocumentSession& doc = **session;
  EXPECT_EQ(doc.formatIdText(), u"custom:billing");
  // The source tells a rule from detection, and configPath names the file that held it.
  EXPECT_EQ(doc.detected().source, FormatSource::FileRule);
  EXPECT_EQ(doc.detected().configPath, folder.wide("logs/.varnek"));
  ASSERT_TRUE(doc.format());
  EXPECT_EQ(doc.format()->kind, kFormatCustom);
  ASSERT_TRUE(doc.format()->customFormat);
  EXPECT_EQ(doc.format()->customFormat->definition.id, u"billing");

  // View As wins over the configuration; back to automatic, the configuration decides again.
  doc.setFormat(kFormatText | 0x10000);
  EXPECT_EQ(doc.detected().source, FormatSource::Session);
  EXPECT_EQ(doc.format()->kind, kFormatText);
  doc.setFormat(0);
  EXPECT_EQ(doc.formatIdText(), u"custom:billing");

  // Without the profile the rule cannot be followed: it says so, and detection decides.
  doc.onCustomFormatsChanged(nullptr);
  EXPECT_NE(doc.formatReference().kind, kFormatCustom);
  // Asserted, not just expected, because front() on an empty list would be undefined.
  ASSERT_FALSE(doc.detected().problems.empty());
  EXPECT_NE(doc.detected().problems.front().message.find(u"custom:billing"), std::u16string::npos);
}

// Choosing the format again after a configuration file changed: the new rule decides and its stamp is
// kept; a View As choice stays in force and says the configuration is overridden; a session that reads
// no configuration files has nothing to do.
TEST(DocumentSessionTest, ReapplyingTheFolderConfigFollowsTheChangedRule) {
  test::TempFolder folder;
  test::SessionHarness harness;
  const std::string path = folder.write("app.log", jsonLines(3));
  // This configuration has no rules, so content detection still decides and finds JSON lines.
  folder.write(".varnek", R"({"root": true})");
  DocumentOptions options;
  options.folderConfiguration = makeLocalConfigStore();
  auto session = createDocumentSession(1, utf8ToUtf16(path), options, harness.executor(), harness.callback());
  ASSERT_TRUE(session);
  DocumentSession& doc = **session;
  EXPECT_EQ(doc.formatReference().kind, kFormatJsonl);
  EXPECT_FALSE(doc.reapplyFolderConfig()) << "the same rules give the same format";

  folder.write(".varnek", R"({"root": true, "rules": [{"match": "app.log", "format": "builtin:logfmt"}]})");
  // The return value tells whether the format changed: true here, false above where the rules were
  // the same.
  EXPECT_TRUE(doc.reapplyFolderConfig());
  EXPECT_EQ(doc.formatIdText(), u"builtin:logfmt");
  ASSERT_EQ(doc.detected().configStamps.size(), 1u);
  // The stamp is compared with a fresh probe of the rewritten file, so one kept from the time of
  // opening would not match.
  EXPECT_EQ(doc.detected().configStamps.front(), probeConfigFile(folder.wide(".varnek")));

  doc.setFormat(kFormatText | 0x10000);
  folder.write(".varnek", R"({"root": true, "rules": [{"match": "app.log", "format": "builtin:jsonl"}]})");
  // The file on disk has a new rule again, but the explicit choice of plain text holds, so nothing
  // changes and the result is false.
  EXPECT_FALSE(doc.reapplyFolderConfig());
  EXPECT_EQ(doc.formatReference().kind, kFormatText);
  EXPECT_TRUE(doc.viewAsOverridesConfiguration());

  // The .varnek file still lies beside the log; only the missing folderConfiguration option keeps
  // this session from reading it.
  auto unconfigured = createDocumentSession(2, utf8ToUtf16(path), {}, harness.executor(), harness.callback());
  ASSERT_TRUE(unconfigured);
  const std::uint64_t revision = (*unconfigured)->formatRevision();
  EXPECT_FALSE((*unconfigured)->reapplyFolderConfig());
  EXPECT_EQ((*unconfigured)->formatRevision(), revision);
}

// The readers the views use go through the session's own scanner and format.
TEST(DocumentSessionTest, RecordsLinesAndWordsAreReadThroughTheSession) {
  test::TempFolder folder;
  const std::string first = R"({"level":"info","msg":"one"})";
  const std::string second = R"({"level":"warn","msg":"two words_x.y"})";
  const std::string path = folder.write("app.log", first + "\n" + second + "\n");
  auto session = createDocumentSession(1, utf8ToUtf16(path), {}, nullptr, {});
  ASSERT_TRUE(session);
  DocumentSession& doc = **session;
  // The 1 is the "\n" after the first record.
  const std::uint64_t secondStart = first.size() + 1;

  // The position lies 5 bytes inside the second record, and the record must still come back from
  // its start.
  auto record = doc.recordAt(secondStart + 5, 1000);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->start, secondStart);
  EXPECT_EQ(record->text, utf8ToUtf16(second));
  // Going forward from inside the first record finds the second; going back from the exact start
  // of the second finds the first, not the second itself.
  auto next = doc.adjacentRecordStart(3, true);
  ASSERT_TRUE(next);
  EXPECT_TRUE(next->found);
  EXPECT_EQ(next->offset, secondStart);
  auto previous = doc.adjacentRecordStart(secondStart, false);
  ASSERT_TRUE(previous);
  EXPECT_EQ(previous->offset, 0u);

  WholeLine line;
  ASSERT_TRUE(doc.readWholeLine(secondStart + 7, {}, line, nullptr));
  EXPECT_EQ(line.start, secondStart);
  EXPECT_TRUE(line.terminated);
  EXPECT_EQ(line.text, utf8ToUtf16(second));

  // The underscore and the dot belong to the word, so from its "d" at + 3 the range covers all 9
  // bytes of "words_x.y".
  const std::uint64_t word = secondStart + second.find("words_x.y");
  auto range = doc.wordAt(word + 3);
  ASSERT_TRUE(range);
  EXPECT_EQ(*range, (ByteRange{word, word + 9}));
  // Column and byte offset agree here because the line is pure ASCII.
  EXPECT_EQ(doc.positionAtColumn(secondStart, 3).value(), secondStart + 3);
}

// Where a line starts inside a comment, the colouring carries the comment's state to it.
TEST(DocumentSessionTest, TheMarkupStateOfALineCarriesOverFromTheLinesBefore) {
  test::TempFolder folder;
  const std::string path = folder.write("page.xml", "<a>\n<!-- start\nstill comment\n-->\n<b/>\n");
  DocumentOptions options;
  options.formatKind = kFormatXml;
  options.formatExplicit = true;
  auto session = createDocumentSession(1, utf8ToUtf16(path), options, nullptr, {});
  ASSERT_TRUE(session);
  DocumentSession& doc = **session;
  struct Case {
    std::uint64_t lineStart;
    MarkupContext context;
  };
  // The lines start at bytes 0, 4, 15, 29 and 33. The one at 29 holds the closing "-->" but still
  // begins inside the comment, so only 33 is text again. Asking for 15 once more at the end checks
  // that going backwards gives the same answer.
  const Case cases[] = {{0, MarkupContext::Text},
                        {15, MarkupContext::Comment},
                        {29, MarkupContext::Comment},
                        {33, MarkupContext::Text},
                        {15, MarkupContext::Comment}};
  for (const Case& c : cases) {
    auto state = doc.markupStateAt(c.lineStart);
    ASSERT_TRUE(state) << c.lineStart;
    EXPECT_EQ(state->context, c.context) << c.lineStart;
  }
}

// The rotation record is replaced whole: a record without a pattern or history depth clears them.
TEST(DocumentSessionTest, TheRotationRecordIsReplacedWhole) {
  // The session is never opened, so no such file has to exist: the rotation record is independent
  // of the data.
  DocumentSession session(4, u"/var/log/app.log", {});
  EXPECT_EQ(session.rotationInfo(), SeriesChoice{});
  const SeriesChoice dated{SeriesMode::On, u"app-{yyyy}-{MM}-{dd}.log", 7u};
  session.setRotationInfo(dated);
  EXPECT_EQ(session.rotationInfo(), dated);
  // Merging this into the old record would keep the pattern and the depth of 7; both must be empty
  // afterwards.
  session.setRotationInfo({SeriesMode::Off, std::nullopt, std::nullopt});
  EXPECT_EQ(session.rotationInfo().mode, SeriesMode::Off);
  EXPECT_FALSE(session.rotationInfo().chosenPattern);
  EXPECT_FALSE(session.rotationInfo().historyDepth);
  EXPECT_NE(session.rotationInfo(), dated);
}

}  // namespace
}  // namespace qv
