#include "documents/session/DocumentSession.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>

#include "SessionTestSupport.h"
#include "core/system/UniqueHandle.h"
#include "core/text/Utf.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "sources/archive/ArchiveEntrySource.h"
#include "sources/archive/ArchiveFixtures.h"
#include "support/TempFolder.h"

namespace qv {
namespace {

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
  auto file = createDocumentSession(1, utf8ToUtf16(plain), {}, harness.executor(), harness.callback());
  ASSERT_TRUE(file);
  sessions.push_back(std::move(*file));
  std::uint32_t id = 2;
  for (const auto& member : {test::memberOf(gz), test::memberOf(zip, "api/app.log")}) {
    auto source = makeArchiveEntrySource(member);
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
  auto session =
      createDocumentSession(1, folder.wide("empty.log"), {}, harness.executor(), harness.callback());
  ASSERT_FALSE(session);  // not there yet
  folder.write("empty.log", "");
  session = createDocumentSession(1, folder.wide("empty.log"), {}, harness.executor(), harness.callback());
  ASSERT_TRUE(session);
  DocumentSession& doc = **session;
  ASSERT_TRUE(harness.waitForIndex(doc));
  EXPECT_EQ(doc.size(), 0u);
  EXPECT_EQ(doc.lineEndings(), u"");
  EXPECT_TRUE(doc.tailSignature().empty());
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
  auto line = doc.scanner().lineAt(6);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->contentEnd, 12u);
  EXPECT_EQ(doc.lineIndexState().tailScannedTo, 0u);
  EXPECT_FALSE(doc.lineNumberAt(7));
  EXPECT_EQ(doc.tailSignature().size(), 13u);  // shorter than 32 bytes: all of it
  EXPECT_EQ(doc.fileName(), u"app.log");
}

class NoIdentitySource final : public FileSource {
 public:
  explicit NoIdentitySource(int fd) : FileSource(UniqueHandle(fd), false) {}
  Result<FileIdentity> identity() override { return makeError(ErrorKind::AccessDenied, "identityOfHandle"); }
};

TEST(DocumentSessionTest, AFileWhoseIdentityCannotBeReadDoesNotOpen) {
  test::TempFolder folder;
  const std::string path = folder.write("app.log", "known size\n");
  DocumentSession session(1, utf8ToUtf16(path), {});
  auto opened = session.open(std::make_unique<NoIdentitySource>(::open(path.c_str(), O_RDONLY)), nullptr, {});
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().context, std::string("identityOfHandle"));
  EXPECT_FALSE(session.isOpen());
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
  EXPECT_EQ(doc.detected().source, FormatChoiceSource::Detected);
  const std::uint64_t generation = doc.generation();
  const std::uint64_t revision = doc.formatRevision();
  const TextEncoding encoding = doc.encoding();

  // View As plain text: a new format revision, same generation, encoding and line index.
  doc.setFormat(kFormatText | 0x10000);
  EXPECT_EQ(doc.formatReference().kind, kFormatText);
  EXPECT_EQ(doc.detected().source, FormatChoiceSource::ViewAs);
  EXPECT_EQ(doc.formatRevision(), revision + 1);
  EXPECT_EQ(doc.liveState()->formatRevision.load(), revision + 1);
  EXPECT_EQ(doc.generation(), generation);
  EXPECT_EQ(doc.encoding(), encoding);
  EXPECT_EQ(doc.lineNumberAt(doc.size() - 1), 50u);

  // A new encoding keeps the chosen format and raises the revision twice.
  doc.setEncoding(static_cast<std::uint8_t>(EncodingChoice::Windows1252));
  EXPECT_EQ(doc.formatReference().kind, kFormatText);
  EXPECT_EQ(doc.formatRevision(), revision + 3);
  EXPECT_EQ(doc.encoding().kind, EncodingKind::CodePage);
  EXPECT_EQ(doc.generation(), generation + 1);
  EXPECT_EQ(doc.liveState()->generation.load(), generation + 1);
  EXPECT_EQ(doc.lastEvent(), SourceStatus::FormatChanged);
  ASSERT_TRUE(harness.waitForIndex(doc));
  EXPECT_EQ(doc.lineNumberAt(doc.size() - 1), 50u);

  // Back to automatic choice: detection decides again.
  doc.setFormat(0);
  EXPECT_EQ(doc.formatReference().kind, kFormatJsonl);
  EXPECT_FALSE(doc.viewAsOverridesConfiguration());
}

TEST(DocumentSessionTest, TeardownStopsTheJobAndReleasesTheSession) {
  test::TempFolder folder;
  test::SessionHarness harness;
  const std::string path = folder.write("app.log", jsonLines(20000));
  auto session = createDocumentSession(1, utf8ToUtf16(path), {}, harness.executor(), harness.callback());
  ASSERT_TRUE(session);
  std::shared_ptr<DocumentSession::Job> job = (*session)->job();
  const SharedDocumentLiveState live = (*session)->liveState();
  (*session)->teardown();
  EXPECT_TRUE(job->stop->load());
  EXPECT_TRUE(live->isClosed());
  EXPECT_FALSE((*session)->isOpen());
  session->reset();
  // A step that runs now finds the stop flag and touches nothing.
  EXPECT_FALSE(job->step());
}

}  // namespace
}  // namespace qv
