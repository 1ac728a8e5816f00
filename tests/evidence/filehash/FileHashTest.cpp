/*
 * Hashes real files with SHA-256 in two ways: batches through FileHashService on an executor,
 * polled by id until finished, and single files through a FileHasher stepped by hand. Digests of a
 * batch are compared with what the system's sha256sum prints, so these tests need that tool and a
 * POSIX shell. The results then go through the list, CSV and JSON writers, whose output is
 * compared as text or, for the list, handed back to sha256sum.
 */
#include "evidence/filehash/FileHashService.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "core/export/ExportSink.h"
#include "core/tasks/TaskExecutor.h"
#include "evidence/filehash/FileHashExport.h"
#include "evidence/filehash/FileHasher.h"
#include "support/base/StartedNumber.h"
#include "support/files/CommandOutput.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// Steps a hasher on the calling thread until step() returns true. The cap of 100 steps keeps a
// hasher that never finishes from hanging the test; the caller then sees an unfinished status.
FileHashResult hashAlone(const std::string& path, std::uint64_t budget = FileHashService::kSliceBytes) {
  FileHashResult start;
  start.path = utf8ToUtf16(path);
  FileHasher hasher(start, nullptr);
  for (int steps = 0; steps < 100 && !hasher.step(budget);) ++steps;
  return hasher.result();
}

TEST(FileHashTest, BatchesMatchSha256sumAndReportWhatCouldNotBeRead) {
  test::TempFolder folder;
  const std::string big = folder.write("big.log", std::string(3'000'000, 'x') + "tail\n");
  const std::string empty = folder.write("empty.log", "");
  auto executor = makeTaskExecutor(1, true);
  // Atomic because the service may call back from another thread while the test reads it. It is
  // declared before the service, so it is destroyed after it and the captured reference stays
  // valid.
  std::atomic<int> changes = 0;
  FileHashService service(executor.get(), [&changes] { ++changes; });
  FileHashRequest request;
  // A FIFO is never opened for reading: it would wait for a writer, and it has no fingerprint.
  ASSERT_EQ(::mkfifo(folder.path("pipe.log").c_str(), 0600), 0);
  // Results are read by position below, so this order matters: 0 big, 1 empty, 2 missing, 3 the
  // folder itself, 4 the FIFO.
  request.paths = {utf8ToUtf16(big), utf8ToUtf16(empty), folder.wide("missing.log"), folder.wide(),
                   folder.wide("pipe.log")};
  const std::uint64_t id = test::numberOf(service.request(request));
  ASSERT_NE(id, 0u);
  std::optional<FileHashService::Batch> batch;
  // Waits at most about 5 s (500 polls of 10 ms); a batch that is still running then fails the
  // state assertion.
  for (int i = 0; i < 500; ++i) {
    batch = service.snapshot(id);
    if (batch && batch->state == FileHashService::BatchState::finished) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(batch);
  ASSERT_EQ(batch->state, FileHashService::BatchState::finished);
  const auto& results = batch->results;
  // sha256sum prints 64 hex digits (256 bits, 4 per digit) before the file name, so the first 64
  // characters are the digest.
  EXPECT_EQ(toUtf8(results[0].sha256Hex()), test::commandOutput("sha256sum '" + big + "'").substr(0, 64));
  EXPECT_EQ(toUtf8(results[1].sha256Hex()), test::commandOutput("sha256sum '" + empty + "'").substr(0, 64));
  EXPECT_EQ(results[2].errorCategory, "not_found");
  EXPECT_EQ(results[3].errorCategory, "not_a_file");
  EXPECT_EQ(results[3].errorMessage, u"A folder, not a file");
  EXPECT_EQ(results[4].errorCategory, "not_a_file");
  EXPECT_EQ(results[4].errorMessage, u"The file cannot be opened (not a regular file)");
  EXPECT_EQ(fingerprintCountsText(*batch), u"2 fingerprints, 3 files could not be read");
  EXPECT_GT(changes.load(), 0);

  // The list checks with sha256sum; the failures are comments it skips.
  MemorySink sink;
  ASSERT_TRUE(writeHashExport(results, HashExportFormat::sha256List, {u"1.0", 1, u""}, sink));
  folder.write("list.sha256", sink.bytes());
  EXPECT_NE(sink.bytes().find("# " + folder.path("missing.log") + ": Failed - The file does not exist"),
            std::string::npos);
  // The exit status is 0 only if every digest in the list matches its file; running from / means
  // the listed names must resolve from there.
  EXPECT_EQ(
      std::system(("cd / && sha256sum --quiet -c '" + folder.path("list.sha256") + "' 2>/dev/null").c_str()),
      0);

  FileHashRequest none;
  std::u16string message;
  EXPECT_EQ(test::numberOf(service.request(none), message), 0u);
  EXPECT_EQ(message, u"No file to hash.");
  FileHashRequest tooMany;
  // One path over the limit of 1000; a refused request yields the id 0.
  tooMany.paths.assign(1001, u"/x");
  EXPECT_EQ(test::numberOf(service.request(tooMany), message), 0u);
  EXPECT_EQ(message, u"At most 1000 files are hashed at once - select fewer.");
}

TEST(FileHashTest, AFileThatGrowsWhileReadGetsNoFingerprint) {
  test::TempFolder folder;
  const std::string path = folder.write("growing.log", std::string(1024, 'a'));
  FileHashResult start;
  start.path = utf8ToUtf16(path);
  FileHasher hasher(start, nullptr);
  ASSERT_FALSE(hasher.step(1));  // opened: size noted
  // The temporary stream closes at the end of this statement, so the 1024 new bytes are in the
  // file before the next step: 1024 + 1024 = 2048, the 2.0 KB expected below.
  std::ofstream(path, std::ios::app) << std::string(1024, 'b');
  for (int steps = 0; steps < 100 && !hasher.step(FileHashService::kSliceBytes);) ++steps;
  const FileHashResult& result = hasher.result();
  EXPECT_EQ(result.status, FileHashStatus::changed);
  EXPECT_EQ(result.changeText(), u"grew from 1.0 KB to 2.0 KB while it was read; written while it was read");
  MemorySink sink;
  ASSERT_TRUE(writeHashExport(std::span(&result, 1), HashExportFormat::sha256List, {u"1.0", 1, u""}, sink));
  // find() of an empty string would return 0, so this also fails if the changed result has no
  // digest text to look for.
  EXPECT_EQ(sink.bytes().find(toUtf8(result.sha256Hex())), std::string::npos);

  // The same file, no longer growing, completes: the changed status belongs to one read, not to
  // the path.
  EXPECT_EQ(hashAlone(path).status, FileHashStatus::completed);
}

TEST(FileHashTest, CsvDefusesFormulasAndQuotesSeparators) {
  FileHashResult result;
  result.path = u"=cmd|x,y.log";
  result.status = FileHashStatus::failed;
  result.errorMessage = u"The file does not exist";
  MemorySink sink;
  ASSERT_TRUE(writeHashExport(std::span(&result, 1), HashExportFormat::csv, {}, sink));
  // The apostrophe before = makes a spreadsheet take the cell as text, and the comma in the name
  // forces the quotes around it.
  EXPECT_NE(sink.bytes().find(",\"'=cmd|x,y.log\",SHA-256,"), std::string::npos) << sink.bytes();
}

TEST(FileHashTest, JsonListsEachResultWithWhatItKnows) {
  MemorySink empty;
  ASSERT_TRUE(writeHashExport({}, HashExportFormat::json, {u"1.0", 0, u""}, empty));
  EXPECT_EQ(empty.bytes(),
            "{\"kind\":\"varnek.fileHashes\",\"schemaVersion\":1,\"productVersion\":\"1.0\",\"algorithm\":"
            "\"SHA-256\",\"hashScope\":\"physicalFile\",\"files\":[\r\n]}\r\n");
  FileHashResult denied;
  denied.path = u"/var/log/secure";
  denied.status = FileHashStatus::denied;
  // With no error message or category set, the object has no "error" member at all; the copy below
  // sets both and gets one as its last member.
  EXPECT_EQ(
      fileHashResultJson(denied),
      u"{\"path\":\"/var/log/secure\",\"name\":\"secure\",\"status\":\"denied\",\"algorithm\":\"SHA-256\","
      u"\"hashScope\":\"physicalFile\"}");
  FileHashResult failed = denied;
  failed.status = FileHashStatus::failed;
  failed.errorMessage = u"The file does not exist";
  failed.errorCategory = "not_found";
  EXPECT_NE(fileHashResultJson(failed).find(
                u"\"error\":{\"category\":\"not_found\",\"message\":\"The file does not exist\"}}"),
            std::u16string::npos)
      << toUtf8(fileHashResultJson(failed));
}

}  // namespace
}  // namespace qv
