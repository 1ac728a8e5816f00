/*
 * Checks the verdict, the sentences and the counts that verification gives for sound, changed,
 * incomplete and foreign archives. Each test builds an archive in memory, mostly with one thing
 * wrong, and passes it through a byte source to verifyEvidencePackage(). Where the fault is put
 * decides which check finds it: a change to the stored members alone breaks their hashes, while a
 * change made before the manifest is written keeps the hashes right and leaves the manifest's
 * claims to be caught.
 */
#include "evidence/verify/EvidenceVerification.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/base/Format.h"
#include "evidence/support/EvidenceTestData.h"
#include "evidence/support/PackageFixture.h"
#include "evidence/zip/ZipReader.h"
#include "evidence/zip/ZipWriter.h"

namespace qv {
namespace {

using test::MemoryByteSource;
using test::PackageMember;

// `expected` is the archive hash recorded earlier; left empty, the archive is judged by its
// contents alone.
EvidenceVerification verify(std::vector<std::uint8_t> bytes, std::u16string_view expected = {}) {
  MemoryByteSource source(std::move(bytes));
  return verifyEvidencePackage(source, source.size(), expected);
}

std::u16string hashOf(const std::vector<std::uint8_t>& bytes) {
  return sha256Hex(bytes);
}

TEST(EvidenceVerificationTest, AnUntouchedPackageIsValid) {
  const auto bytes = test::packageBytes(test::packageMembers(), test::packageManifest());
  const auto result = verify(bytes);
  EXPECT_EQ(result.verdict, EvidenceVerdict::valid);
  // GoogleTest evaluates the streamed text just when the expectation fails, so front() is not
  // called on an empty list here.
  EXPECT_TRUE(result.problems.empty()) << toUtf8(result.problems.front());
  // A range that names what redaction changed, its lengths adding up, verifies as well.
  auto named = test::packageManifest();
  // Each span gives the source's start and end, then the stored start and length. Source bytes 10
  // to 20 are kept as stored bytes 14 to 24, and the second span ends at 30 on both sides. The 10
  // bytes left up to 40 match as well.
  named.sources[0].ranges[0].changed = {{0, 10, 0, 14}, {20, 30, 24, 6}};
  const auto withSpans = verify(test::packageBytes(test::packageMembers(), named));
  EXPECT_EQ(withSpans.verdict, EvidenceVerdict::valid);
  EXPECT_TRUE(withSpans.problems.empty()) << toUtf8(withSpans.problems.front());
  EXPECT_EQ(result.archiveSha256, hashOf(bytes));
  EXPECT_FALSE(result.archiveHashChecked);
  // The three members and README.txt. The manifest does not list itself and is not counted.
  EXPECT_EQ(result.artifactsChecked, 4u);
  ASSERT_TRUE(result.manifest && result.inventoryCounts);
  EXPECT_EQ(*result.inventoryCounts, result.manifest->scope.counts);

  const auto checked = verify(bytes, hashOf(bytes));
  EXPECT_EQ(checked.verdict, EvidenceVerdict::valid);
  EXPECT_TRUE(checked.archiveHashChecked);

  // The recorded hash is compared as text, case included, so the right hash in capitals counts as
  // a different one.
  std::u16string upper = hashOf(bytes);
  for (auto& c : upper) c = static_cast<char16_t>(std::toupper(c));
  const auto wrongCase = verify(bytes, upper);
  EXPECT_EQ(wrongCase.verdict, EvidenceVerdict::modified);
  EXPECT_TRUE(wrongCase.archiveHashChecked);
  EXPECT_EQ(wrongCase.problems,
            std::vector<std::u16string>{
                u"the archive's SHA-256 is not the one recorded when the package was saved"});
}

// One faulty archive and what verification must say of it. `firstProblem` is compared with the
// first sentence alone, as a fault may cause more. `checked` stays 0 where verification ends
// before it reaches the artifacts.
struct Tamper {
  const char* what;
  std::function<std::vector<std::uint8_t>()> bytes;
  EvidenceVerdict verdict;
  std::u16string firstProblem;
  std::size_t checked = 0;
};

// The manifest lists the usual members; the archive holds them as `edit` leaves them.
std::vector<std::uint8_t> withMembers(const std::function<void(std::vector<PackageMember>&)>& edit) {
  auto written = test::packageMembers();
  edit(written);
  return test::packageBytes(test::packageMembers(), test::packageManifest(), &written);
}

// The artifacts are listed after the edit, so sizes and hashes still fit and what `edit` changed
// is the one thing wrong. An edit to the artifact list itself would be overwritten.
std::vector<std::uint8_t> withManifest(const std::function<void(EvidenceManifest&)>& edit) {
  auto manifest = test::packageManifest();
  edit(manifest);
  return test::packageBytes(test::packageMembers(), manifest);
}

TEST(EvidenceVerificationTest, EachChangeGivesItsVerdictAndNamesWhatChanged) {
  // The usual manifest lists four artifacts. A changed or damaged one still counts as checked, a
  // missing one does not, and an extra member the manifest does not list adds nothing to the
  // count.
  const std::vector<Tamper> cases = {
      {"a byte of a member", [] { return withMembers([](auto& members) { members[0].bytes[5] = 'X'; }); },
       EvidenceVerdict::modified,
       u"changed: sources/source-001/original.txt (its size or SHA-256 is not the manifest's)", 4},
      {"a byte of the stored archive",
       [] {
         auto bytes = test::packageBytes(test::packageMembers(), test::packageManifest());
         // The source gets its own copy, so the reader can look up where README.txt lies while
         // `bytes` stays free to be changed.
         MemoryByteSource source(bytes);
         const auto readme = ZipReader::open(source, source.size())->find("README.txt");
         // Flips one bit in the middle of the README's stored data. The ZIP structure stays
         // readable, and the entry's CRC-32 is what fails.
         bytes[readme->dataOffset + readme->compressedSize / 2] ^= 0x20;
         return bytes;
       },
       EvidenceVerdict::modified, u"damaged: README.txt (its CRC-32 or size does not match the archive)", 4},
      {"the manifest's text",
       [] {
         auto manifest = test::packageManifest();
         auto members = test::packageMembers();
         // This list has the three members without README.txt, which is why three artifacts are
         // checked in this case.
         test::listArtifacts(manifest, members);
         manifest.artifacts[1].bytes += 1;
         // The text is made here and handed over ready, because packageBytes() would list the
         // artifacts anew and undo the wrong size.
         std::u16string text = writeEvidenceManifest(manifest);
         return test::packageBytes(members, manifest, nullptr, &text);
       },
       EvidenceVerdict::modified,
       u"changed: sources/source-001/records.jsonl (its size or SHA-256 is not the manifest's)", 3},
      {"a missing member",
       [] { return withMembers([](auto& members) { members.erase(members.begin() + 1); }); },
       EvidenceVerdict::incomplete, u"missing: sources/source-001/records.jsonl", 3},
      {"an extra member",
       [] { return withMembers([](auto& members) {
              // Added to the archive alone; the list in the manifest is made from the unchanged
              // members.
              members.push_back({"extra.txt", u"x", 0, "more"});
            }); },
       EvidenceVerdict::modified, u"not in the manifest: extra.txt", 4},
      {"a foreign ZIP",
       [] {
         MemorySink sink;
         ZipWriter writer(sink, test::kPackageCreated);
         (void)writer.addEntry("photo.jpg", std::vector<std::uint8_t>(100, 7));
         (void)writer.finish();
         return std::vector<std::uint8_t>(sink.bytes().begin(), sink.bytes().end());
       },
       EvidenceVerdict::incomplete, u"manifest.json is missing"},
      {"not a ZIP", [] { return test::randomBytes(5000, 1); }, EvidenceVerdict::modified,
       u"the archive is not a readable ZIP: no ZIP end record (not a ZIP archive, or damaged)"},
      {"empty", [] { return std::vector<std::uint8_t>(); }, EvidenceVerdict::incomplete,
       u"the archive is not a readable ZIP: the file is too short to be a ZIP archive"},
      {"a manifest of a newer schema",
       [] {
         auto manifest = test::packageManifest();
         std::u16string text = writeEvidenceManifest(manifest);
         // The searched text is 18 characters long and must match the writer's spacing exactly. If
         // it were not found, replace() would throw on the position npos.
         text.replace(text.find(u"\"schemaVersion\": 2"), 18, u"\"schemaVersion\": 4");
         return test::packageBytes(test::packageMembers(), manifest, nullptr, &text);
       },
       EvidenceVerdict::unsupported,
       u"manifest.json: manifest schema version 4 was written by a newer Varnek (this one reads up to 3) - "
       u"the "
       u"package is left as it is"},
      {"a complete claim over a partial source",
       [] { return withManifest([](auto& m) { m.sources[0].state = u"partial"; }); },
       EvidenceVerdict::modified,
       u"manifest.json: it says the package is complete, but a source, a result or its scope is not", 4},
      {"changed spans that leave other bytes than the source's around them",
       [] { return withManifest([](auto& m) {
              // Outside the span the source keeps bytes 10 to 40, which is 30, but the stored text
              // keeps 12 to 40, which is 28. The two must be equal.
              m.sources[0].ranges[0].changed = {{0, 10, 0, 12}};
            }); },
       EvidenceVerdict::modified,
       u"manifest.json: a range of source 1 keeps other bytes than the source's outside what it says "
       u"redaction changed",
       4},
      {"results naming a source it does not list",
       [] { return withManifest([](auto& m) { m.hits[0].source = 9, m.hits[1].source = 9; }); },
       EvidenceVerdict::modified, u"manifest.json: result 0 names source 9, which it does not list", 4},
      {"an inventory the manifest does not count",
       [] { return withManifest([](auto& m) { m.scope.counts.failed = 1; }); }, EvidenceVerdict::modified,
       u"manifest.json: the scope inventory holds 2 sources (2 searched, 0 failed, 1 with matches, 1 with "
       u"evidence) "
       u"- not what the manifest says (2 sources, 2 searched, 1 failed, 1 with matches, 1 with evidence)",
       4},
      {"an inventory the manifest counts otherwise where the sentence does not look",
       [] { return withManifest([](auto& m) { m.scope.counts.skipped = 1; }); }, EvidenceVerdict::modified,
       u"manifest.json: the scope inventory holds 2 sources (2 searched, 0 failed, 1 with matches, 1 with "
       u"evidence) - not what the manifest says (2 sources, 2 searched, 0 failed, 1 with matches, 1 with "
       u"evidence); they differ in skipped (0 in the inventory, 1 in the manifest)",
       4},
      {"an inventory line that names the wrong source",
       [] {
         return withMembers([](auto& members) {
           members[2].bytes = test::inventoryLine(1, ScopeOutcome::searched, 0, 2) + "\n" +
                              test::inventoryLine(2, ScopeOutcome::searched, 1, 0) + "\n";
         });
       },
       EvidenceVerdict::modified, u"changed: scope/sources.jsonl (its size or SHA-256 is not the manifest's)",
       4},
  };
  for (const auto& c : cases) {
    const auto result = verify(c.bytes());
    EXPECT_EQ(result.verdict, c.verdict) << c.what;
    ASSERT_FALSE(result.problems.empty()) << c.what;
    // Both sides are turned into UTF-8 so that a failure prints readable sentences.
    EXPECT_EQ(toUtf8(result.problems.front()), toUtf8(c.firstProblem)) << c.what;
    EXPECT_EQ(result.artifactsChecked, c.checked) << c.what;
  }
}

// A writer that read its manifest back hands it over with the bytes it stored: the package is verified
// with it only where the archive holds those very bytes.
TEST(EvidenceVerificationTest, AWrittenManifestStandsForTheArchivesOnlyWhenItsBytesAreTheSame) {
  auto m = test::packageManifest();
  auto members = test::packageMembers();
  test::listArtifacts(m, members);
  // The README is written while `m` lists the three members alone, the same order as in
  // packageBytes(). Otherwise its hash would differ from that of the README in the archive.
  members.push_back({"README.txt", u"readme", 0, "\xEF\xBB\xBF" + toUtf8(writeEvidenceReadme(m))});
  test::listArtifacts(m, members);
  EvidenceManifest readBack;
  // `readBack` receives the manifest as read again from the text just built, the pair a writer
  // hands over.
  const auto text = buildEvidenceManifest(m, &readBack);
  ASSERT_TRUE(text);
  const std::string stored = toUtf8(*text);
  const WrittenManifest written{stored, readBack};

  // The archive gets the very text kept in `stored`, so the manifest handed over may be used in
  // place of the archive's own.
  MemoryByteSource same(test::packageBytes(test::packageMembers(), test::packageManifest(), nullptr, &*text));
  const auto valid = verifyEvidencePackage(same, same.size(), {}, &written);
  EXPECT_EQ(valid.verdict, EvidenceVerdict::valid);
  EXPECT_EQ(valid.artifactsChecked, 4u);
  ASSERT_TRUE(valid.manifest);
  EXPECT_EQ(valid.manifest->artifacts.size(), m.artifacts.size());

  // The archive's manifest differs from what the writer stored: the archive's own is read and checked.
  auto changed = m;
  // One size in the archive's manifest is now wrong, while the one handed over still fits the
  // members. Trusting the latter would give "valid", so the verdict below shows which of them was
  // used.
  changed.artifacts[1].bytes += 1;
  const std::u16string changedText = writeEvidenceManifest(changed);
  MemoryByteSource other(
      test::packageBytes(test::packageMembers(), test::packageManifest(), nullptr, &changedText));
  const auto modified = verifyEvidencePackage(other, other.size(), {}, &written);
  EXPECT_EQ(modified.verdict, EvidenceVerdict::modified);
  ASSERT_FALSE(modified.problems.empty());
  EXPECT_EQ(modified.problems.front(),
            u"changed: sources/source-001/records.jsonl (its size or SHA-256 is not the manifest's)");
}

TEST(EvidenceVerificationTest, AMissingMemberIsAChangeWhenTheRecordedHashIsGiven) {
  const auto original = test::packageBytes(test::packageMembers(), test::packageManifest());
  const auto without = withMembers([](auto& members) { members.erase(members.begin() + 1); });
  // Without the recorded hash the same archive is merely incomplete, as the cases above show. With
  // it the archive is known to differ from the one saved, and the verdict becomes modified.
  const auto result = verify(without, hashOf(original));
  EXPECT_EQ(result.verdict, EvidenceVerdict::modified);
  // The hash mismatch comes first and the missing member second.
  ASSERT_EQ(result.problems.size(), 2u);
  EXPECT_EQ(result.problems[1], u"missing: sources/source-001/records.jsonl");
  // Two results naming an unlisted source make one problem.
  const auto twoResults = verify(withManifest([](auto& m) { m.hits[0].source = 9, m.hits[1].source = 9; }));
  EXPECT_EQ(twoResults.problems.size(), 1u);
}

TEST(EvidenceVerificationTest, TheInventoryIsCheckedLineByLineAndItsLastLineNeedsNoLineFeed) {
  const auto checkInventory = [](std::string inventory) {
    auto members = test::packageMembers();
    members[2].bytes = std::move(inventory);
    // The changed inventory goes in as a listed member, so the manifest has its right size and
    // hash. What is left to fail is the inventory's own content.
    return verify(test::packageBytes(members, test::packageManifest()));
  };
  const std::string first = test::inventoryLine(1, ScopeOutcome::searched, 1, 2);
  const std::string second = test::inventoryLine(2, ScopeOutcome::searched, 0, 0);
  EXPECT_EQ(checkInventory(first + "\n" + second).verdict, EvidenceVerdict::valid);
  const std::pair<std::string, std::u16string> cases[] = {
      {first + "\n" + test::inventoryLine(3, ScopeOutcome::searched, 0, 0) + "\n", u"line 2 is numbered 3"},
      {first + "\n" + test::inventoryLine(2, ScopeOutcome::searched, 1, 0) + "\n",
       u"line 2 names source 1, which does not name it back"},
      {test::inventoryLine(1, ScopeOutcome::searched, 0, 2) + "\n" + second + "\n",
       u"source 1 names line 1, which does not name it back"},
      {first + "\n{\"n\":\"2\",\"kind\":\"file\",\"outcome\":\"searched\"}\n",
       u"line 2: a line has a member of the wrong type"},
      {first + "\n{\"n\":2,\"kind\":\"File\",\"outcome\":\"searched\"}\n",
       u"line 2: a line has an unknown kind or outcome"},
      {first + "\n{\"n\":2,\"kind\":\"file\",\"outcome\":\"searched\",\"x\":1}\n",
       u"line 2: a line has a member this Varnek does not know"},
      {first + "\n" + std::string(65'537, ' ') + "\n", u"a line is longer than an inventory line may be"},
  };
  for (const auto& [inventory, problem] : cases) {
    const auto result = checkInventory(inventory);
    EXPECT_EQ(result.verdict, EvidenceVerdict::modified) << toUtf8(problem);
    // Exactly one problem: an inventory with a bad line is not also reported for counts that no
    // longer fit.
    ASSERT_EQ(result.problems.size(), 1u) << toUtf8(problem);
    EXPECT_EQ(result.problems[0], u"manifest.json: the scope inventory: " + problem);
  }
}

TEST(EvidenceVerificationTest, AnArchiveThatEndsEarlyIsIncomplete) {
  class ShortSource final : public ByteSource {
   public:
    Result<std::uint64_t> readAt(std::uint64_t offset, std::span<std::uint8_t>) override {
      // The read at the start fails with an error and a read at any other offset gives no bytes,
      // so the 1000 bytes promised below are not delivered.
      return offset == 0 ? Result<std::uint64_t>(makeError(ErrorKind::IoError, "test: read"))
                         : std::uint64_t{0};
    }
  } source;
  const auto result = verifyEvidencePackage(source, 1000, {});
  // A failed read does not show that the package was changed, so the verdict is incomplete and not
  // modified. The hash stays empty because the whole archive was not read.
  EXPECT_EQ(result.verdict, EvidenceVerdict::incomplete);
  EXPECT_EQ(result.problems, std::vector<std::u16string>{u"the archive could not be read to its end"});
  EXPECT_TRUE(result.archiveSha256.empty());
}

}  // namespace
}  // namespace qv
