/*
 * Pins the table of built-in formats and the small vocabularies around it: keys, extensions,
 * capabilities, separators, field roles, level words and format ids. A kind is an index into the
 * table, and the lookups by key or extension lead to or start from that index. Most checks compare
 * fixed words and numbers, so a change to the table has to be repeated here on purpose.
 */
#include "formats/catalogue/BuiltinFormats.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "formats/catalogue/FormatReference.h"
#include "formats/catalogue/SemanticRole.h"

namespace qv {
namespace {

TEST(BuiltinFormatsTest, EveryEntrySitsAtItsKindAndNothingIsPlanned) {
  auto all = builtinFormats();
  ASSERT_EQ(all.size(), 39u);
  for (const auto& entry : all) {
    // Compares addresses, not contents: the lookup must hand out the table's own entry, which also
    // proves that the entry is found under the kind it names.
    EXPECT_EQ(&builtinFormatInfo(entry.kind), &entry);
    EXPECT_NE(entry.status, FormatStatus::Planned) << toUtf8(entry.key);
    // A separator is present exactly for the delimited family, except for the general delimited
    // kind, whose entry fixes none.
    EXPECT_EQ(entry.delimiter != nullptr,
              entry.family == FormatFamily::Delimited && entry.kind != kFormatDelimited)
        << toUtf8(entry.key);
  }
}

// 38 is the last of the 39 kinds and 39 the first number past them. Any number outside falls back
// to plain text, so callers always get a valid entry.
TEST(BuiltinFormatsTest, KindsOutsideTheCatalogueGivePlainText) {
  EXPECT_EQ(builtinFormatInfo(38).key, u"custom");
  EXPECT_EQ(builtinFormatInfo(39).key, u"text");
  EXPECT_EQ(builtinFormatInfo(65535).key, u"text");
}

TEST(BuiltinFormatsTest, LooksUpByKeyAndExtension) {
  struct Case {
    std::u16string_view key;
    FormatKind kind;
    std::u16string_view extension;  // one the kind claims
    std::uint32_t capabilities;
  };
  // The last column is the complete bit mask, so gaining or losing any single capability fails the
  // row. "JSONL" and "LOG" are in capitals to show that case does not matter for keys or
  // extensions. An empty extension means the row has none to check.
  constexpr Case kCases[] = {
      {u"text", 0, u"LOG", 0x010},          {u"JSONL", 2, u"ndjson", 0x0DF},
      {u"csv-semicolon", 7, u"csv", 0x09F}, {u"tsv", 8, u"tab", 0x09F},
      {u"ini", 14, u"inf", 0x097},          {u"cri", 24, u"", 0x19F},
      {u"fix", 34, u"fix", 0x29F},          {u"x12", 36, u"837", 0x09F},
      {u"edifact", 37, u"edi", 0x09F},      {u"qlik-script-trace", 33, u"", 0x19F},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(toUtf8(c.key));
    EXPECT_EQ(builtinFormatKindFromKey(c.key), c.kind);
    EXPECT_EQ(builtinFormatInfo(c.kind).capabilities, c.capabilities);
    if (!c.extension.empty()) {
      EXPECT_TRUE(builtinFormatHasExtension(c.kind, c.extension));
    }
  }
  // A key must match as a whole; starting with a known one is not enough.
  EXPECT_FALSE(builtinFormatKindFromKey(u"csv2"));
  // The two aliases stand for their formats wherever a key is read.
  EXPECT_EQ(builtinFormatKindFromKey(u"NDJSON"), kFormatJsonl);
  EXPECT_EQ(builtinFormatKindFromKey(u"plain"), kFormatText);
  // The beginning of a claimed extension is no match, and an empty extension is none either.
  EXPECT_FALSE(builtinFormatHasExtension(kFormatXml, u"xm"));
  EXPECT_FALSE(builtinFormatHasExtension(kFormatCri, u""));
}

TEST(BuiltinFormatsTest, DelimitedKindsCarryTheirSeparators) {
  const DelimiterSpec* tsv = builtinFormatInfo(kFormatTsv).delimiter;
  ASSERT_NE(tsv, nullptr);
  EXPECT_EQ(tsv->delimiter, u'\t');
  // Zero stands where a quote character would be, in contrast to the PostgreSQL entry below.
  EXPECT_EQ(tsv->quote, 0);
  const DelimiterSpec* iis = builtinFormatInfo(kFormatIis).delimiter;
  ASSERT_NE(iis, nullptr);
  EXPECT_EQ(iis->delimiter, u' ');
  // Column names of an IIS log come from its "#Fields:" line, not from a first data row, so no
  // header is expected.
  EXPECT_EQ(iis->header, HeaderMode::None);
  const DelimiterSpec* pg = builtinFormatInfo(kFormatPgCsv).delimiter;
  ASSERT_NE(pg, nullptr);
  EXPECT_EQ(pg->quote, u'"');
  EXPECT_EQ(pg->header, HeaderMode::None);
  EXPECT_EQ(builtinFormatInfo(kFormatDelimited).delimiter, nullptr);
}

// A capability has two names that may differ, a word and a JSON member: Inspector is "inspector"
// in one and "fields" in the other. Empty text means that the capability has no name of that sort.
TEST(BuiltinFormatsTest, CapabilityNames) {
  EXPECT_EQ(capabilityWord(FormatCapability::Inspector), u"inspector");
  EXPECT_EQ(capabilityJsonMember(FormatCapability::Inspector), u"fields");
  EXPECT_EQ(capabilityJsonMember(FormatCapability::Table), u"");
  EXPECT_EQ(capabilityWord(FormatCapability::SohSeparated), u"");
  EXPECT_EQ(formatFamilyKey(FormatFamily::KeyValue), u"keyValue");
  EXPECT_EQ(formatCategoryName(FormatCategory::Protocols), u"Protocols");
}

TEST(SemanticRoleTest, KeysAndFieldNames) {
  EXPECT_EQ(parseSemanticRole(u"Timestamp"), SemanticRole::Timestamp);
  EXPECT_EQ(parseSemanticRole(u"TIMESTAMP"), SemanticRole::Timestamp);
  EXPECT_EQ(parseSemanticRole(u"exception"), SemanticRole::Exception);
  // Only role keys are read here. "time" may well name a field, but it is not the key of a role.
  EXPECT_FALSE(parseSemanticRole(u"time"));
  EXPECT_EQ(semanticRoleKey(SemanticRole::None), u"");
  // A number that stands for no keyed role gives empty text.
  EXPECT_EQ(semanticRoleKey(static_cast<SemanticRole>(18)), u"");
  EXPECT_EQ(semanticRoleKey(SemanticRole::Destination), u"destination");

  struct Case {
    std::u16string_view name;
    SemanticRole role;
  };
  // Case does not count, but the name must match as a whole: "times" has no role, and "msg " fails
  // because the trailing space is not trimmed.
  constexpr Case kNames[] = {
      {u"@timestamp", SemanticRole::Timestamp},
      {u"Log.Level", SemanticRole::Severity},
      {u"@mt", SemanticRole::Message},
      {u"SourceContext", SemanticRole::Logger},
      {u"cs-host", SemanticRole::Host},
      {u"session_id", SemanticRole::Correlation},
      {u"time-taken", SemanticRole::Duration},
      {u"sc-status", SemanticRole::Status},
      {u"c-ip", SemanticRole::Source},
      {u"s-ip", SemanticRole::Destination},
      {u"@x", SemanticRole::Exception},
      {u"cs-username", SemanticRole::User},
      {u"times", SemanticRole::None},
      {u"", SemanticRole::None},
      {u"msg ", SemanticRole::None},
  };
  for (const auto& c : kNames) EXPECT_EQ(roleFromFieldName(c.name), c.role) << toUtf8(c.name);
}

TEST(SemanticRoleTest, LevelWordsGiveSyslogSeverities) {
  struct Case {
    std::u16string_view word;
    std::optional<double> severity;
  };
  // The numbers are syslog severities, where 0 is the most severe. Since "panic" really is 0, an
  // unknown word needs an empty optional and not a zero. Words are taken exactly, so a colon or a
  // leading space spoils the match, and the digit "3" is not a word.
  const Case kCases[] = {
      {u"WARNING", 4},
      {u"Fatal", 2},
      {u"ERR", 3},
      {u"Notice", 5},
      {u"panic", 0},
      {u"ftl", 2},
      {u"verbose", 7},
      {u"informational", 6},
      {u"Error:", std::nullopt},
      {u" error", std::nullopt},
      {u"3", std::nullopt},
      {u"", std::nullopt},
  };
  for (const auto& c : kCases) EXPECT_EQ(severityFromWord(c.word), c.severity) << toUtf8(c.word);
}

TEST(SemanticRoleTest, SameWordNoCaseFoldsBeyondAscii) {
  EXPECT_TRUE(sameWordNoCase(u"LEVEL", u"level"));
  EXPECT_TRUE(sameWordNoCase(u"\u00C9T\u00C9", u"\u00E9t\u00E9"));
  EXPECT_FALSE(sameWordNoCase(u"level", u"levels"));
  // The two brackets are 0x5B and 0x7B, exactly 0x20 apart like a capital and its small letter.
  EXPECT_FALSE(sameWordNoCase(u"a[", u"a{"));  // not folded by a blind 0x20 flip
}

TEST(FormatReferenceTest, IdTextsRoundTrip) {
  // The custom id becomes part of the text only for the custom kind; a built-in kind is written by
  // its key.
  EXPECT_EQ(formatIdText(kFormatCustom, u"web.access"), u"custom:web.access");
  EXPECT_EQ(formatIdText(kFormatCsv, u""), u"builtin:csv");

  auto csv = formatIdFromText(u"builtin:csv");
  ASSERT_TRUE(csv);
  EXPECT_EQ(csv->kind, kFormatCsv);
  auto custom = formatIdFromText(u"custom:web.access");
  ASSERT_TRUE(custom);
  EXPECT_EQ(custom->customId, u"web.access");
  // The strict reader wants a prefix and a complete id: "custom" without an id names no format, a
  // capital in a custom id is refused, and a bare key has no prefix.
  EXPECT_FALSE(formatIdFromText(u"builtin:custom"));
  EXPECT_FALSE(formatIdFromText(u"custom:Web"));
  EXPECT_FALSE(formatIdFromText(u"csv"));

  // The lenient reader also takes bare keys, aliases and a prefix in capitals. It still refuses
  // "custom" without an id, and an id that starts with a digit.
  EXPECT_EQ(parseFormatReference(u"NDJSON")->kind, kFormatJsonl);
  EXPECT_EQ(parseFormatReference(u"plain")->kind, kFormatText);
  EXPECT_EQ(parseFormatReference(u"CUSTOM:my-fmt")->customId, u"my-fmt");
  EXPECT_FALSE(parseFormatReference(u"custom"));
  EXPECT_FALSE(parseFormatReference(u"custom:"));
  EXPECT_FALSE(parseFormatReference(u"custom:9x"));

  EXPECT_TRUE(sameFormat({kFormatCustom, u"a.b"}, {kFormatCustom, u"a.b"}));
  EXPECT_FALSE(sameFormat({kFormatCustom, u"a.b"}, {kFormatCustom, u"a.c"}));
  // The custom id is compared only when the kind is custom, so the stray "x" on a CSV id makes no
  // difference.
  EXPECT_TRUE(sameFormat({kFormatCsv, u"x"}, {kFormatCsv, u""}));
}

}  // namespace
}  // namespace qv
