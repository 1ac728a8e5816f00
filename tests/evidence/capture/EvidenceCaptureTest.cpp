#include "evidence/capture/EvidenceCaptureJob.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "core/files/FileHelpers.h"
#include "core/system/UsableCores.h"
#include "core/tasks/TaskExecutor.h"
#include "core/time/TimeValue.h"
#include "evidence/capture/EvidenceService.h"
#include "evidence/capture/MemberPipe.h"
#include "evidence/package/EvidenceManifestText.h"
#include "evidence/package/EvidencePackageId.h"
#include "evidence/store/EvidencePackageFile.h"
#include "evidence/store/EvidenceStore.h"
#include "evidence/zip/PackageFileSink.h"
#include "evidence/zip/ZipWriter.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "support/base/StartedNumber.h"
#include "support/files/CommandOutput.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

EvidenceCaptureEnvironment environmentOf(std::shared_ptr<EvidenceStore> store, std::uint64_t readRate) {
  EvidenceCaptureEnvironment environment;
  environment.store = std::move(store);
  environment.fullFileReadRate = readRate;
  return environment;
}

// Twenty lines; line 10 holds the hit, its neighbours the planted secrets.
std::string plantedLog() {
  std::string text;
  for (int line = 1; line <= 20; ++line) {
    if (line == 8)
      text +=
          "-----BEGIN RSA PRIVATE KEY-----\nMIIEpAIBAAKCAQEA7secretkeybody\n-----END RSA PRIVATE KEY-----\n";
    if (line == 9) text += "login password=Hunter2Secret user=alice\n";
    if (line == 11) text += "auth eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.c2lnbmF0dXJlc2VjcmV0\n";
    text += "line " + std::to_string(line) + (line == 10 ? " ERROR the failure\n" : " ok\n");
  }
  return text;
}

class EvidenceCaptureTest : public ::testing::Test {
 protected:
  EvidenceCaptureTest() {
    log = folder.write("app.log", plantedLog());
    EvidenceStoreConfig config;
    config.root = folder.wide("Evidence");
    store = std::make_shared<EvidenceStore>(config, [] {});
    EXPECT_TRUE(store->open());
  }

  EvidenceCaptureRequest hitRequest() {
    EvidenceCaptureRequest request;
    const std::int64_t now = preciseNow();
    request.manifest.packageId = newEvidencePackageId(now);
    request.manifest.created = now;
    request.manifest.createdBy = {u"user", u"Save as Evidence", u""};
    request.manifest.context.recordsBefore = 6;
    request.manifest.context.recordsAfter = 2;
    EvidenceCaptureSource source;
    source.name = u"app.log";
    source.path = utf8ToUtf16(log);
    source.lengthAtCapture = std::filesystem::file_size(log);
    source.format = makeSharedFormatContext(makeFormatContext(kFormatText, {}, {}));
    const std::string text = plantedLog();
    EvidenceCaptureHit hit;
    hit.recordStart = text.find("line 10 ERROR");
    hit.matchBegin = hit.recordStart + 8;
    hit.matchEnd = hit.matchBegin + 5;
    source.hits.push_back(hit);
    request.sources.push_back(std::move(source));
    return request;
  }

  EvidenceCaptureRequest wholeFileRequest() {
    EvidenceCaptureRequest request = hitRequest();
    request.wholeFile = true;
    request.sources.front().role = u"file";
    request.sources.front().hits.clear();
    return request;
  }

  static void runToEnd(EvidenceCaptureJob& job) {
    for (int slices = 0; slices < 1000 && job.runSlice();) ++slices;
  }

  std::string packageText(const std::u16string& id) {
    const std::u16string folderPath = folder.wide("extracted");
    auto files = extractEvidenceForTabs(store->packagePath(id), folderPath);
    EXPECT_TRUE(files);
    std::string all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path("extracted")))
      if (entry.is_regular_file())
        all += folder.read(std::filesystem::relative(entry.path(), folder.path()).string());
    return all;
  }

  std::string manifestOf(const std::u16string& id) const {
    return test::commandOutput("unzip -p '" + toUtf8(store->packagePath(id)) + "' manifest.json");
  }

  bool workFolderEmpty() const { return std::filesystem::is_empty(folder.path("Evidence/.work")); }

  test::TempFolder folder;
  std::string log;
  std::shared_ptr<EvidenceStore> store;
};

TEST_F(EvidenceCaptureTest, HitsWithContextBecomeAVerifiedRedactedPackage) {
  EvidenceCaptureRequest request = hitRequest();
  const std::u16string id = request.manifest.packageId;
  EvidenceCaptureJob job(1, std::move(request), environmentOf(store, kDefaultWholeFileReadRate));
  runToEnd(job);
  const EvidenceJobStatus status = job.status();
  ASSERT_EQ(status.state, EvidenceJobState::saved) << toUtf8(status.message);
  EXPECT_TRUE(status.complete);
  EXPECT_GE(status.replacements, 3u);
  EXPECT_NE(status.summary.find(u"saved, verified VALID"), std::u16string::npos);
  EXPECT_NE(status.summary.find(u" - 1 hit, 1 source, scope 0 entries, context 6 / 2 records, 0 / 0 ms, "),
            std::u16string::npos)
      << toUtf8(status.summary);
  EXPECT_NE(status.summary.find(u" artifacts, manifest "), std::u16string::npos) << toUtf8(status.summary);

  ASSERT_TRUE(store->find(id));
  const auto verification = store->verify(id);
  ASSERT_TRUE(verification);
  EXPECT_EQ(verification->verdict, EvidenceVerdict::valid);
  const std::string zip = toUtf8(store->packagePath(id));
  EXPECT_EQ(std::system(("unzip -tqq '" + zip + "' >/dev/null").c_str()), 0);

  const std::string text = packageText(id);
  EXPECT_NE(text.find("line 10 ERROR the failure"), std::string::npos);
  // Six records before the hit reach back to the key block; two after it end at line 11.
  EXPECT_NE(text.find("line 11 ok"), std::string::npos);
  EXPECT_EQ(text.find("line 12 ok"), std::string::npos);
  EXPECT_EQ(text.find("line 7 ok"), std::string::npos);
  for (const char* secret :
       {"Hunter2Secret", "secretkeybody", "eyJhbGciOiJIUzI1NiJ9", "c2lnbmF0dXJlc2VjcmV0"})
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
  EXPECT_TRUE(workFolderEmpty());
}

TEST_F(EvidenceCaptureTest, EachHitNamesTheRangeThatHoldsIt) {
  // Hits on lines 2, 10 and 15 without context: three ranges; a hit on line 20 lies past the bytes
  // searched and is in none.
  EvidenceCaptureRequest request = hitRequest();
  request.manifest.context.recordsBefore = 0;
  request.manifest.context.recordsAfter = 0;
  EvidenceCaptureSource& source = request.sources.front();
  const std::string text = plantedLog();
  source.lengthAtCapture = text.find("line 20 ok");
  source.hits.clear();
  // Out of their order in the log, as a search's results may come.
  for (const char* line : {"line 15 ok", "line 2 ok", "line 20 ok", "line 10 ERROR"}) {
    EvidenceCaptureHit hit;
    hit.resultIndex = source.hits.size() + 1;
    hit.recordStart = hit.lineStart = text.find(line);
    source.hits.push_back(hit);
  }
  const std::u16string id = request.manifest.packageId;
  EvidenceCaptureJob job(1, std::move(request), environmentOf(store, kDefaultWholeFileReadRate));
  runToEnd(job);
  ASSERT_EQ(job.status().state, EvidenceJobState::saved) << toUtf8(job.status().message);
  auto manifest = parseEvidenceManifest(utf8ToUtf16(manifestOf(id)));
  ASSERT_TRUE(manifest) << toUtf8(manifest.problem());
  ASSERT_EQ(manifest->sources.front().ranges.size(), 3u);
  ASSERT_EQ(manifest->hits.size(), 4u);
  // By result: line 15 is in the last range, line 2 in the first, line 20 in none, line 10 in the second.
  struct Expected {
    bool captured;
    std::uint32_t range;
  };
  const Expected expected[] = {{true, 2}, {true, 0}, {false, 0}, {true, 1}};
  for (const ManifestHit& hit : manifest->hits) {
    ASSERT_TRUE(hit.resultIndex >= 1 && hit.resultIndex <= 4) << hit.resultIndex;
    const Expected& want = expected[hit.resultIndex - 1];
    EXPECT_EQ(hit.captured, want.captured) << hit.resultIndex;
    if (want.captured) {
      EXPECT_EQ(hit.range, want.range) << hit.resultIndex;
    }
  }
}

TEST_F(EvidenceCaptureTest, AnAiInvestigationsActivityIsEmbeddedHashCoveredOrNamedAsMissing) {
  const auto capture = [&](bool kept, std::u16string warning) {
    EvidenceCaptureRequest request = hitRequest();
    request.manifest.investigation.present = true;
    request.manifest.investigation.id = u"inv-0123456789abcdef";
    request.activity = [kept, warning](std::string& json, std::string& text, std::u16string& note) {
      json = R"({"investigation":"inv-1"})";
      text = "AI Investigation Report\n";
      note = warning;
      return kept;
    };
    const std::u16string id = request.manifest.packageId;
    EvidenceCaptureJob job(1, std::move(request), environmentOf(store, kDefaultWholeFileReadRate));
    runToEnd(job);
    EXPECT_EQ(job.status().state, EvidenceJobState::saved) << toUtf8(job.status().message);
    return id;
  };
  const std::u16string embedded = capture(true, u"only the summary fits");
  const auto verification = store->verify(embedded);
  ASSERT_TRUE(verification);
  EXPECT_EQ(verification->verdict, EvidenceVerdict::valid);
  const std::string zip = toUtf8(store->packagePath(embedded));
  const auto member = [&](const std::string& path, const std::string& name) {
    return test::commandOutput("unzip -p '" + path + "' " + name + " 2>/dev/null");
  };
  EXPECT_EQ(member(zip, "ai/activity.json"), R"({"investigation":"inv-1"})");
  EXPECT_EQ(member(zip, "ai/activity.txt"), "AI Investigation Report\n");
  const std::string manifest = member(zip, "manifest.json");
  EXPECT_NE(manifest.find(R"("activityEmbedded": true)"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find(R"("role": "aiActivity")"), std::string::npos);
  EXPECT_NE(manifest.find("only the summary fits"), std::string::npos);

  const std::string gone = toUtf8(store->packagePath(capture(false, u"")));
  EXPECT_EQ(member(gone, "ai/activity.json"), "");
  const std::string named = member(gone, "manifest.json");
  EXPECT_NE(named.find(R"("activityEmbedded": false)"), std::string::npos) << named;
  EXPECT_NE(named.find("the package names the investigation only"), std::string::npos);
}

TEST_F(EvidenceCaptureTest, WholeFileIsKeptRedactedAndVerifies) {
  EvidenceCaptureRequest request = wholeFileRequest();
  const std::u16string id = request.manifest.packageId;
  EvidenceCaptureJob job(1, std::move(request), environmentOf(store, 0));
  runToEnd(job);
  ASSERT_EQ(job.status().state, EvidenceJobState::saved) << toUtf8(job.status().message);
  EXPECT_EQ(store->verify(id)->verdict, EvidenceVerdict::valid);
  const std::string text = packageText(id);
  EXPECT_NE(text.find("line 20 ok"), std::string::npos);
  EXPECT_EQ(text.find("Hunter2Secret"), std::string::npos);
  EXPECT_NE(manifestOf(id).find("records are not counted for a whole file (its lines are)"),
            std::string::npos);
}

// Key blocks that open before a kept range and run into it, the ranges met in file order: one whose
// opening line is 56 records before the range (a look-back much shorter than the one kept would miss
// it), one a few records after the range before it ends, one far from any other. Each block's lines
// look like any other text, so only knowing the block is open hides them.
TEST_F(EvidenceCaptureTest, KeyBlocksOpenedBeforeARangeAreRedactedInsideIt) {
  std::string text;
  std::vector<std::uint64_t> hitStarts;
  const auto block = [&](int lines, int hitLine) {
    text += "-----BEGIN RSA PRIVATE KEY-----\n";
    for (int line = 1; line <= lines; ++line) {
      if (line == hitLine) hitStarts.push_back(text.size());
      text += "keybody " + std::to_string(line) + " plain words\n";
    }
    text += "-----END RSA PRIVATE KEY-----\n";
  };
  const auto filler = [&](int lines) {
    for (int line = 0; line < lines; ++line) text += "line " + std::to_string(text.size()) + " ok\n";
  };
  filler(100);
  block(60, 58);
  filler(8);
  block(10, 6);
  filler(150);
  block(10, 5);
  filler(20);
  log = folder.write("keys.log", text);

  EvidenceCaptureRequest request = hitRequest();
  request.manifest.context.recordsBefore = 2;
  request.manifest.context.recordsAfter = 2;
  EvidenceCaptureSource& source = request.sources.front();
  source.name = u"keys.log";
  source.path = utf8ToUtf16(log);
  source.lengthAtCapture = text.size();
  source.hits.clear();
  for (const std::uint64_t start : hitStarts) {
    EvidenceCaptureHit hit;
    hit.recordStart = hit.lineStart = start;
    hit.matchBegin = start;
    hit.matchEnd = start + 7;
    source.hits.push_back(hit);
  }
  const std::u16string id = request.manifest.packageId;
  EvidenceCaptureJob job(1, std::move(request), environmentOf(store, kDefaultWholeFileReadRate));
  runToEnd(job);
  ASSERT_EQ(job.status().state, EvidenceJobState::saved) << toUtf8(job.status().message);
  const std::string saved = packageText(id);
  EXPECT_EQ(saved.find("keybody"), std::string::npos) << saved;
  // Three ranges of five records, every one a line of its block.
  std::size_t markers = 0;
  for (std::size_t at = saved.find("[REDACTED:private-key]"); at != std::string::npos;
       at = saved.find("[REDACTED:private-key]", at + 1))
    ++markers;
  EXPECT_GE(markers, 15u);
}

// A one-line record is redacted as the same line inside a longer text is, its carriage return kept.
TEST(RedactTextBlockTest, OneLineIsRedactedAsInsideABlock) {
  for (const std::u16string line : {u"login password=Hunter2Secret user=alice", u"password=Hunter2Secret\r",
                                    u"nothing secret\r", u"", u"\r"}) {
    SCOPED_TRACE(toUtf8(line));
    auto alone = compileRedactionRules({}, u"", u"app.log");
    auto inBlock = compileRedactionRules({}, u"", u"app.log");
    ASSERT_TRUE(alone && inBlock);
    std::u16string single = line;
    std::u16string block = line + u"\nok";
    EXPECT_EQ(redactTextBlock(single, *alone), redactTextBlock(block, *inBlock));
    EXPECT_EQ(single + u"\nok", block);
    EXPECT_EQ(single.find(u"Hunter2Secret"), std::u16string::npos);
  }
}

// A capture whose members are compressed on a helper thread writes the package that one thread writes,
// byte for byte: members of many chunks (the log's text and its parsed records) and small ones.
TEST_F(EvidenceCaptureTest, AHelperThreadWritesThePackageOneThreadWrites) {
  if (sys::usableCores() < 2) GTEST_SKIP() << "one usable core: no helper runs";
  std::string text;
  std::vector<std::uint64_t> hitStarts;
  for (int line = 0; line < 40'000; ++line) {
    if (line % 400 == 200) hitStarts.push_back(text.size());
    text += "2026-03-01T10:" + std::to_string(10 + line / 1000 % 50) + ":" + std::to_string(10 + line % 50) +
            " INFO [worker-" + std::to_string(line % 7) + "] order " + std::to_string(line * 7919 % 100'003) +
            (line % 400 == 200 ? " ERROR timeout" : " served") + " password=Secret" +
            std::to_string(line % 13) + "\n";
  }
  ASSERT_GT(text.size(), 8 * MemberPipe::kChunkBytes);  // every hit's context together: many chunks
  const std::string big = folder.write("big.log", text);
  const std::u16string id = newEvidencePackageId(preciseNow());
  const auto capture = [&](const std::string& root, bool helper) {
    EvidenceStoreConfig config;
    config.root = folder.wide(root);
    auto own = std::make_shared<EvidenceStore>(config, [] {});
    EXPECT_TRUE(own->open());
    EvidenceCaptureRequest request = hitRequest();
    request.manifest.packageId = id;
    request.manifest.created = 133'540'000'000'000'000;
    request.manifest.context.recordsBefore = 100;
    request.manifest.context.recordsAfter = 100;
    request.manifest.context.parsedRecords = true;
    EvidenceCaptureSource& source = request.sources.front();
    source.path = utf8ToUtf16(big);
    source.lengthAtCapture = text.size();
    source.hits.clear();
    for (const std::uint64_t start : hitStarts) {
      EvidenceCaptureHit hit;
      hit.resultIndex = source.hits.size() + 1;
      hit.recordStart = hit.lineStart = start;
      hit.matchBegin = start + 50;
      hit.matchEnd = hit.matchBegin + 5;
      source.hits.push_back(hit);
    }
    EvidenceCaptureEnvironment environment = environmentOf(own, kDefaultWholeFileReadRate);
    environment.helperThread = helper;
    EvidenceCaptureJob job(1, std::move(request), environment);
    runToEnd(job);
    EXPECT_EQ(job.status().state, EvidenceJobState::saved) << toUtf8(job.status().message);
    return folder.read(std::filesystem::relative(toUtf8(own->packagePath(id)), folder.path()).string());
  };
  const std::string alone = capture("Alone", false);
  EXPECT_EQ(capture("Helped", true), alone);
}

// The pipe's own failures and stops, with and without the helper: a piece beyond the package's limit
// fails it and every later piece is refused (without a helper too, where pieces are gathered before they
// are written); a pipe dropped with chunks still waiting stops its helper.
TEST(MemberPipeTest, ALimitFailsTheMemberAndADroppedPipeStopsItsHelper) {
  test::TempFolder folder;
  const auto open = [&](const char* name) {
    auto file = createFileChecked(folder.wide(name), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_TRUE(file);
    return std::make_unique<PackageFileSink>(std::move(*file));
  };
  // Digits that never repeat within the encoder's window, so the deflated member grows with its input.
  std::uint64_t next = 1;
  const auto piece = [&] {
    std::string digits;
    for (int i = 0; i < 4096; ++i) digits += std::to_string(next = next * 6364136223846793005u + 1) + " ";
    return digits;
  };
  const auto pieces = 10 * MemberPipe::kChunkBytes / piece().size();

  for (const bool helper : {false, true}) {
    SCOPED_TRACE(helper ? "with a helper" : "without a helper");
    auto sink = open(helper ? "limited-helped.zip" : "limited.zip");
    ZipWriter writer(*sink, 0);
    ASSERT_TRUE(writer.beginEntry("member.txt"));
    MemberPipe limited(writer, *sink, MemberPipe::kChunkBytes, helper);
    std::size_t added = 0;
    while (added < pieces && limited.add(piece())) ++added;
    EXPECT_LT(added, pieces);
    EXPECT_FALSE(limited.drain());
    EXPECT_FALSE(limited.add(piece()));
    ASSERT_TRUE(limited.failure());
    EXPECT_TRUE(limited.failure()->limitExceeded);
    EXPECT_LE(sink->size(), MemberPipe::kChunkBytes);
  }

  if (sys::usableCores() < 2) GTEST_SKIP() << "one usable core: no helper runs";
  auto other = open("dropped.zip");
  ZipWriter dropped(*other, 0);
  ASSERT_TRUE(dropped.beginEntry("member.txt"));
  {
    MemberPipe pipe(dropped, *other, 0, true);
    for (std::size_t i = 0; i < pieces; ++i) ASSERT_TRUE(pipe.add(piece()));
  }
  EXPECT_GT(other->size(), MemberPipe::kChunkBytes);  // the helper wrote chunks before it stopped
}

// A package asked to be copied to a folder lands there with its SHA-256 file; a file of that name there
// is never replaced: the package is still saved and the capture warns about the copy.
TEST_F(EvidenceCaptureTest, APackageIsCopiedToTheFolderAskedForButNeverOverAFile) {
  std::filesystem::create_directories(folder.path("handover"));
  const auto capture = [&](EvidenceCaptureRequest request) {
    request.copyFolder = folder.wide("handover") + u"/";
    EvidenceCaptureJob job(1, std::move(request), environmentOf(store, kDefaultWholeFileReadRate));
    runToEnd(job);
    return job.status();
  };
  const EvidenceJobStatus copied = capture(hitRequest());
  ASSERT_EQ(copied.state, EvidenceJobState::saved) << toUtf8(copied.message);
  const std::u16string id = copied.entry->id;
  const std::string zip = folder.path("handover") + "/" + toUtf8(id) + ".zip";
  EXPECT_EQ(copied.copyPath, utf8ToUtf16(zip));
  EXPECT_TRUE(copied.warnings.empty());
  const auto bytesOf = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(bytesOf(zip), bytesOf(toUtf8(store->packagePath(id))));
  EXPECT_EQ(test::commandOutput("cd '" + folder.path("handover") + "' && sha256sum -c '" + toUtf8(id) +
                                ".zip.sha256' 2>&1"),
            toUtf8(id) + ".zip: OK\n");

  EvidenceCaptureRequest second = hitRequest();
  const std::string taken = "handover/" + toUtf8(second.manifest.packageId) + ".zip";
  folder.write(taken, "not a package");
  const EvidenceJobStatus refused = capture(std::move(second));
  ASSERT_EQ(refused.state, EvidenceJobState::saved) << toUtf8(refused.message);
  EXPECT_TRUE(refused.copyPath.empty());
  ASSERT_EQ(refused.warnings.size(), 1u);
  EXPECT_TRUE(refused.warnings[0].starts_with(u"the copy to " + folder.wide("handover") + u"/ failed: "))
      << toUtf8(refused.warnings[0]);
  EXPECT_EQ(folder.read(taken), "not a package");
  EXPECT_TRUE(store->find(refused.entry->id));
}

// Stopping a capture before each of its slices: never a listed package, never a work file left, and
// the store remembers that nothing was saved.
TEST_F(EvidenceCaptureTest, AStopAtAnyStepLeavesOnlyAFailureRecord) {
  for (const bool whole : {false, true}) {
    for (int stopAt = 0; stopAt < 6; ++stopAt) {
      SCOPED_TRACE(testing::Message() << "whole " << whole << " stop before slice " << stopAt);
      EvidenceCaptureRequest request = whole ? wholeFileRequest() : hitRequest();
      const std::u16string id = request.manifest.packageId;
      EvidenceCaptureJob job(1, std::move(request), environmentOf(store, 0));
      bool more = true;
      for (int slice = 0; more && slice < stopAt; ++slice) more = job.runSlice();
      if (!more) continue;  // finished before the stop: covered above
      job.cancelFlag()->store(true);
      EXPECT_FALSE(job.runSlice());
      const EvidenceJobStatus status = job.status();
      EXPECT_EQ(status.state, EvidenceJobState::cancelled);
      EXPECT_EQ(status.message, kCaptureCancelledMessage);
      EXPECT_FALSE(store->find(id));
      EXPECT_TRUE(workFolderEmpty());
      const auto failure = store->findFailure(id);
      ASSERT_TRUE(failure);
      EXPECT_EQ(failure->state, u"cancelled");
      EXPECT_EQ(failure->code, u"cancelled");
    }
  }
}

// A process killed in the middle of writing leaves a work file; the next start never lists it and
// tells the capture as failed.
TEST_F(EvidenceCaptureTest, ACaptureKilledMidWayIsMarkedFailedAtTheNextStart) {
  EvidenceCaptureRequest request = wholeFileRequest();
  const std::u16string id = request.manifest.packageId;
  store.reset();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    EvidenceStoreConfig config;
    config.root = folder.wide("Evidence");
    auto own = std::make_shared<EvidenceStore>(config, [] {});
    if (!own->open()) ::_exit(3);
    EvidenceCaptureJob job(1, std::move(request), environmentOf(own, 0));
    // Planned, created and the whole file written: the package waits only for its manifest.
    for (int slice = 0; slice < 3; ++slice) (void)job.runSlice();
    ::raise(SIGKILL);
    ::_exit(4);
  }
  int childStatus = 0;
  ASSERT_EQ(::waitpid(child, &childStatus, 0), child);
  ASSERT_TRUE(WIFSIGNALED(childStatus));
  EXPECT_FALSE(workFolderEmpty());

  EvidenceStoreConfig config;
  config.root = folder.wide("Evidence");
  EvidenceStore reopened(config, [] {});
  ASSERT_TRUE(reopened.open());
  EXPECT_FALSE(reopened.find(id));
  EXPECT_EQ(reopened.list(0, 10).total, 0u);
  EXPECT_TRUE(workFolderEmpty());
  const auto failure = reopened.findFailure(id);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->state, u"failed");
  EXPECT_EQ(failure->reason, kInterruptedCaptureReason);
}

TEST_F(EvidenceCaptureTest, ASourceReplacedSinceTheSearchIsReportedNotInvented) {
  EvidenceCaptureRequest request = hitRequest();
  request.sources.front().identity.volumeSerial = 1;  // not the file's identity any more
  EvidenceCaptureJob job(1, std::move(request), environmentOf(store, kDefaultWholeFileReadRate));
  runToEnd(job);
  EXPECT_EQ(job.status().state, EvidenceJobState::failed);
  EXPECT_EQ(job.status().failureKind, EvidenceFailureKind::sourceUnavailable);
  EXPECT_TRUE(
      job.status().message.starts_with(u"Nothing could be preserved - the sources were gone or changed "
                                       u"before the evidence was saved (deleted, "
                                       u"truncated or rotated away): app.log: "))
      << toUtf8(job.status().message);
}

// One of two sources was replaced since the search: the package keeps the other, and its completeness,
// its warnings and its time range say what is missing.
TEST_F(EvidenceCaptureTest, APackageMissingASourceSaysWhichAndWhy) {
  EvidenceCaptureRequest request = hitRequest();
  EvidenceCaptureSource gone = request.sources.front();
  gone.name = u"old.log";
  gone.identity.volumeSerial = 1;
  gone.hits.front().resultIndex = 1;
  request.sources.push_back(std::move(gone));
  const std::u16string id = request.manifest.packageId;
  EvidenceCaptureJob job(1, std::move(request), environmentOf(store, kDefaultWholeFileReadRate));
  runToEnd(job);
  const EvidenceJobStatus status = job.status();
  ASSERT_EQ(status.state, EvidenceJobState::saved) << toUtf8(status.message);
  EXPECT_FALSE(status.complete);
  ASSERT_EQ(status.completenessReasons.size(), 2u);
  EXPECT_TRUE(status.completenessReasons[0].starts_with(u"old.log: unavailable - "))
      << toUtf8(status.completenessReasons[0]);
  EXPECT_EQ(status.completenessReasons[1],
            u"1 result could not be kept: its source changed or was gone before it was read");
  ASSERT_FALSE(status.warnings.empty());
  EXPECT_TRUE(status.warnings.back().starts_with(u"old.log: unavailable - "))
      << toUtf8(status.warnings.back());
  // A plain text log has no times: the range is left open with its note.
  EXPECT_EQ(status.from, 0);
  EXPECT_NE(manifestOf(id).find("\"note\": \"no captured record has a comparable date and time\""),
            std::string::npos)
      << manifestOf(id);
}

// Many lost sources: twenty are named as reasons and the rest counted; the job's warnings stop at fifty
// and count the rest.
TEST_F(EvidenceCaptureTest, ManyLostSourcesAreNamedUpToTheirLimits) {
  EvidenceCaptureRequest request = hitRequest();
  for (std::uint64_t i = 1; i <= 52; ++i) {
    EvidenceCaptureSource gone = request.sources.front();
    gone.name = utf8ToUtf16("old-" + std::to_string(i) + ".log");
    gone.identity.volumeSerial = i;
    gone.hits.front().resultIndex = i;
    request.sources.push_back(std::move(gone));
  }
  EvidenceCaptureJob job(1, std::move(request), environmentOf(store, kDefaultWholeFileReadRate));
  runToEnd(job);
  const EvidenceJobStatus status = job.status();
  ASSERT_EQ(status.state, EvidenceJobState::saved) << toUtf8(status.message);
  ASSERT_EQ(status.completenessReasons.size(), 22u);
  EXPECT_TRUE(status.completenessReasons[19].starts_with(u"old-20.log: unavailable"))
      << toUtf8(status.completenessReasons[19]);
  EXPECT_EQ(status.completenessReasons[20],
            u"32 more sources are partial or unavailable (the manifest's sources say which)");
  EXPECT_EQ(status.completenessReasons[21],
            u"52 results could not be kept: their source changed or was gone before it was read");
  ASSERT_EQ(status.warnings.size(), 51u);
  EXPECT_EQ(status.warnings.back(), u"... and 2 more - the package's manifest lists each");
}

TEST_F(EvidenceCaptureTest, AStoreLimitRefusesBeforeAnythingIsWritten) {
  EvidenceStoreConfig config;
  config.root = folder.wide("Small");
  config.maxPackageBytes = 1000;
  auto small = std::make_shared<EvidenceStore>(config, [] {});
  ASSERT_TRUE(small->open());
  EvidenceCaptureJob job(1, hitRequest(), environmentOf(small, kDefaultWholeFileReadRate));
  runToEnd(job);
  EXPECT_EQ(job.status().failureKind, EvidenceFailureKind::quotaExceeded);
  EXPECT_TRUE(job.status().message.starts_with(u"Not saved: The package would be up to"));
}

TEST(EvidenceServiceTest, AdmissionRefusesWithItsSentences) {
  test::TempFolder folder;
  EvidenceStoreConfig config;
  config.root = folder.wide("Evidence");
  auto store = std::make_shared<EvidenceStore>(config, [] {});
  std::u16string error;
  {
    EvidenceService closed(environmentOf(store, kDefaultWholeFileReadRate), nullptr, {});
    EXPECT_EQ(test::numberOf(closed.admit({}), error), 0u);
    EXPECT_EQ(error, u"The Evidence Store is not open (safe mode, or another Varnek uses this data folder)");
  }
  ASSERT_TRUE(store->open());
  EvidenceService service(environmentOf(store, kDefaultWholeFileReadRate), nullptr,
                          {});  // nothing runs: every admitted capture stays running
  for (int i = 0; i < 4; ++i) {
    EvidenceCaptureRequest request;
    request.manifest.packageId = newEvidencePackageId(preciseNow() + i * 10'000'000);
    EXPECT_EQ(test::numberOf(service.admit(std::move(request)), error), static_cast<std::uint64_t>(i + 1));
  }
  EXPECT_EQ(test::numberOf(service.admit({}), error), 0u);
  EXPECT_EQ(error, u"4 evidence packages are being captured - wait for one to finish");
  service.cancel(2);
  ASSERT_EQ(service.statuses().size(), 4u);
  service.beginShutdown();
  EXPECT_EQ(test::numberOf(service.admit({}), error), 0u);
  EXPECT_EQ(error, u"Varnek is closing");
}

// A service that goes while its captures run waits for the running ones and leaves the queued ones
// nothing to touch: they used to write to the gone service.
TEST_F(EvidenceCaptureTest, AServiceThatGoesWhileItsCapturesRunLeavesThemNothingToTouch) {
  TaskExecutor executor(4, true);
  for (int round = 0; round < 40; ++round) {
    auto service =
        std::make_unique<EvidenceService>(environmentOf(store, kDefaultWholeFileReadRate), &executor, [] {});
    for (int i = 0; i < 3; ++i) {
      EvidenceCaptureRequest request = i == 0 ? wholeFileRequest() : hitRequest();
      request.manifest.packageId = newEvidencePackageId(preciseNow() + (round * 3 + i) * 10'000'000LL);
      ASSERT_NE(test::numberOf(service->admit(std::move(request))), 0u);
    }
    // Some rounds let a capture get under way first.
    for (int spin = 0; spin < round % 4 * 200; ++spin) std::this_thread::yield();
    service.reset();
  }
  // Tasks still queued for the gone services end at once.
  EXPECT_TRUE(executor.shutdown(60'000).stoppedInTime);
}

}  // namespace
}  // namespace qv
