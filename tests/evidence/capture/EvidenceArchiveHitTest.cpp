// A folder search whose hits lie in a ZIP entry and in a gzip log: the capture reads the records around
// each hit from the archive where it lies, names the entry in the manifest, and points the scope
// inventory's lines at the package sources that hold them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "evidence/capture/EvidenceCaptureJob.h"
#include "evidence/request/CaptureRequestBuilder.h"
#include "evidence/store/EvidenceStore.h"
#include "search/definition/SearchDefinition.h"
#include "search/service/SearchService.h"
#include "sources/archive/ArchiveFixtures.h"
#include "support/files/CommandOutput.h"
#include "support/files/TempFolder.h"
#include "support/search/FinishedSearch.h"
#include "workspace/model/Workspace.h"

namespace qv {
namespace {

// Nine lines, one second apart. Staying below ten keeps each timestamp valid, since only one digit
// is added after the 0. Only hitLine carries the word searched for, so each log has a single hit;
// a hitLine outside 1 to 9 would give none.
std::string timedLines(const std::string& name, int hitLine) {
  std::string text;
  for (int i = 1; i <= 9; ++i)
    text += "2026-03-01T08:00:0" + std::to_string(i) + "Z INFO " + name + " line " + std::to_string(i) +
            (i == hitLine ? " timeout" : "") + "\n";
  return text;
}

// Holds a real workspace to search with and a real store to save packages in, both working on
// files under one temporary folder.
class EvidenceArchiveHitTest : public ::testing::Test {
 protected:
  EvidenceArchiveHitTest() : first_(2, false), second_(1, false) {
    workspace = std::make_unique<Workspace>(Settings(), first_, second_, Workspace::Callbacks{});
    EvidenceStoreConfig config;
    config.root = folder.wide("Evidence");
    store = std::make_shared<EvidenceStore>(config, [] {});
    // A fatal assertion cannot be used in a constructor, so a store that fails to open is recorded
    // here and the test body still runs.
    EXPECT_TRUE(store->open());
  }
  ~EvidenceArchiveHitTest() override {
    // The workspace was built on references to both executors, so it is destroyed before second_
    // is shut down and before either executor is destroyed as a member.
    workspace.reset();
    second_.shutdown(60'000);
  }

  // Runs a search over the folder, looking inside archives and compressed files, and returns its
  // session id once finishedSearch has returned. Callers put that id in the package request as
  // searchId, which is how buildCaptureRequest gets to the hits. A session of 0 means the search
  // did not start.
  std::uint64_t searchFolder(const std::string& path, std::u16string text) {
    SearchSource source;
    source.kind = SourceKind::folder;
    source.path = utf8ToUtf16(path) + u"/";
    source.archives = true;
    source.compressed = true;
    SearchDefinition definition;
    definition.sources.push_back(std::move(source));
    definition.predicate = PredicateNode::group({PredicateNode::textNode(std::move(text), false)});
    SearchRequest request;
    request.definition = std::move(definition);
    const SearchService::Started started = workspace->searchService().startRequest(request);
    EXPECT_NE(started.session, 0u) << toUtf8(started.message);
    test::finishedSearch(workspace->searchService(), started.session);
    return started.session;
  }

  // With -p, unzip writes only the member's contents to its output, so the result can be compared
  // with the expected text byte for byte.
  std::string member(const std::u16string& id, const std::string& path) {
    return test::commandOutput("unzip -p '" + toUtf8(store->packagePath(id)) + "' '" + path + "'");
  }

  // Declared first, so it is destroyed last, after the store, the workspace and the executors that
  // may use files in it.
  test::TempFolder folder;
  TaskExecutor first_;
  TaskExecutor second_;
  std::unique_ptr<Workspace> workspace;
  std::shared_ptr<EvidenceStore> store;
};

TEST_F(EvidenceArchiveHitTest, TheRecordsAroundAHitAreReadFromTheEntryAndTheCompressedLog) {
  std::filesystem::create_directories(folder.path("logs"));
  // notes.txt has no hit, so it must not become a source: the request below holds two, the ZIP
  // entry and the gzip log.
  test::writeArchive(folder.path("logs/logs.zip"), test::Format::Zip, test::Filter::None,
                     {{"api/api.log", timedLines("api", 5)}, {"notes.txt", "nothing\n"}});
  test::writeCompressed(folder.path("logs/app.log.2.gz"), test::Filter::Gzip, timedLines("app", 8));
  EvidencePackageRequest asked;
  asked.searchId = searchFolder(folder.path("logs"), u"timeout");
  asked.recordsBefore = 1;
  asked.recordsAfter = 1;
  EvidenceRequestContext context;
  Checked<EvidenceCaptureRequest> request = buildCaptureRequest(context, std::move(asked), *workspace);
  ASSERT_TRUE(request) << toUtf8(request.problem());
  ASSERT_EQ(request->sources.size(), 2u);
  for (const EvidenceCaptureSource& source : request->sources) {
    ASSERT_TRUE(source.member) << toUtf8(source.name);
    EXPECT_EQ(source.member->archivePath, source.path);
  }
  // Copied now because the request is moved into the job below, and the id is needed afterwards to
  // find the package.
  const std::u16string id = request->manifest.packageId;

  EvidenceCaptureEnvironment environment;
  environment.store = store;
  EvidenceCaptureJob job(1, std::move(*request), environment);
  // runSlice returns true while work is left. The limit of 1000 slices turns a job that never ends
  // into a failed state check instead of a test that hangs.
  for (int slices = 0; slices < 1000 && job.runSlice();) ++slices;
  ASSERT_EQ(job.status().state, EvidenceJobState::saved) << toUtf8(job.status().message);
  EXPECT_TRUE(job.status().complete);
  EXPECT_EQ(store->verify(id)->verdict, EvidenceVerdict::valid);

  const std::string manifest = member(id, "manifest.json");
  const std::size_t zip = manifest.find("\"entry\": \"api/api.log\"");
  ASSERT_NE(zip, std::string::npos) << manifest;
  // The test does not rely on the order in which the search found the two files. Whichever the
  // manifest lists first is source-001, and the folder names below follow from that.
  const bool zipFirst = zip < manifest.find("\"archiveFormat\": \"gzip\"");
  const std::string zipSource = zipFirst ? "source-001" : "source-002";
  const std::string gzipSource = zipFirst ? "source-002" : "source-001";
  EXPECT_EQ(member(id, "sources/" + zipSource + "/original.txt"),
            "2026-03-01T08:00:04Z INFO api line 4\n2026-03-01T08:00:05Z INFO api line 5 timeout\n"
            "2026-03-01T08:00:06Z INFO api line 6\n");
  EXPECT_EQ(member(id, "sources/" + gzipSource + "/original.txt"),
            "2026-03-01T08:00:07Z INFO app line 7\n2026-03-01T08:00:08Z INFO app line 8 timeout\n"
            "2026-03-01T08:00:09Z INFO app line 9\n");
  for (const char* expected :
       {"\"storage\": \"zipEntry\"", "\"archiveFormat\": \"zip\"", "\"storage\": \"gzipStream\"",
        "compressed (ZIP): the ranges' offsets are offsets of the decompressed entry, not of the archive "
        "file",
        "compressed (GZIP): the ranges' offsets are offsets of the decompressed stream, not of the archive "
        "file"})
    EXPECT_NE(manifest.find(expected), std::string::npos) << expected;
  // The inventory's lines of the entry and of the log name the package sources that hold them.
  const std::string scope = member(id, "scope/sources.jsonl");
  std::size_t pointed = 0;
  for (std::size_t at = scope.find("\"evidenceSource\":"); at != std::string::npos;
       at = scope.find("\"evidenceSource\":", at + 1))
    pointed += scope.compare(at + 17, 1, "0") != 0 ? 1 : 0;
  EXPECT_EQ(pointed, 2u) << scope;
}

// The new archive has an entry of the same name with the same text, so matching contents are not
// enough: the capture has to notice that the file itself is a different one.
TEST_F(EvidenceArchiveHitTest, AnotherArchiveAtThePathMakesTheEntryUnavailable) {
  std::filesystem::create_directories(folder.path("logs"));
  test::writeArchive(folder.path("logs/logs.zip"), test::Format::Zip, test::Filter::None,
                     {{"api.log", timedLines("api", 5)}});
  EvidencePackageRequest asked;
  asked.searchId = searchFolder(folder.path("logs"), u"timeout");
  Checked<EvidenceCaptureRequest> request = buildCaptureRequest({}, std::move(asked), *workspace);
  ASSERT_TRUE(request) << toUtf8(request.problem());
  // Replaced by a new file between the search and the capture.
  test::writeArchive(folder.path("new.zip"), test::Format::Zip, test::Filter::None,
                     {{"api.log", timedLines("api", 5)}});
  // Written under another name and then renamed over the old archive, so the path leads to a
  // different file and not to the searched one with new contents.
  std::filesystem::rename(folder.path("new.zip"), folder.path("logs/logs.zip"));
  EvidenceCaptureEnvironment environment;
  environment.store = store;
  EvidenceCaptureJob job(1, std::move(*request), environment);
  for (int slices = 0; slices < 1000 && job.runSlice();) ++slices;
  // The search found hits and none of them can be kept: nothing is saved, and the failure says why.
  EXPECT_EQ(job.status().state, EvidenceJobState::failed);
  // The kind is checked as well as the state, so a job that failed for some other reason does not
  // pass. The message is compared by its end only, which leaves its opening words free to change.
  EXPECT_EQ(job.status().failureKind, EvidenceFailureKind::sourceUnavailable);
  EXPECT_TRUE(job.status().message.ends_with(
      u": logs.zip :: api.log: another archive is at that path now - the one searched is gone"))
      << toUtf8(job.status().message);
}

}  // namespace
}  // namespace qv
