/*
 * Checks how an evidence package on disk is opened and how its texts are unpacked into a folder.
 * The packages are built in memory by the fixture, written to a temporary folder and handed by
 * path to the functions under test. A failed open carries an error for the program and a sentence
 * for the reader, and unpacking answers with the paths of the texts.
 */
#include "evidence/store/EvidencePackageFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/text/utf/Utf.h"
#include "evidence/support/EvidenceTestData.h"
#include "evidence/support/PackageFixture.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

std::string asText(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

TEST(EvidencePackageFileTest, OpeningNamesWhyAPackageCannotBeRead) {
  test::TempFolder folder;
  folder.write("noise.zip", asText(test::randomBytes(3000, 1)));
  folder.write("foreign.zip", [] {
    MemorySink sink;
    ZipWriter writer(sink, test::kPackageCreated);
    (void)writer.addEntry("a.txt", std::vector<std::uint8_t>(10, 'a'));
    (void)writer.finish();
    return sink.bytes();
  }());
  const std::pair<std::string, std::u16string> cases[] = {
      {"noise.zip", u"the archive is not a readable ZIP: no ZIP end record (not a ZIP archive, or damaged)"},
      {"foreign.zip", u"manifest.json is missing or damaged"},
  };
  for (const auto& [name, sentence] : cases) {
    auto opened = openEvidencePackage(folder.wide(name));
    ASSERT_FALSE(opened) << name;
    // Both archives give the same error, so the cause can be told from problem() alone.
    EXPECT_EQ(opened.error(), makeError(ErrorKind::InvalidData, "evidence package"));
    EXPECT_EQ(opened.problem(), sentence);
  }
  const auto absent = openEvidencePackage(folder.wide("absent.zip"));
  ASSERT_FALSE(absent);
  EXPECT_TRUE(absent.problem().starts_with(u"the archive cannot be opened: ")) << toUtf8(absent.problem());
}

TEST(EvidencePackageFileTest, TextsAreExtractedOnceUnderSafeNames) {
  test::TempFolder folder;
  auto manifest = test::packageManifest();
  // The colon and the question mark become underscores and the trailing space goes, giving
  // app_2_.log. The file name then gets the source's number in front and .log behind, although the
  // name already ends so.
  manifest.sources[0].name = u"app:2?.log ";
  const auto members = test::packageMembers();
  folder.write("package.zip", asText(test::packageBytes(members, manifest)));
  const std::u16string out = folder.wide("Opened/ev-0000000000001000");
  auto paths = extractEvidenceForTabs(folder.wide("package.zip"), out);
  ASSERT_TRUE(paths);
  // Two of the three members come out, the scope inventory first and then the source's original
  // text; records.jsonl stays in the package.
  ASSERT_EQ(paths->size(), 2u);
  EXPECT_EQ((*paths)[0], out + u"/scope-inventory.jsonl");
  EXPECT_EQ((*paths)[1], out + u"/source-001 app_2_.log.log");
  EXPECT_EQ(folder.read("Opened/ev-0000000000001000/source-001 app_2_.log.log"), members[0].bytes);
  EXPECT_EQ(folder.read("Opened/ev-0000000000001000/scope-inventory.jsonl"), members[2].bytes);

  // A package never changes: a text already there is kept as it is.
  folder.write("Opened/ev-0000000000001000/source-001 app_2_.log.log", "kept");
  ASSERT_TRUE(extractEvidenceForTabs(folder.wide("package.zip"), out));
  EXPECT_EQ(folder.read("Opened/ev-0000000000001000/source-001 app_2_.log.log"), "kept");

  // Event logs only: no file text.
  auto events = test::packageManifest();
  events.scope.present = false;
  events.sources[0].kind = ManifestSourceKind::eventLog;
  events.hits.clear();
  // The archive holds records.jsonl but no original text and no scope, and the answer is success
  // with an empty list, not an error.
  folder.write("events.zip", asText(test::packageBytes({test::packageMembers()[1]}, events)));
  auto none = extractEvidenceForTabs(folder.wide("events.zip"), folder.wide("Opened/events"));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(EvidencePackageFileTest, SafeNamesDropWhatFileSystemsRefuse) {
  // Each refused character, the control character included, becomes one underscore. Trailing dots
  // and spaces are cut instead, and a name left empty by that becomes "source".
  EXPECT_EQ(safeSourceFileName(u"a<b>c|d\"e/f\\g*h\x01"), u"a_b_c_d_e_f_g_h_");
  EXPECT_EQ(safeSourceFileName(u"name. . "), u"name");
  EXPECT_EQ(safeSourceFileName(u" ..."), u"source");
  EXPECT_EQ(safeSourceFileName(std::u16string(100, u'x')).size(), 80u);
}

}  // namespace
}  // namespace qv
