// The texts of Detect from Content and Explain Format Resolution on small samples: a file the
// detector knows, plain words, a file a custom profile names, and the sentences the facts append.

#include "app/formats/FormatReports.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>

#include "core/text/utf/Utf.h"
#include "formats/custom/CustomFormatStore.h"
#include "formats/resolution/ChooseFormat.h"
#include "support/files/TempFolder.h"
#include "support/records/FormatProfileText.h"

namespace qv::app {
namespace {

// Short sample texts are resolved to a format and the wording of the two reports is compared with
// the expected sentences. The content goes in as a string, so paths such as /logs/data.csv are
// only names and need no file on disk. The resolved value carries both the format in use and what
// the content alone suggests; the detection report compares the two and offers a View As button
// only where they differ.
constexpr std::u16string_view kReportCsvSample =
    u"time,level,message\n2026-01-02,INFO,start\n2026-01-02,WARN,slow\n"
    u"2026-01-03,INFO,done\n2026-01-03,ERROR,failed\n";
// Ends the detail text of the detection reports; the leading space joins it to the sentence
// before.
constexpr std::u16string_view kReportDetectionSays =
    u" Detection ignores View As and .varnek files; it changes nothing by itself.";

// Leaves the tests only the inputs they vary: path, content, View As choice and custom profiles.
// The other arguments are passed empty.
DetectedFormat resolveForReport(std::u16string_view path, std::u16string_view head,
                                std::optional<FormatReference> viewAs = std::nullopt,
                                const ICustomProfiles* profiles = nullptr) {
  return chooseFormatForFile(path, head, u"", viewAs, profiles, nullptr, std::nullopt);
}

TEST(FormatReportsTest, DetectedFormatInUseOffersOnlyCancel) {
  const DetectedFormat resolved = resolveForReport(u"/logs/data.csv", kReportCsvSample);
  ASSERT_EQ(resolved.format.kind, kFormatCsv);
  const DetectFromContentReport report = detectFromContentReport(resolved, nullptr);
  EXPECT_EQ(report.title, u"Detect from Content");
  EXPECT_EQ(report.mainText, u"By its content this file is CSV (comma).");
  // The confidence figure and the evidence wording are left open. Only the frame around them is
  // fixed, so a changed detector score does not break the test.
  EXPECT_TRUE(report.detail.starts_with(u"Content detector: CSV (comma) - confidence "))
      << toUtf8(report.detail);
  EXPECT_NE(report.detail.find(u")\nEvidence: "), std::u16string::npos) << toUtf8(report.detail);
  EXPECT_TRUE(report.detail.ends_with(u"\n\nIn use: CSV (comma) (Auto-detected)." +
                                      std::u16string(kReportDetectionSays)))
      << toUtf8(report.detail);
  // The detected format is already in use, so there is nothing to switch to.
  EXPECT_FALSE(report.viewAsButton);
}

TEST(FormatReportsTest, ViewAsAnotherFormatOffersTheDetectedOne) {
  const DetectedFormat resolved =
      resolveForReport(u"/logs/data.csv", kReportCsvSample, FormatReference{kFormatText, {}});
  const DetectFromContentReport report = detectFromContentReport(resolved, nullptr);
  // View As decides the format in use but does not hide what the content suggests: Plain Text is
  // in use and CSV is still proposed.
  EXPECT_EQ(report.proposal.kind, kFormatCsv);
  ASSERT_TRUE(report.viewAsButton);
  EXPECT_EQ(*report.viewAsButton, u"&View As CSV (comma)");
  EXPECT_TRUE(report.detail.ends_with(u"In use: Plain Text (View As (this session))." +
                                      std::u16string(kReportDetectionSays)));
}

// Nothing matched and the fallback is in use, so proposal and current format are both Plain Text
// and no button is offered.
TEST(FormatReportsTest, PlainWordsMatchNoFormat) {
  const DetectFromContentReport report =
      detectFromContentReport(resolveForReport(u"/logs/notes.txt", u"some plain words\nand more\n"), nullptr);
  EXPECT_EQ(report.mainText, u"The content matches no format: Plain Text.");
  EXPECT_EQ(report.detail, u"Content detector: nothing matched\n\nIn use: Plain Text (Fallback)." +
                               std::u16string(kReportDetectionSays));
  EXPECT_FALSE(report.viewAsButton);
}

TEST(FormatReportsTest, ProfileThatNamesTheFileIsProposed) {
  test::TempFolder temp;
  std::filesystem::create_directories(temp.path("Formats"));
  temp.write("Formats/a.vnkformat.json",
             test::profileText("app-log", R"(, "fileMatch": {"extensions": ["applog"]})"));
  CustomFormatStore store(temp.wide("Formats"));
  ASSERT_TRUE(store.reload());
  // The words alone match no format, so only the extension applog can lead to the profile. Viewing
  // as Plain Text keeps the profile out of use, which is what makes the button appear.
  const DetectedFormat resolved =
      resolveForReport(u"/logs/x.applog", u"some plain words\n", FormatReference{kFormatText, {}}, &store);
  // The content source is kept apart from the View As choice that decided the format.
  ASSERT_EQ(resolved.contentSource, FormatSource::ProfileAssociation);
  // The report gets the same store, from which it can turn the id app-log into the display name N
  // app-log.
  const DetectFromContentReport report = detectFromContentReport(resolved, &store);
  EXPECT_EQ(report.mainText, u"By its content this file is N app-log.");
  EXPECT_NE(
      report.detail.find(u"\nThe custom profile N app-log names files like this one.\n\nIn use: Plain Text"),
      std::u16string::npos)
      << toUtf8(report.detail);
  EXPECT_EQ(report.proposal.customId, u"app-log");
  // An empty optional compares unequal to the text, so a missing button fails here without a check
  // of its own.
  EXPECT_EQ(report.viewAsButton, u"&View As N app-log");
}

TEST(FormatReportsTest, ResolutionReportAppendsTheViewAsAndSafeModeSentences) {
  const DetectedFormat resolved =
      resolveForReport(u"/logs/data.csv", kReportCsvSample, FormatReference{kFormatText, {}});
  // With no flags set the report is the base text that the second one is measured against.
  const std::u16string plain = formatResolutionReport(resolved, u"/logs/data.csv", nullptr, {});
  EXPECT_TRUE(
      plain.starts_with(u"File:      /logs/data.csv\nFormat:    Plain Text (builtin:text)\n"
                        u"Source:    View As (this session)\n"))
      << toUtf8(plain);
  EXPECT_EQ(plain.find(u"Safe mode"), std::u16string::npos);

  const std::u16string both = formatResolutionReport(resolved, u"/logs/data.csv", nullptr, {true, true});
  // Building the expectation from the plain report proves that the flags only append, in this
  // fixed order, and change nothing above.
  EXPECT_EQ(
      both,
      plain +
          u"\nA .varnek changed after you chose View As: the View As choice stays until you choose Auto.\n"
          u"\nSafe mode: .varnek files are not read.\n");
  // The title shows the file name without its folder.
  EXPECT_EQ(formatResolutionTitle(u"/logs/data.csv"), u"Format Resolution - data.csv");
}

}  // namespace
}  // namespace qv::app
