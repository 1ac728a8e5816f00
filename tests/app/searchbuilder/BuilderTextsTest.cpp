// The builder's own texts and readings: number fields, the normalization caption, the scope key and the
// folder estimate's sentence in its three forms.

#include <gtest/gtest.h>

#include "app/searchbuilder/BuilderTexts.h"
#include "formats/catalogue/BuiltinFormats.h"

namespace qv::app {
namespace {

TEST(BuilderTextsTest, NumberFieldsKeepOnlySmallPlainNumbers) {
  // Up to six digits and nothing else. A seventh digit, a sign, a letter or a space gives 0, the
  // same as an empty field.
  const std::pair<std::u16string, std::uint32_t> cases[] = {
      {u"2", 2}, {u"123456", 123'456}, {u"2a", 0}, {u"-1", 0}, {u"1234567", 0}, {u"", 0}, {u" 3", 0},
  };
  for (const auto& [text, value] : cases)
    EXPECT_EQ(parseSmallNumber(text), value) << std::string(text.begin(), text.end());
}

TEST(BuilderTextsTest, NormalizationCaptionListsTheStepsInOrder) {
  EXPECT_EQ(normalizationText({}), u"as is");
  EXPECT_EQ(normalizationText({{NormalizeOp::Trim, {}},
                               {NormalizeOp::RemovePrefix, u"REQ-"},
                               {NormalizeOp::Lower, {}},
                               {NormalizeOp::Number, {}}}),
            u"trim, strip REQ-, lowercase, as number");
}

TEST(BuilderTextsTest, ScopeKeyChangesOnlyWithWhatTheEstimateReads) {
  SearchDraft draft;
  SearchSource folder;
  folder.kind = SourceKind::folder;
  folder.path = u"/logs";
  SearchSource open;
  draft.sources = {folder, open};
  const std::u16string key = builderScopeKey(draft);
  // In the literal, \x1F ends at the slash, which is no hex digit. The folder gives its fields
  // between bars; the second source, left at its defaults, adds only its \x1F.
  EXPECT_EQ(key, u"\x1F/logs|true|||true|false|\x1F");
  SearchDraft conditionChanged = draft;
  conditionChanged.condition.children.push_back(DraftCondition{});
  EXPECT_EQ(builderScopeKey(conditionChanged), key);
  SearchDraft masksChanged = draft;
  masksChanged.sources[0].include = u"*.log";
  EXPECT_NE(builderScopeKey(masksChanged), key);
}

TEST(BuilderTextsTest, EstimateTextTellsFilesArchivesAndTheReading) {
  SearchSource folder;
  folder.kind = SourceKind::folder;
  ScopeEstimate one;
  one.files = 1;
  one.knownLogicalBytes = 100;
  const std::u16string files = estimateText(one, folder);
  // 35 characters reach just to the first digit of the size, which leaves its rounding and unit
  // open.
  EXPECT_EQ(files.substr(0, 35), u"1 file, 0 compressed logs - about 1");
  EXPECT_TRUE(files.ends_with(u" to read - light")) << std::string(files.begin(), files.end());

  ScopeEstimate archives = one;
  // The folder source does not ask for archives yet, so those found are only reported, with the
  // weight they would add, and the sentence goes on to this search alone.
  archives.archivesFound = 3;
  archives.expandedWeight = ScopeWeight::moderate;
  archives.compressedSourcesExcludedByScope = 2;
  archives.truncated = true;
  const std::u16string notSearched = estimateText(archives, folder);
  EXPECT_TRUE(notSearched.starts_with(u"3 archives here ("));
  EXPECT_NE(notSearched.find(u") not searched - Archive contents adds them (moderate). This search: about "),
            std::u16string::npos);
  EXPECT_TRUE(notSearched.ends_with(
      u"; 2 compressed logs not searched (counted up to the folder search's file limit)"));

  // The same estimate now takes the other form: the count comes from archivesInScope, 1, and no
  // longer from archivesFound, 3.
  folder.archives = true;
  archives.archivesInScope = 1;
  archives.eligibleEntries = 1;
  archives.notListedWithoutDecompressing = 1;
  const std::u16string inScope = estimateText(archives, folder);
  EXPECT_TRUE(inScope.starts_with(u"Archive contents: 1 archive ("));
  EXPECT_NE(
      inScope.find(u"), 1 entry to search + those of 1 archive listed only while searched (a compressed "
                   u"TAR, a RAR); in all about "),
      std::u16string::npos);
}

TEST(BuilderTextsTest, FormatFilterTextNamesTheFirstFormatAndWarnsOfAMissingCustomOne) {
  // Taken from the catalogue so that the test holds whichever format comes first.
  const BuiltinFormat& first = builtinFormats()[0];
  const std::u16string builtin = u"builtin:" + std::u16string(first.key);
  EXPECT_EQ(formatFilterText({}, nullptr), u"Any format");
  EXPECT_EQ(formatFilterText({std::u16string(kEventLogFormatId)}, nullptr), u"Event logs");
  // Two ids show the first by its short name and the rest as +1. The warning comes from
  // custom:deleted, which is not found.
  EXPECT_EQ(formatFilterText({builtin, u"custom:deleted"}, nullptr),
            u"\u26A0 " + std::u16string(first.shortName) + u" +1 (not installed)");
  // An unknown id on its own is shown as it stands, without the warning sign.
  EXPECT_EQ(formatFilterText({u"builtin:no-such-format"}, nullptr), u"builtin:no-such-format");

  const std::vector<FormatChoice> open = formatChoices(true, nullptr);
  ASSERT_FALSE(open.empty());
  EXPECT_EQ(open[0].text, u"Event logs and the systemd journal (event tabs)");
  EXPECT_EQ(formatChoices(false, nullptr).size(), open.size() - 1);
}

TEST(BuilderTextsTest, MultiEntryArchivesAreToldByName) {
  EXPECT_TRUE(isMultiEntryArchivePath(u"/x/logs.zip"));
  EXPECT_TRUE(isMultiEntryArchivePath(u"history.tar.gz"));
  // A plain .gz holds one log and a .tar.gz can hold many, so the ending .gz alone does not
  // decide.
  EXPECT_FALSE(isMultiEntryArchivePath(u"app.log.2.gz"));
  EXPECT_FALSE(isMultiEntryArchivePath(u"app.log"));
  // The ellipsis counts towards the limit: 3 letters and the mark make 4. Text of exactly 4 stays
  // whole.
  EXPECT_EQ(shortenText(u"abcdef", 4), u"abc\u2026");
  EXPECT_EQ(shortenText(u"abcd", 4), u"abcd");
}

}  // namespace
}  // namespace qv::app
