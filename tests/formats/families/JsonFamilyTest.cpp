/*
 * Parses JSON lines of several kinds and checks the flat list of fields that results: path names,
 * values, types, depths, roles and ranges into the line. A line that starts with other text goes
 * through a search for embedded JSON, which findEmbeddedJson also exposes directly. The remaining
 * tests cover failure messages, the depth and size limits, and very long lines that must not make
 * the search slow. The helpers parse and field carry most of the checks.
 */
#include "formats/families/JsonFamily.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/utf/Utf.h"
#include "formats/extraction/FieldBuilding.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/MultiLineRecord.h"
#include "formats/record/ParsedRecord.h"

namespace qv {
namespace {

struct Parsed {
  ParsedRecord record;
  bool ok = false;
};

// Builds a context with nothing but the kind set, and checks on each call that the returned flag
// agrees with record.parsed.
Parsed parse(FormatKind kind, std::u16string_view line) {
  FormatContext context;
  context.kind = kind;
  Parsed result;
  result.ok = formats::parseJsonFamily(context, line, result.record);
  EXPECT_EQ(result.ok, result.record.parsed);
  return result;
}

// Returns the first field of that name as a reference into the record, so the record must outlive
// it. A missing name is recorded as a failure and gives an empty static field, which lets the
// caller's remaining checks run without a null pointer.
const RecordField& field(const ParsedRecord& record, std::u16string_view name) {
  for (const auto& f : record.fields) {
    if (f.name == name) return f;
  }
  ADD_FAILURE() << "no field " << toUtf8(name);
  static const RecordField kNone;
  return kNone;
}

TEST(JsonFamilyTest, FlattensNestedValuesWithPathsDepthsAndRanges) {
  std::u16string line =
      u"{\"a\":{\"b\":[1,{\"c\":2}]},\"s\":\"x\\ty\",\"n\":-2.50,\"e\":1e5,\"t\":true,\"z\":null}";
  Parsed p = parse(kFormatJsonl, line);
  ASSERT_TRUE(p.ok) << toUtf8(p.record.message);
  struct Case {
    std::u16string_view name;
    std::u16string_view value;
    ValueType type;
    std::uint16_t depth;
  };
  // Fields come in reading order, a container before its contents, and top-level members have
  // depth 0. A container's value is its JSON text. The number -2.50 keeps its spelling, while 1e5
  // is typed as a string and gets no number.
  const Case kCases[] = {
      {u"a", u"{\"b\":[1,{\"c\":2}]}", ValueType::Object, 0},
      {u"a.b", u"[1,{\"c\":2}]", ValueType::Array, 1},
      {u"a.b[0]", u"1", ValueType::Integer, 2},
      {u"a.b[1]", u"{\"c\":2}", ValueType::Object, 2},
      {u"a.b[1].c", u"2", ValueType::Integer, 3},
      {u"s", u"x\ty", ValueType::String, 0},
      {u"n", u"-2.50", ValueType::Number, 0},
      {u"e", u"1e5", ValueType::String, 0},
      {u"t", u"true", ValueType::Boolean, 0},
      {u"z", u"null", ValueType::Null, 0},
  };
  // The loop indexes fields by the table's size, so a shorter list has to end the test here.
  ASSERT_EQ(p.record.fields.size(), std::size(kCases));
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const auto& c = kCases[i];
    const RecordField& f = p.record.fields[i];
    EXPECT_EQ(f.name, c.name);
    EXPECT_EQ(f.value, c.value) << toUtf8(c.name);
    EXPECT_EQ(f.type, c.type) << toUtf8(c.name);
    EXPECT_EQ(f.depth, c.depth) << toUtf8(c.name);
  }
  EXPECT_DOUBLE_EQ(field(p.record, u"n").number, -2.5);
  EXPECT_FALSE(field(p.record, u"e").hasNumber);
  const RecordField& c = field(p.record, u"a.b[1].c");
  EXPECT_EQ(line.substr(c.valueBegin, c.valueEnd - c.valueBegin), u"2");
  // The key range includes the quotes around the name.
  EXPECT_EQ(line.substr(c.keyBegin, c.keyEnd - c.keyBegin), u"\"c\"");
  // An array element has no key in the line, which shows as a keyEnd of 0.
  EXPECT_EQ(field(p.record, u"a.b[0]").keyEnd, 0u);
}

TEST(JsonFamilyTest, ContainersAreCompactedAndEscapedKeysResolved) {
  Parsed p = parse(kFormatJson, u"[ {\"k\\u0065y\" : [ 1 , \"a\\\"b\" ] } ]");
  ASSERT_TRUE(p.ok) << toUtf8(p.record.message);
  // The spaces are gone and the escaped e of the key is resolved, but the quote inside the string
  // stays escaped so that the container's text is still JSON. The element's own field, checked
  // next, has the quote resolved.
  EXPECT_EQ(field(p.record, u"[0]").value, u"{\"key\":[1,\"a\\\"b\"]}");
  EXPECT_EQ(field(p.record, u"[0].key[1]").value, u"a\"b");
}

TEST(JsonFamilyTest, RolesFollowTheKind) {
  struct Case {
    FormatKind kind;
    std::u16string_view key;
    SemanticRole role;
  };
  // The same key can have a role in one kind and none in another: level is a severity in JSONL but
  // nothing in Docker lines. MSG shows that letter case does not matter for names such as msg.
  const Case kCases[] = {
      {kFormatJsonl, u"level", SemanticRole::Severity},
      {kFormatJsonl, u"MSG", SemanticRole::Message},
      {kFormatDocker, u"log", SemanticRole::Message},
      {kFormatDocker, u"level", SemanticRole::None},
      {kFormatClef, u"@mt", SemanticRole::Message},
      {kFormatClef, u"SourceContext", SemanticRole::Logger},
      {kFormatClef, u"sourcecontext", SemanticRole::Logger},  // not listed: by its name
      {kFormatPgJson, u"pid", SemanticRole::Process},
      {kFormatPgJson, u"dbname", SemanticRole::None},
  };
  for (const auto& c : kCases) EXPECT_EQ(jsonKeyRole(c.kind, c.key), c.role) << toUtf8(c.key);

  Parsed nested = parse(kFormatJsonl, u"{\"a\":{\"level\":\"warn\"},\"level\":\"warn\",\"msg\":\"x\"}");
  // Only the top-level level gets a role, so a nested one cannot compete with it for the record's
  // severity.
  EXPECT_EQ(field(nested.record, u"a.level").role, SemanticRole::None);
  EXPECT_EQ(field(nested.record, u"level").role, SemanticRole::Severity);
  EXPECT_EQ(field(nested.record, u"msg").role, SemanticRole::Message);
}

TEST(JsonFamilyTest, ClefAddsInformationLevelAndDockerUnescapesLog) {
  std::u16string_view clef = u"{\"@t\":\"2024-01-02T03:04:05Z\",\"@mt\":\"Started\"}";
  Parsed p = parse(kFormatClef, clef);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(field(p.record, u"@t").role, SemanticRole::Timestamp);
  const RecordField& level = field(p.record, u"@l");
  EXPECT_EQ(level.value, u"Information");
  EXPECT_EQ(level.role, SemanticRole::Severity);
  // The same line read as JSONL has just its two members, so the level above was added for CLEF
  // and is not in the text.
  EXPECT_EQ(parse(kFormatJsonl, clef).record.fields.size(), 2u);

  Parsed docker = parse(kFormatDocker, u"{\"log\":\"hello\\n\",\"stream\":\"stdout\",\"time\":\"t\"}");
  EXPECT_EQ(field(docker.record, u"log").value, u"hello\n");
  EXPECT_EQ(field(docker.record, u"log").role, SemanticRole::Message);
  EXPECT_EQ(field(docker.record, u"stream").role, SemanticRole::Stream);
}

TEST(JsonFamilyTest, EmbeddedJsonAfterAPrefix) {
  std::u16string line = u"2024-01-02 INFO {\"a\":1}";
  Parsed p = parse(kFormatJsonl, line);
  ASSERT_TRUE(p.ok);
  const RecordField& a = field(p.record, u"a");
  // Ranges count from the start of the whole line, not of the embedded JSON. The date also
  // contains a 1, hence the search from the end.
  EXPECT_EQ(a.valueBegin, line.rfind(u'1'));
  EXPECT_EQ(line.substr(a.keyBegin, a.keyEnd - a.keyBegin), u"\"a\"");

  // Nothing of a candidate that failed to parse reaches the record built from the one after it.
  std::u16string late = u"x {\"bad\":{\"deep\" 1}} [1,{\"k\":\"v\"}]";
  Parsed after = parse(kFormatJsonl, late);
  ASSERT_TRUE(after.ok) << toUtf8(after.record.message);
  // The three fields are [0], [1] and [1].k; bad and deep must not show up among them.
  ASSERT_EQ(after.record.fields.size(), 3u);
  EXPECT_EQ(field(after.record, u"[1].k").value, u"v");
  EXPECT_EQ(field(after.record, u"[1]").valueBegin, late.find(u"{\"k\""));

  using Range = std::optional<std::pair<std::size_t, std::size_t>>;
  struct Case {
    std::u16string_view line;
    Range range;
  };
  // Ranges are half open. In the third line the closer at 9 is counted against the bracket at 7,
  // so the brace at 2 never balances and the object at 11 to 18 is the answer.
  const Case kCases[] = {
      {u"x {\"a\":\"}\"} y", Range({2, 11})},          // a closer inside a string
      {u"x {bad} [1,2]", Range({8, 13})},              // the first candidate does not parse
      {u"x {\"a\":[1} {\"b\":2}", Range({11, 18})},    // brackets count alike, whatever their kind
      {u"say \"{\" then {\"k\":0}", Range({13, 20})},  // the quote makes the first "{" unbalanced
      {u"no json here", std::nullopt},
      {u"{ never closed", std::nullopt},
  };
  for (const auto& c : kCases) EXPECT_EQ(findEmbeddedJson(c.line), c.range) << toUtf8(c.line);
}

TEST(JsonFamilyTest, FailuresGiveMessages) {
  struct Case {
    std::u16string_view line;
    std::u16string_view message;
  };
  // A line that begins with a brace is reported as invalid JSON with the parser's reason, even
  // when a complete object comes first. A line without any JSON gets the general message.
  const Case kCases[] = {
      {u"", u"Empty record"},
      {u" \t ", u"Empty record"},
      {u"plain words", u"Not a JSON record"},
      {u"{\"a\":1} trailing", u"Invalid JSON: Unexpected data after JSON value"},
      {u"{\"a\" 1}", u"Invalid JSON: Expected ':'"},
  };
  for (const auto& c : kCases) {
    Parsed p = parse(kFormatJsonl, c.line);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.record.message, c.message) << toUtf8(c.line);
  }
  // The position is that of the 1, where a colon was expected, past the space at 4.
  EXPECT_EQ(parse(kFormatJsonl, u"{\"a\" 1}").record.problemPosition, 5u);
}

TEST(JsonFamilyTest, HostileLinesFinishWithAClearOutcome) {
  // The outermost array is not a field itself, so the 128 inside it have depths 0 to 127 and the 1
  // would be at 128, one level too deep.
  std::u16string deep = std::u16string(129, u'[') + u"1" + std::u16string(129, u']');
  EXPECT_EQ(parse(kFormatJsonl, deep).record.message, u"Invalid JSON: Nesting too deep");

  // A record is read as far as the framing lets one reach, and refused past that.
  std::u16string large = u"{\"a\":\"" + std::u16string(kMaxRecordBytes, u'x') + u"\"}";
  EXPECT_EQ(parse(kFormatJsonl, large).record.message, u"Invalid JSON: Record too large to inspect");
  std::u16string padded = u"{\"a\":\"" + std::u16string(1'048'576, u'x') + u"\"}";
  EXPECT_TRUE(parse(kFormatJsonl, padded).ok);

  std::u16string fragments;
  while (fragments.size() < 1'000'000) fragments += u"{\"a\":";
  // The leading x keeps these lines from being parsed as JSON from their first unit, so they go to
  // the search for embedded JSON. The four shapes are openers only, unfinished objects, quotes
  // only and closers only.
  const std::u16string kHostile[] = {
      u"x" + std::u16string(1'000'000, u'{'),
      u"x" + fragments,
      u"x" + std::u16string(1'000'000, u'"'),
      u"x" + std::u16string(10'000'000, u'}'),
  };
  for (const auto& line : kHostile) {
    Parsed p = parse(kFormatJsonl, line);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.record.message, u"Not a JSON record");
  }
  // Every opener balances, but only the innermost nests are within the depth limit: found without
  // parsing every outer candidate.
  std::u16string nested = u"x" + std::u16string(500'000, u'[') + std::u16string(500'000, u']');
  Parsed innermost = parse(kFormatJsonl, nested);
  ASSERT_TRUE(innermost.ok) << toUtf8(innermost.record.message);
  // The last field has the greatest depth allowed, so the range found is as deep as the limit
  // permits.
  EXPECT_EQ(innermost.record.fields.back().depth, 127);
  // Each of these is settled by one or two passes over the line.
  std::u16string late = u"x" + std::u16string(1'000'000, u'{') + u" {\"k\":1}";
  // The x and the million braces fill 0 to 1,000,000 and a space follows, so the seven-unit object
  // starts at 1,000,002.
  EXPECT_EQ(findEmbeddedJson(late), (std::pair<std::size_t, std::size_t>{1'000'002, 1'000'009}));
  std::u16string quoted = u"x {\"" + std::u16string(100'000, u'{') + u"\" {\"k\":1}";
  // The four units before the braces, the braces, a quote and a space put the object at 100,006.
  // Braces inside the string do not count as openers.
  EXPECT_EQ(findEmbeddedJson(quoted), (std::pair<std::size_t, std::size_t>{100'006, 100'013}));
}

}  // namespace
}  // namespace qv
