/*
 * Checks the copy of an evidence package that is made for handing on. Originals are built in a
 * temporary folder from fixture members and a manifest, writeShareableEvidence writes the copy to
 * "out", and the copy is then searched as plain text and verified like any package. The other
 * tests cover what stops a copy: a missing or altered member and a file name already in use. They
 * also check what is left in "out" afterwards.
 */
#include "evidence/share/ShareableEvidence.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "evidence/package/EvidencePackageId.h"
#include "evidence/store/EvidencePackageFile.h"
#include "evidence/support/EvidenceTestData.h"
#include "evidence/support/PackageFixture.h"
#include "evidence/verify/EvidenceVerification.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// Texts to search for in the decompressed archive. They are unusual enough that finding one means
// it was carried over.
constexpr std::string_view kLocalPath = "/srv/host-7/secret/app.log";
constexpr std::string_view kFileId = "00000000000000aa-0123456789abcdef0123456789abcdef";
// 64 characters, the length of a SHA-256 in hex. The copy must repeat this text as the hash of its
// original.
const std::u16string kGivenSha(64, u'c');

// An original whose manifest and inventory name local paths, file identities and its node.
std::vector<test::PackageMember> identifyingMembers() {
  auto members = test::packageMembers();
  ScopeInventoryLine first;
  first.n = 1;
  first.name = u"app.log";
  first.path = utf8ToUtf16(kLocalPath);
  first.fileId = utf8ToUtf16(kFileId);
  first.matches = 2;
  first.evidenceSource = 1;
  // The second line repeats the path and file identity but has no matches and no evidence source,
  // so a line for a file without evidence must lose them as well.
  ScopeInventoryLine second = first;
  second.n = 2;
  second.matches = 0;
  second.evidenceSource = 0;
  // Member 2 is the inventory. Its last line has no line break, so a rewrite that handles just
  // ended lines would miss it.
  members[2].bytes =
      writeScopeInventoryLine(first) + "\n" + writeScopeInventoryLine(second);  // last line unended
  return members;
}

// Puts a recognisable text in the fields that point to a machine, run, client or source, so that
// the copy can be searched for each of them.
EvidenceManifest identifyingManifest() {
  auto m = test::packageManifest();
  m.origin = {u"node-secret", u"run-secret"};
  m.createdBy.client = u"client-secret";
  m.sources[0].path = utf8ToUtf16(kLocalPath);
  m.sources[0].fileId = utf8ToUtf16(kFileId);
  m.sources[0].sourceId = u"source-secret";
  m.limitations = {u"one"};
  return m;
}

// Every member of the archive, decompressed, one after the other.
std::string allText(const std::u16string& path) {
  auto opened = openEvidencePackage(path);
  EXPECT_TRUE(opened);
  if (!opened) return {};
  std::string text;
  for (const auto& entry : (*opened)->reader.entries()) {
    // Reads up to 1 GiB a member. Names and paths have to be looked for in the unpacked bytes, as
    // compression would hide them.
    auto bytes = (*opened)->reader.readAll(entry, 1u << 30);
    EXPECT_TRUE(bytes) << entry.name;
    if (bytes) text.append(bytes->begin(), bytes->end());
  }
  return text;
}

class ShareableEvidenceTest : public ::testing::Test {
 protected:
  // With `written` the manifest still describes `members` while the archive holds `written`, which
  // is how a test gets a package that disagrees with its manifest. Each call replaces
  // original.zip, so an earlier result's path then leads to the new file.
  std::u16string original(const std::vector<test::PackageMember>& members, const EvidenceManifest& manifest,
                          const std::vector<test::PackageMember>* written = nullptr) {
    const auto bytes = test::packageBytes(members, manifest, written);
    folder.write("original.zip", std::string(bytes.begin(), bytes.end()));
    // Does nothing if the folder exists, so a test can call original() again.
    std::filesystem::create_directories(folder.path("out"));
    return folder.wide("original.zip");
  }
  test::TempFolder folder;
};

TEST_F(ShareableEvidenceTest, TheCopyKeepsTheFilesButNoPathIdentityOrNode) {
  const auto path = original(identifyingMembers(), identifyingManifest());
  ASSERT_NE(allText(path).find(kLocalPath), std::string::npos);  // the original does name them
  auto copy = writeShareableEvidence(path, kGivenSha, folder.wide("out"), test::kPackageCreated + 5);
  ASSERT_TRUE(copy) << toUtf8(copy.problem());
  const std::string text = allText(*copy);
  for (const std::string_view secret :
       {kLocalPath, kFileId, std::string_view("node-secret"), std::string_view("run-secret"),
        std::string_view("client-secret"), std::string_view("source-secret")}) {
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
  }
  EXPECT_NE(text.find("line two ERROR again"), std::string::npos);  // the evidence itself is kept

  // The helper reads by a path inside the folder, so the folder and the separator after it are cut
  // off. The copy is verified from memory.
  test::MemoryByteSource source([&] {
    const std::string bytes = folder.read(toUtf8(copy->substr(folder.wide().size() + 1)));
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  }());
  const auto verification = verifyEvidencePackage(source, source.size(), {});
  EXPECT_EQ(verification.verdict, EvidenceVerdict::valid);
  ASSERT_TRUE(verification.manifest);
  const auto& m = *verification.manifest;
  EXPECT_TRUE(m.shareable);
  EXPECT_EQ(m.derivedFrom.packageId, u"ev-0000000000001000");
  EXPECT_EQ(m.derivedFrom.archiveSha256, kGivenSha);  // as given, not checked
  // The original's own limitation stays first and the one about sharing is added after it.
  EXPECT_EQ(m.limitations, (std::vector<std::u16string>{u"one", std::u16string(kShareableLimitation)}));
  EXPECT_TRUE(verification.inventoryCounts.has_value());
  // One line as sha256sum writes it for binary files: the hash, a blank, an asterisk and the name.
  // The name has no folder, so the line stays true when both files are moved together.
  const std::string sidecar = folder.read(toUtf8(copy->substr(folder.wide().size() + 1)) + ".sha256");
  EXPECT_EQ(sidecar, toUtf8(verification.archiveSha256) + " *" + toUtf8(m.packageId) + ".zip\n");

  // A copy of the copy names the first copy.
  auto second = writeShareableEvidence(*copy, verification.archiveSha256, folder.wide("out"),
                                       test::kPackageCreated + 9);
  ASSERT_TRUE(second);
  auto opened = openEvidencePackage(*second);
  ASSERT_TRUE(opened);
  EXPECT_EQ((*opened)->manifest.derivedFrom.packageId, m.packageId);
}

TEST_F(ShareableEvidenceTest, MissingMembersAndTakenNames) {
  // Without the original's README the copy is still made: the README is always written anew.
  const auto members = test::packageMembers();
  const auto manifest = test::packageManifest();
  const auto noReadme = test::packageBytes(members, manifest, nullptr, nullptr, false);
  folder.write("no-readme.zip", std::string(noReadme.begin(), noReadme.end()));
  std::filesystem::create_directories(folder.path("out"));
  // Makes sure that the fixture did leave the README out; otherwise the copy below would prove
  // nothing.
  ASSERT_FALSE(openEvidencePackage(folder.wide("no-readme.zip")).value()->reader.find("README.txt"));
  const auto plain = writeShareableEvidence(folder.wide("no-readme.zip"), kGivenSha, folder.wide("out"),
                                            test::kPackageCreated);
  ASSERT_TRUE(plain) << toUtf8(plain.problem());

  // The manifest lists all members, but member 1 is not in the archive.
  std::vector<test::PackageMember> noRecords = {members[0], members[2]};
  const auto unwritten = writeShareableEvidence(original(members, manifest, &noRecords), kGivenSha,
                                                folder.wide("out"), test::kPackageCreated);
  ASSERT_FALSE(unwritten);
  EXPECT_EQ(unwritten.problem(), u"the copy could not be written in " + folder.wide("out"));

  // The next id's file exists already: it is left as it was.
  const std::u16string taken = newEvidencePackageId(test::kPackageCreated);
  // Ids count up in hex after "ev-", so the copy is expected to take the number after `taken`:
  // ...10ff would be followed by ...1100. Another id drawn in between would shift it, and the file
  // below would no longer be in the way.
  const std::u16string next = format(u"ev-{:016x}", std::stoull(toUtf8(taken.substr(3)), nullptr, 16) + 1);
  folder.write("out/" + toUtf8(next) + ".zip", "someone else's");
  const auto taken2 = writeShareableEvidence(original(members, manifest), kGivenSha, folder.wide("out"),
                                             test::kPackageCreated);
  ASSERT_FALSE(taken2);
  EXPECT_EQ(taken2.problem(), u"the copy did not verify, or a file of that name exists");
  EXPECT_EQ(folder.read("out/" + toUtf8(next) + ".zip"), "someone else's");
  // The unfinished file must be gone too, not just the finished one.
  EXPECT_FALSE(std::filesystem::exists(folder.path("out/" + toUtf8(next) + ".zip.partial")));
}

// An original whose inventory or log text was altered after it was saved (its CRC-32 made to fit) is
// never handed on as a copy that verifies.
TEST_F(ShareableEvidenceTest, AChangedOriginalIsRefusedAndNoCopyIsLeft) {
  const auto members = identifyingMembers();
  // Index 2 is the inventory and 0 a log text. The word is one that occurs in the member, and
  // changing its first letter keeps the length, so the size cannot give the change away.
  const std::pair<std::size_t, std::string> cases[] = {{2, "app"}, {0, "line"}};
  for (const auto& [changed, word] : cases) {
    auto altered = members;
    const auto at = altered[changed].bytes.find(word);
    ASSERT_NE(at, std::string::npos);
    altered[changed].bytes[at] = 'X';
    // The manifest is made from the unchanged members and the archive from the altered ones.
    const auto path = original(members, identifyingManifest(), &altered);
    auto copy = writeShareableEvidence(path, kGivenSha, folder.wide("out"), test::kPackageCreated + 7);
    // *copy is evaluated only if the assertion fails, that is when there is a copy to name.
    ASSERT_FALSE(copy) << toUtf8(*copy);
    EXPECT_EQ(copy.error(), makeError(ErrorKind::InvalidData, "evidence package"));
    EXPECT_EQ(copy.problem(), u"the package was changed after it was saved (" +
                                  utf8ToUtf16(members[changed].path) +
                                  u" is not the file its manifest lists) - Verify says what is wrong");
    // Neither a package, a partial file nor a hash file may stay behind. This also leaves the
    // folder empty for the next case.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path("out")));
  }
}

}  // namespace
}  // namespace qv
