/*
 * Checks the way from JSON text to a FormatDefinition and back. The reader tests feed small
 * documents to readFormatProfile and separate two outcomes: a document refused as a whole, with
 * one message and no definition, and one that is read with diagnostics for its faulty members.
 * Further cases pin down how out-of-range or shorthand values are normalised. The writer tests
 * then send a definition through definitionJsonText and the reader again, and expect the same
 * definition and the same text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "formats/profile/ProfileReader.h"
#include "formats/profile/ProfileWriter.h"

namespace qv {
namespace {

// "path: message" lines, warnings marked, for exact comparisons with readable failures.
std::vector<std::string> readerListed(const FormatDiagnostics& list) {
  std::vector<std::string> out;
  for (const auto& d : list) {
    out.push_back((d.severity == DiagnosticSeverity::Warning ? "warning " : "") + toUtf8(d.path) + ": " +
                  toUtf8(d.message));
  }
  return out;
}

// A valid profile with `extra` spliced in as further top-level members.
std::string profileWith(std::string_view extra) {
  std::string text =
      R"J({"schemaVersion": 1, "id": "billing", "name": "Billing", "framing": {"kind": "line"}})J";
  if (!extra.empty()) {
    // Takes off the closing brace, adds the members and puts the brace back, so the literal above
    // must end exactly at its '}'. An empty `extra` skips this, because a trailing comma would not
    // be valid JSON.
    text.pop_back();
    text += ", ";
    text += extra;
    text += "}";
  }
  return text;
}

TEST(ProfileReaderTest, EveryReaderMessageCarriesItsPath) {
  struct Case {
    std::string text;
    std::vector<std::string> expected;
  };
  // A valid framing for the cases that vary the other top-level members, so that its absence adds
  // no message.
  const std::string framing = R"J("framing": {"kind": "line"})J";
  // Within an object, unknown settings are reported before the faults of known ones. One bad value
  // can bring two messages: a schemaVersion given as text is both of the wrong type and still
  // required. A field that is no object is kept with an empty id, which is reported in turn,
  // whereas a record type that is no object gets a single message. Group numbers 1000 and -1 are
  // out of range. In the last case sections of the wrong shape are passed over without a message,
  // while "fields" or "recordTypes" of the wrong shape are reported.
  const Case kCases[] = {
      {R"J({"id": "billing", "name": "B", )J" + framing + "}",
       {"schemaVersion: \"schemaVersion\" is required"}},
      {R"J({"schemaVersion": "1", "id": "billing", "name": "B", )J" + framing + "}",
       {"schemaVersion: \"schemaVersion\" must be a whole number",
        "schemaVersion: \"schemaVersion\" is required"}},
      {R"J({"schemaVersion": 0, "id": "billing", "name": "B", "colour": 1, )J" + framing + "}",
       {"warning colour: Unknown setting \"colour\" - ignored", "schemaVersion: Invalid schemaVersion"}},
      {R"J({"schemaVersion": 1, )J" + framing + "}",
       {"id: \"id\" is required", "name: \"name\" is required"}},
      {R"J({"schemaVersion": 1, "id": 5, "name": "B", )J" + framing + "}", {"id: \"id\" must be text"}},
      {R"J({"schemaVersion": 1, "id": "billing", "name": "B"})J",
       {"framing: \"framing\" is required (kind: line, multiline or delimited)"}},
      {R"J({"schemaVersion": 1, "id": "billing", "name": "B", "framing": "line"})J",
       {"framing: \"framing\" is required (kind: line, multiline or delimited)"}},
      {profileWith(R"J("enabled": "yes", "priority": 1.5, "profileVersion": "2")J"),
       {"profileVersion: \"profileVersion\" must be a whole number",
        "enabled: \"enabled\" must be true or false", "priority: \"priority\" must be a whole number"}},
      {R"J({"schemaVersion": 1, "id": "billing", "name": "B", "framing": {"colour": 1}})J",
       {"warning framing.colour: Unknown setting \"colour\" - ignored",
        "framing.kind: \"kind\" is required"}},
      {R"J({"schemaVersion": 1, "id": "billing", "name": "B", "framing": {"kind": "blocks"}})J",
       {"framing.kind: Unknown framing \"blocks\" (line, multiline, delimited)"}},
      {R"J({"schemaVersion": 1, "id": "billing", "name": "B", "framing": {"kind": "line", "delimiter": ";;"}})J",
       {"framing.delimiter: The delimiter \";;\" is more than one character: V1 delimiters are one "
        "character"}},
      {R"J({"schemaVersion": 1, "id": "billing", "name": "B", "framing": {"kind": "line", "delimiter": ""}})J",
       {"framing.delimiter: The delimiter is empty: one character (\",\", \";\", \"\\t\", \"|\")"}},
      {R"J({"schemaVersion": 1, "id": "billing", "name": "B", "framing": {"kind": "line", "quote": "''"}})J",
       {"framing.quote: The quote \"''\" is more than one character (\"\" = no quoting)"}},
      {R"J({"schemaVersion": 1, "id": "billing", "name": "B", "framing": {"kind": "line", "escape": "x"}})J",
       {"framing.escape: Unknown escape \"x\" (doubled, backslash, none)"}},
      {R"J({"schemaVersion": 1, "id": "billing", "name": "B", "framing": {"kind": "line", "header": 1}})J",
       {"framing.header: \"header\" must be true or false"}},
      {profileWith(R"J("fileMatch": {"extensions": [".log", 3], "content": "x", "colour": 0})J"),
       {"warning fileMatch.colour: Unknown setting \"colour\" - ignored",
        "fileMatch.extensions: \"extensions\" must contain texts only"}},
      {profileWith(R"J("fileMatch": {"names": {}, "content": "x"})J"),
       {"fileMatch.names: \"names\" must be a list of texts"}},
      {profileWith(R"J("envelope": 3)J"), {"envelope: \"envelope\" must be a pattern"}},
      {profileWith(R"J("envelope": {"pattern": "(?<a>x)", "flags": "i"})J"),
       {"warning envelope.flags: Unknown setting \"flags\" - ignored"}},
      {profileWith(R"J("fields": {})J"), {"fields: \"fields\" must be a list"}},
      {profileWith(R"J("fields": ["level"])J"),
       {"fields[0]: A field must be an object",
        "fields[0].id: Invalid field id \"\" (letters, digits, '_', '.', '-'; a letter first)"}},
      {profileWith(R"J("fields": [{"id": "a"}, {"id": "b", "group": 1000}, {"id": "c", "group": -1}])J"),
       {"fields[0].group: \"group\" is required (the capture the field reads)",
        "fields[1].group: \"group\" must be a group name or number",
        "fields[2].group: \"group\" must be a group name or number"}},
      {profileWith(
           R"J("fields": [{"id": "a", "group": 1, "type": "float", "role": "Severity", "colour": 1}])J"),
       {"warning fields[0].colour: Unknown setting \"colour\" - ignored",
        "fields[0].type: Unknown type \"float\" (text, integer, decimal, boolean, timestamp, durationMs, "
        "enum)",
        "fields[0].role: Unknown semantic role \"Severity\""}},
      {profileWith(R"J("fields": [{"id": "a", "group": 1, "values": {"200": 1}, "optional": 0}])J"),
       {"fields[0].values.200: must be text", "fields[0].optional: \"optional\" must be true or false"}},
      {profileWith(R"J("fields": [{"id": "a", "group": 1, "values": []}])J"),
       {"fields[0].values: \"values\" must be an object of texts"}},
      {profileWith(R"J("recordTypes": "x")J"), {"recordTypes: \"recordTypes\" must be a list"}},
      {profileWith(R"J("recordTypes": ["x", {"id": "t", "fallback": true}])J"),
       {"recordTypes[0]: A record type must be an object"}},
      {profileWith(
           R"J("recordTypes": [{"name": "T", "match": 4, "extract": {"field": "$record", "predicate": "a"}}])J"),
       {"recordTypes[0].id: \"id\" is required",
        "recordTypes[0].match: \"match\" must be a pattern text or an object",
        "warning recordTypes[0].extract.predicate: Unknown setting \"predicate\" - ignored"}},
      {profileWith(R"J("semantics": {"severity": {"W": 4}})J"), {"semantics.severity.W: must be text"}},
      {profileWith(R"J("presentation": {"summary": {"title": 1, "rows": ["a", 2], "colour": 1}, "x": 1})J"),
       {"warning presentation.x: Unknown setting \"x\" - ignored",
        "warning presentation.summary.colour: Unknown setting \"colour\" - ignored",
        "presentation.summary.title: \"title\" must be a list of texts",
        "presentation.summary.rows: \"rows\" must contain texts only",
        "presentation.summary.rows: Summary field \"a\" does not exist"}},
      {profileWith(R"J("highlighting": {"a": "loud", "b": 3})J"),
       {"highlighting.a: Unknown highlight class (timestamp, severity, identifier, number, key, value, "
        "message, muted)",
        "highlighting.b: Unknown highlight class (timestamp, severity, identifier, number, key, value, "
        "message, muted)"}},
      {profileWith(R"J("nested": [3, {"parser": "json", "maxDepth": "deep", "x": 1}])J"),
       {"warning nested[1].x: Unknown setting \"x\" - ignored", "nested[1].field: \"field\" is required",
        "nested[1].maxDepth: \"maxDepth\" must be a whole number", "nested[1].field: \"\" is not a field"}},
      {profileWith(R"J("rotationHints": {"names": 3, "x": 1})J"),
       {"warning rotationHints.x: Unknown setting \"x\" - ignored",
        "rotationHints.names: \"names\" must be a list of texts"}},
      {profileWith(R"J("samples": [1, 2], "fileMatch": 3, "semantics": 1, "nested": {})J"), {}},
  };
  for (const auto& c : kCases) {
    ProfileReadResult result = readFormatProfile(c.text);
    // A faulty member does not cost the caller the definition, so having one does not mean the
    // text was free of errors; the diagnostics tell that.
    EXPECT_TRUE(result.definition.has_value()) << c.text;
    EXPECT_EQ(readerListed(result.diagnostics), c.expected) << c.text;
  }
}

TEST(ProfileReaderTest, RefusedDocumentsGiveOneMessageAndNoDefinition) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // Spaces after the document are valid JSON, so only the size can be the reason for refusing this
  // text.
  const std::string bigString(kMaxProfileTextBytes, ' ');
  // Brackets are balanced, which leaves the depth of 40 as the only reason to refuse it.
  const std::string nested = std::string(40, '[') + std::string(40, ']');
  std::string manyValues = "[";
  // Adds 50,001 zeros, with a comma before each one but the first, so the list is valid JSON and
  // only the number of values is too high.
  for (int i = 0; i < 50'001; ++i) manyValues += i == 0 ? "0" : ",0";
  manyValues += "]";
  // An empty path leaves the listed line starting with ": ". Lines and columns count from 1: on
  // the third line two spaces, "name" with its quotes and one space fill columns 1 to 9, so the
  // missing ':' is noticed at column 10. The newer schema version ends the reading, so the wrong
  // id, colour and framing in the same text add nothing. An empty expectation marks the two cases
  // checked by the start of the message only.
  const Case kCases[] = {
      {profileWith("") + bigString, ": The definition is larger than 1 MB"},
      {"{\"schemaVersion\": 1,\n \"id\": \"a\",\n  \"name\" \"b\"}",
       ": Not valid JSON: Expected ':' (line 3, column 10)"},
      {"[1, 2]", ": A format definition must be a JSON object"},
      {R"J({"schemaVersion": 2, "id": 4, "colour": 1, "framing": 3})J",
       "schemaVersion: Made by a newer Varnek (schema 2; this version reads up to 1)"},
      {profileWith(R"J("deep": )J" + nested), ""},
      {profileWith(R"J("many": )J" + manyValues), ""},
  };
  for (const auto& c : kCases) {
    ProfileReadResult result = readFormatProfile(c.text);
    // Cuts the text in the failure output, since the first case is longer than the size limit.
    EXPECT_FALSE(result.definition.has_value()) << c.text.substr(0, 80);
    // An assertion rather than an expectation, because the lines below read entry 0.
    ASSERT_EQ(result.diagnostics.size(), 1u) << c.text.substr(0, 80);
    if (!c.expected.empty()) {
      EXPECT_EQ(readerListed(result.diagnostics)[0], c.expected);
    } else {
      // Over the depth or value limit: refused as a whole with the parser's reason, never read in part.
      EXPECT_TRUE(result.diagnostics[0].message.starts_with(u"Not valid JSON: "))
          << readerListed(result.diagnostics)[0];
    }
  }
}

TEST(ProfileReaderTest, ByteOrderMarkAndTheSizeLimitCountAfterTheMark) {
  const std::string text = profileWith("");
  ProfileReadResult plain = readFormatProfile(text);
  // The three bytes are the UTF-8 byte order mark; with or without it the result must be the same,
  // with no diagnostic about it.
  ProfileReadResult marked = readFormatProfile("\xEF\xBB\xBF" + text);
  ASSERT_TRUE(marked.definition);
  EXPECT_EQ(*marked.definition, *plain.definition);
  EXPECT_TRUE(marked.diagnostics.empty());

  std::string exact = text;
  // Pads with spaces in front of the closing brace, where JSON allows them, until the text is
  // exactly kMaxProfileTextBytes long. With the mark it is three bytes longer and still accepted;
  // one more space is refused.
  exact.insert(exact.size() - 1, kMaxProfileTextBytes - text.size(), ' ');
  EXPECT_TRUE(readFormatProfile("\xEF\xBB\xBF" + exact).definition);
  EXPECT_FALSE(readFormatProfile("\xEF\xBB\xBF" + exact + " ").definition);
}

TEST(ProfileReaderTest, ValuesAreClampedAndNormalised) {
  ProfileReadResult result = readFormatProfile(profileWith(
      R"J("priority": 5000, "profileVersion": 0, "fileMatch": {"extensions": ".log", "minLines": 100},)J"
      R"J("nested": [{"field": "a", "maxDepth": 0}], "fields": [{"id": "a", "group": "a"}], "encoding": "",)J"
      R"J("recordTypes": [{"id": "t", "priority": -5000, "match": "x"}])J"));
  ASSERT_TRUE(result.definition);
  const FormatDefinition& d = *result.definition;
  // Out-of-range numbers move to the nearest limit instead of being refused: priority 5000 becomes
  // 1000 and -5000 becomes -1000, minLines 100 becomes 64, and a profileVersion or maxDepth of 0
  // becomes 1.
  EXPECT_EQ(d.priority, 1000);
  EXPECT_EQ(d.profileVersion, 1u);
  // A single text is read as a list with one entry.
  EXPECT_EQ(d.fileMatch.extensions, std::vector<std::u16string>{u".log"});
  EXPECT_EQ(d.fileMatch.minLines, 64u);
  EXPECT_EQ(d.nested[0].maxDepth, 1u);
  // An empty encoding means the same as none given.
  EXPECT_EQ(d.encoding, u"auto");
  EXPECT_EQ(d.recordTypes[0].priority, -1000);
  // A match given as plain text is short for an object with that pattern, applied to the whole
  // record.
  EXPECT_EQ(d.recordTypes[0].match->field, u"$record");
  EXPECT_EQ(d.recordTypes[0].match->pattern, u"x");
  EXPECT_EQ(d.recordTypes[0].match->path, u"recordTypes[0].match");

  struct Framing {
    std::string members;
    char16_t delimiter;
    char16_t quote;
    HeaderMode header;
  };
  // In a raw literal the backslashes reach the JSON parser as written. The first delimiter is
  // therefore the two characters backslash and t, the second a real TAB, and the reader takes both
  // as TAB. ";;" is reported as too long and the default ',' stays, but the members after it are
  // still read. A missing quote gives '"', while an empty one gives 0, which turns quoting off.
  const Framing kFramings[] = {
      {R"J("delimiter": "\\t")J", u'\t', u'"', HeaderMode::None},
      {R"J("delimiter": "\t", "header": false)J", u'\t', u'"', HeaderMode::None},
      {R"J("delimiter": ";;", "quote": "", "header": true)J", u',', 0, HeaderMode::FirstLine},
  };
  for (const auto& f : kFramings) {
    auto read = readFormatProfile(
        R"J({"schemaVersion": 1, "id": "billing", "name": "B", "framing": {"kind": "delimited", )J" +
        f.members + "}}");
    // A definition is needed for the lines below, and the faulty ";;" must not prevent it.
    ASSERT_TRUE(read.definition) << f.members;
    EXPECT_EQ(read.definition->framing.delimiter, f.delimiter) << f.members;
    EXPECT_EQ(read.definition->framing.quote, f.quote) << f.members;
    EXPECT_EQ(read.definition->framing.header, f.header) << f.members;
  }

  // A limit beyond 32 bits stays out of range for the validation instead of wrapping into 1.
  auto huge = readFormatProfile(
      R"J({"schemaVersion": 1, "id": "billing", "name": "B", "framing": {"kind": "multiline", "recordStart": "^x", "maxLines": 4294967297}})J");
  EXPECT_EQ(readerListed(huge.diagnostics),
            std::vector<std::string>{"framing.maxLines: \"maxLines\" must be 1..10000"});
}

TEST(ProfileReaderTest, EnvelopeAsTextOrObjectReadsTheSame) {
  auto text = readFormatProfile(profileWith(R"J("envelope": "^(?<a>\\w+)")J"));
  auto object = readFormatProfile(profileWith(R"J("envelope": {"pattern": "^(?<a>\\w+)"})J"));
  ASSERT_TRUE(text.definition && object.definition);
  // Comparing whole definitions also covers the stored paths and any other member, not just the
  // pattern text checked below.
  EXPECT_EQ(*text.definition, *object.definition);
  EXPECT_EQ(text.definition->envelope, u"^(?<a>\\w+)");
}

// Sets members from across the whole format, so that a member lost in reading or writing shows up.
// Some are given in a form the reader changes: "names" and "rows" as single texts, a maxDepth
// above the limit, a nested entry without a parser. The record types show the three ways to be
// chosen: a pattern given as text, the fallback mark and a predicate. The top-level "colour" is
// unknown on purpose and gives the one expected warning.
constexpr std::string_view kFullProfile = R"J({
  "schemaVersion": 1, "id": "billing.app", "name": "Billing", "description": "d", "author": "me",
  "profileVersion": 3, "enabled": false, "priority": -4, "colour": "red",
  "fileMatch": {"extensions": [".log"], "names": "billing*.log", "content": "^\\d", "minLines": 3},
  "encoding": "utf-8",
  "framing": {"kind": "multiline", "recordStart": "^\\d{4}", "continuation": "^\\s", "maxLines": 50,
              "maxBytes": 4096},
  "envelope": {"pattern": "^(?<ts>\\S+) (?<level>\\w+) (?<msg>.*)$"},
  "fields": [
    {"id": "ts", "group": "ts", "type": "timestamp", "role": "timestamp", "description": "gone"},
    {"id": "level", "group": "level", "role": "severity", "values": {"W": "warning", "E": "error"}},
    {"id": "msg", "group": 3, "role": "message", "optional": true, "when": "level = E"}
  ],
  "recordTypes": [
    {"id": "payment", "name": "Payment", "priority": 5, "match": "PAY", "extract": {"field": "msg", "pattern": "(?<amount>\\d+)"},
     "fields": [{"id": "amount", "group": "amount", "type": "integer"}, {"id": "level", "group": "level", "override": true}],
     "severityClass": "info"},
    {"id": "other", "fallback": true},
    {"id": "byLevel", "match": {"field": "level", "predicate": "level = E"}}
  ],
  "semantics": {"severity": {"W": "warning", "E": "error"}},
  "presentation": {"summary": {"status": "level", "title": ["level", "amount"], "headline": "msg", "rows": "ts", "secondary": ["amount"]}},
  "highlighting": {"ts": "timestamp", "amount": "number"},
  "nested": [{"field": "msg", "maxDepth": 80}],
  "rotationHints": {"names": ["billing.log.1"]},
  "samples": [{"name": "one", "text": "x"}]
})J";

TEST(ProfileWriterTest, AProfileRoundTripsThroughItsNormalisedText) {
  ProfileReadResult first = readFormatProfile(kFullProfile);
  ASSERT_TRUE(first.definition);
  EXPECT_EQ(readerListed(first.diagnostics),
            std::vector<std::string>{"warning colour: Unknown setting \"colour\" - ignored"});

  const std::string written = definitionJsonText(*first.definition);
  ProfileReadResult second = readFormatProfile(written);
  ASSERT_TRUE(second.definition);
  // The streamed part is evaluated only on failure, when the list has an entry 0 to show.
  EXPECT_TRUE(second.diagnostics.empty()) << readerListed(second.diagnostics)[0];
  EXPECT_EQ(*second.definition, *first.definition);
  // Writing the reread definition must give the same text again, so a saved profile does not
  // change from one save to the next.
  EXPECT_EQ(definitionJsonText(*second.definition), written);
  // The description of a field is read without a warning but is not kept, so it must not come back
  // in the written text.
  EXPECT_EQ(written.find("description\": \"gone"), std::string::npos);
  // The nested entry is written in its normalised form: maxDepth 80 was lowered to 64, and the
  // parser that the input left out is spelled out as "json".
  EXPECT_NE(written.find("\"nested\": [\n    {\n      \"field\": \"msg\",\n      \"parser\": \"json\",\n     "
                         " \"maxDepth\": 64\n"),
            std::string::npos)
      << written;

  // The delimited members, a TAB delimiter and quoting off.
  auto delimited = readFormatProfile(
      R"J({"schemaVersion": 1, "id": "tsv.app", "name": "T", "framing": {"kind": "delimited", "delimiter": "\\t", "quote": "", "escape": "none", "header": true},)J"
      R"J( "fields": [{"id": "a", "group": "host"}, {"id": "b", "group": 2}]})J");
  ASSERT_TRUE(delimited.definition);
  const std::string tsv = definitionJsonText(*delimited.definition);
  // The raw literal searches for a backslash and a t, so the TAB is written as a JSON escape and
  // not as a bare control character. The input spelled it with two backslashes; both spellings
  // read back as TAB.
  EXPECT_NE(tsv.find(R"J("delimiter": "\t")J"), std::string::npos) << tsv;
  auto again = readFormatProfile(tsv);
  ASSERT_TRUE(again.definition);
  EXPECT_EQ(*again.definition, *delimited.definition);
}

TEST(ProfileWriterTest, DefaultsAreLeftOutInTheFixedOrder) {
  FormatDefinition d;
  d.id = u"billing";
  d.name = u"Billing";
  // The values are given by position, so they depend on the order of the members in
  // RecordTypeDefinition: the id comes first and the match is the fifth. A member added in between
  // would shift the rest.
  d.recordTypes.push_back(
      RecordTypeDefinition{u"t", u"", 0, false, PatternSource{}, std::nullopt, {}, u"", u""});
  d.recordTypes[0].match->pattern = u"x";
  // At the top level the version, the enabled flag and the priority are written even with default
  // values. Deeper down defaults disappear: the framing shows only its kind, and the record type
  // has no name, priority or fallback. Empty lists such as "fields" are left out too. The layout
  // uses two spaces per level and ends with a line break.
  EXPECT_EQ(definitionJsonText(d),
            "{\n"
            "  \"schemaVersion\": 1,\n"
            "  \"id\": \"billing\",\n"
            "  \"name\": \"Billing\",\n"
            "  \"profileVersion\": 1,\n"
            "  \"enabled\": true,\n"
            "  \"priority\": 0,\n"
            "  \"framing\": {\n"
            "    \"kind\": \"line\"\n"
            "  },\n"
            "  \"recordTypes\": [\n"
            "    {\n"
            "      \"id\": \"t\",\n"
            "      \"match\": {\n"
            "        \"pattern\": \"x\"\n"
            "      }\n"
            "    }\n"
            "  ]\n"
            "}\n");
  // The compact form holds the same members in the same order, without spaces and without the
  // closing line break.
  EXPECT_EQ(
      definitionJsonCompact(d),
      R"J({"schemaVersion":1,"id":"billing","name":"Billing","profileVersion":1,"enabled":true,"priority":0,)J"
      R"J("framing":{"kind":"line"},"recordTypes":[{"id":"t","match":{"pattern":"x"}}]})J");
}

}  // namespace
}  // namespace qv
