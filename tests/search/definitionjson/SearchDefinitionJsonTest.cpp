/*
 * Checks the reader and writer of search definitions against exact texts: refusals with their
 * messages, forms that must be read, and definitions that must survive being written and read.
 * Small builders splice raw JSON fragments into a definition, so that a fault sits in the fragment
 * under test, and problemOf turns the outcome into one comparable text. The builders check and
 * escape nothing, so a fragment brings its own quotes, braces and commas. The last test goes the
 * other way: it fills the structures in code, writes them, reads the text back and compares.
 */
#include "search/definitionjson/SearchDefinitionJson.h"

#include <gtest/gtest.h>

#include "core/base/Format.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

// A successful parse gives "(read)", which no expected refusal equals, so a row that is accepted
// by mistake fails and shows "(read)" as its outcome. The limit checks compare with the same word
// to prove that a text was accepted.
std::u16string problemOf(std::u16string_view text) {
  const auto result = parseSearchDefinition(text);
  if (result) return u"(read)";
  return result.problem();
}

// The doubled braces are escapes that format writes as single ones. The version goes in unquoted,
// which lets a row pass "\"1\"", "1.0" or "-0" and test how the number is spelled. Sources arrive
// as a bare comma-separated list because the brackets are added here, while the predicate must be
// a complete JSON value.
std::u16string definitionWith(std::u16string_view version, std::u16string_view sources,
                              std::u16string_view predicate) {
  return format(u"{{\"schemaVersion\":{},\"sources\":[{}],\"predicate\":{}}}", version, sources, predicate);
}

// Wraps one text condition in the given number of groups, the outermost being the root predicate:
// two levels give {"all":[{"all":[{"text":"x"}]}]}. Both loops must run equally often or the
// brackets no longer balance. With 0 the condition stands alone, which is not a legal root.
std::u16string nestedGroups(std::size_t levels) {
  std::u16string text;
  for (std::size_t i = 0; i < levels; ++i) text += u"{\"all\":[";
  text += u"{\"text\":\"x\"}";
  for (std::size_t i = 0; i < levels; ++i) text += u"]}";
  return text;
}

// The result holds count conditions plus the group around them, and the limit of 32 counts both.
// The comma goes in front of each condition but the first, so a count of 0 still gives a valid
// empty group.
std::u16string manyConditions(std::size_t count) {
  std::u16string text = u"{\"all\":[";
  for (std::size_t i = 0; i < count; ++i) text += i == 0 ? u"{\"text\":\"x\"}" : u",{\"text\":\"x\"}";
  return text + u"]}";
}

// Leaves out the brackets, since definitionWith puts the list inside its own pair.
std::u16string manySources(std::size_t count) {
  std::u16string text;
  for (std::size_t i = 0; i < count; ++i) text += i == 0 ? u"{\"kind\":\"open\"}" : u",{\"kind\":\"open\"}";
  return text;
}

// Valid pieces for the parts a row does not test. If the reader refused one of them, rows would
// report that problem instead of their own.
constexpr std::u16string_view kOpen = u"{\"kind\":\"open\"}";
constexpr std::u16string_view kText = u"{\"all\":[{\"text\":\"error\"}]}";

// The text is owned because rows build it at run time. The message is a view, so it must point at
// characters that outlive the table, as string literals do.
struct Case {
  std::u16string text;
  std::u16string_view message;
};

// The order of the checks is tested too: {} lacks its sources and predicate as well, yet the
// version is what gets reported. Version numbers are judged by spelling. "-0" counts as a whole
// number and is then refused as version 0, while 1.0 and 2e0 are refused as not whole although
// they equal 1 and 2.
TEST(SearchDefinitionJson, RefusesTheRootWithItsFirstProblem) {
  // The rows with "v" use the legacy form. There "sequence" is an unknown member, although a
  // definition with "schemaVersion":1 may have one, as the sequence tests show.
  const Case kCases[] = {
      {u"[1", u"not valid JSON: "},
      {u"[]", u"not a search definition (a JSON object expected)"},
      {u"{}", u"no \"schemaVersion\""},
      {u"{\"v\":2,\"sources\":[],\"predicate\":{\"all\":[]}}", u"unknown definition version"},
      {u"{\"v\":1,\"sources\":[],\"predicate\":{\"all\":[]},\"sequence\":{}}",
       u"search definition: unknown member \"sequence\""},
      {definitionWith(u"5", kOpen, kText),
       u"schema version 5 was written by a newer Varnek (this one reads versions 1 to 4) - nothing was run"},
      {definitionWith(u"-0", kOpen, kText),
       u"schema version 0 is not supported by this Varnek (it reads versions 1 to 4) - nothing was run"},
      {definitionWith(u"\"1\"", kOpen, kText), u"schemaVersion: a whole number expected"},
      {definitionWith(u"1.0", kOpen, kText), u"schemaVersion: a whole number expected"},
      {definitionWith(u"2e0", kOpen, kText), u"schemaVersion: a whole number expected"},
      {u"{\"schemaVersion\":1,\"schemaVersion\":1,\"sources\":[],\"predicate\":{\"all\":[]}}",
       u"search definition: \"schemaVersion\" appears twice"},
      {u"{\"schemaVersion\":1,\"predicate\":{\"all\":[]}}", u"no \"sources\""},
      {u"{\"schemaVersion\":1,\"sources\":[]}", u"no \"predicate\""},
      {definitionWith(u"1", manySources(17), kText), u"a definition has at most 16 sources"},
      {definitionWith(u"1", kOpen, u"{\"text\":\"x\"}"),
       u"\"predicate\" must be an \"all\" or \"any\" group"},
      {definitionWith(u"1", kOpen, u"{\"all\":[{\"regex\":\"a+\"}]}"),
       u"a regular expression without \"regexDialect\""},
      {u"{\"schemaVersion\":1,\"regexDialect\":\"pcre\",\"sources\":[],\"predicate\":{\"all\":[{\"regex\":"
       u"\"a\"}]}}",
       u"regex dialect \"pcre\" is not supported (this Varnek runs varnek-regex-1)"},
  };
  for (const auto& c : kCases) {
    const auto message = problemOf(c.text);
    EXPECT_TRUE(message.starts_with(c.message)) << toUtf8(c.text) << "\n  gave " << toUtf8(message);
    // An expected text that ends in ": " is only a beginning, because the detail after "not valid
    // JSON: " is left open. The other rows must match in full, so extra words behind the expected
    // message fail as well.
    if (!c.message.ends_with(u": ")) {
      EXPECT_EQ(message, c.message) << toUtf8(c.text);
    }
  }
}

// Places count from 1. Rows about a newer member use the version just below the one it needs:
// "archives" with 2 where 3 is required, "series" with 1 where 2 is. The first row also lacks
// "path", but the misspelled "paths" is what gets reported, so unknown members come before missing
// ones.
TEST(SearchDefinitionJson, RefusesSourcesWithTheirPlace) {
  // In the second row source 1 is valid, so the 2 in the message shows that the reader counts past
  // good sources. A session number can fail in two ways: 0 is whole but not positive, and 1.5 is
  // not whole.
  const Case kCases[] = {
      {definitionWith(u"1", u"{\"kind\":\"source\",\"paths\":\"a\"}", kText),
       u"source 1: unknown member \"paths\""},
      {definitionWith(u"1", u"{\"kind\":\"open\"},{\"kind\":\"lake\"}", kText),
       u"source 2: unknown kind \"lake\""},
      {definitionWith(u"1", u"{\"path\":\"a\"}", kText), u"source 1: no \"kind\""},
      {definitionWith(u"1", u"{\"kind\":7}", kText), u"source 1: \"kind\" has the wrong type"},
      {definitionWith(u"1", u"3", kText), u"source 1: an object expected"},
      {definitionWith(u"2", u"{\"kind\":\"folder\",\"path\":\"/l\",\"archives\":true}", kText),
       u"source 1: \"compressed\", \"archives\" and \"entryInclude\" need schemaVersion 3"},
      {definitionWith(u"2", u"{\"kind\":\"history\",\"path\":\"/l/a.log\"}", kText),
       u"source 1: \"history\" needs schemaVersion 3"},
      {definitionWith(u"1", u"{\"kind\":\"source\",\"path\":\"/a\",\"series\":\"a-{YYYY}\"}", kText),
       u"source 1: \"series\" needs schemaVersion 2"},
      {definitionWith(u"1", u"{\"kind\":\"source\"}", kText), u"source 1: no \"path\""},
      {definitionWith(u"1", u"{\"kind\":\"folder\",\"path\":\"/l\",\"recursive\":\"yes\"}", kText),
       u"source 1: \"recursive\" has the wrong type"},
      {definitionWith(u"1", u"{\"kind\":\"open\",\"formats\":[1]}", kText),
       u"source 1: a format id must be text"},
      {definitionWith(u"1", u"{\"kind\":\"session\"}", kText), u"source 1: no \"session\""},
      {definitionWith(u"1", u"{\"kind\":\"session\",\"session\":0}", kText),
       u"source 1: \"session\" must be a positive number"},
      {definitionWith(u"1", u"{\"kind\":\"session\",\"session\":1.5}", kText),
       u"source 1: \"session\": a whole number expected"},
      {definitionWith(u"1", u"{\"kind\":\"metric\"}", kText),
       u"source 1: no \"metric\" (a metric definition)"},
      {definitionWith(u"1",
                      u"{\"kind\":\"metric\",\"metric\":{\"provider\":\"PDH\",\"object\":\"Memory\","
                      u"\"counter\":\"Available Bytes\",\"unit\":\"bytes\"}}",
                      kText),
       u"source 1: metric: unknown provider \"PDH\""},
  };
  for (const auto& c : kCases) EXPECT_EQ(problemOf(c.text), c.message) << toUtf8(c.text);
}

// A message starts with the kind when the contents of that kind are at fault, and with "condition"
// when the object, the choice of kind or the id is. The two limits on the whole tree carry
// neither.
TEST(SearchDefinitionJson, RefusesConditionsWithTheirKind) {
  // Several numbers sit one past a limit: 34560001 is 400 days of 86400 seconds plus one, and
  // 3600001 is one hour in milliseconds plus one. 1e999 is valid JSON but too large for a double,
  // hence the demand for a finite number. Source indexes start at 0, so 16 lies beyond the last of
  // the 16 sources a definition may have.
  const Case kCases[] = {
      {definitionWith(u"1", kOpen, manyConditions(32)), u"a definition has at most 32 conditions and groups"},
      {definitionWith(u"1", kOpen, nestedGroups(6)), u"groups nest at most 4 levels deep"},
      {definitionWith(u"1", kOpen, u"{\"all\":[{\"text\":\"a\",\"regex\":\"b\"}]}"),
       u"condition: both \"text\" and \"regex\""},
      {definitionWith(u"1", kOpen, u"{\"all\":[{\"id\":\"C1\"}]}"), u"condition: unknown kind \"id\""},
      {definitionWith(u"1", kOpen, u"{\"all\":[{}]}"), u"condition: empty"},
      {definitionWith(u"1", kOpen, u"{\"all\":[3]}"), u"condition: an object expected"},
      {definitionWith(u"1", kOpen, u"{\"id\":\"C4\",\"all\":[]}"),
       u"condition: a group's \"id\" is G1 to G9999"},
      {definitionWith(u"1", kOpen, u"{\"all\":[{\"id\":\"G4\",\"text\":\"a\"}]}"),
       u"condition: a condition's \"id\" is C1 to C9999"},
      {definitionWith(u"1", kOpen, u"{\"all\":[{\"id\":\"C01\",\"text\":\"a\"}]}"),
       u"condition: \"id\" is C1 to C9999 (a condition) or G1 to G9999 (a group)"},
      {definitionWith(u"1", kOpen, u"{\"all\":[{\"text\":\"a\",\"scope\":\"record\"}]}"),
       u"text: \"scope\":\"record\" needs schemaVersion 4"},
      {definitionWith(u"4", kOpen, u"{\"all\":[{\"regex\":\"a\",\"scope\":\"page\"}]}"),
       u"regex: \"scope\" is \"line\" (one source line - the default) or \"record\" (the whole logical "
       u"record)"},
      {definitionWith(u"1", kOpen, u"{\"all\":[{\"text\":\"a\",\"case\":1}]}"),
       u"text: \"case\" has the wrong type"},
      {definitionWith(u"1", kOpen,
                      u"{\"all\":[{\"field\":{\"name\":\"a\",\"op\":\"exists\",\"value\":\"b\"}}]}"),
       u"field: \"exists\" takes no \"value\""},
      {definitionWith(u"1", kOpen, u"{\"all\":[{\"field\":{\"name\":\"a\",\"op\":\"eq\"}}]}"),
       u"field: \"eq\" needs a \"value\""},
      {definitionWith(u"1", kOpen, u"{\"all\":[{\"field\":{\"op\":\"eq\"}}]}"),
       u"field: \"name\" and \"op\" are required"},
      {definitionWith(u"1", kOpen, u"{\"all\":[{\"field\":{\"name\":\"a\",\"op\":\"like\"}}]}"),
       u"field: unknown operator \"like\""},
      {definitionWith(u"1", kOpen, u"{\"all\":[{\"field\":\"level = ERROR\"}]}"),
       u"field: an object expected"},
      {definitionWith(u"1", kOpen, u"{\"all\":[{\"time\":{\"last\":34560001}}]}"),
       u"time: \"last\" is a number of seconds (1 to 400 days), without \"from\" or \"to\""},
      {definitionWith(u"1", kOpen, u"{\"all\":[{\"time\":{\"last\":60,\"from\":1}}]}"),
       u"time: \"last\" is a number of seconds (1 to 400 days), without \"from\" or \"to\""},
      {definitionWith(u"1", kOpen, u"{\"all\":[{\"time\":{}}]}"),
       u"time: \"from\", \"to\" or \"last\" is required"},
      {definitionWith(u"1", kOpen, u"{\"all\":[{\"time\":{\"from\":\"x\"}}]}"),
       u"time: \"from\": a whole number expected"},
      {definitionWith(u"1", kOpen, u"{\"all\":[{\"source\":16}]}"),
       u"source: an index of the definition's sources expected"},
      {definitionWith(u"1", kOpen, u"{\"all\":[{\"metric\":{\"source\":0,\"op\":\"gt\"}}]}"),
       u"metric: \"source\", \"op\" and \"value\" are required"},
      {definitionWith(u"1", kOpen,
                      u"{\"all\":[{\"metric\":{\"source\":0,\"op\":\"gt\",\"value\":1,"
                      u"\"aggregate\":\"median\"}}]}"),
       u"metric: unknown aggregate \"median\""},
      {definitionWith(u"1", kOpen,
                      u"{\"all\":[{\"metric\":{\"source\":0,\"op\":\"gt\",\"value\":1,"
                      u"\"windowMs\":3600001}}]}"),
       u"metric: \"windowMs\" must be between 0 and 3600000"},
      {definitionWith(u"1", kOpen,
                      u"{\"all\":[{\"number\":{\"input\":\"text\",\"op\":\"gt\",\"value\":1}}]}"),
       u"number: a number condition needs schemaVersion 2"},
      {definitionWith(u"2", kOpen,
                      u"{\"all\":[{\"number\":{\"input\":\"text\",\"op\":\"over\",\"value\":1}}]}"),
       u"number: unknown operator \"over\" (gt ge lt le eq ne)"},
      {definitionWith(u"2", kOpen, u"{\"all\":[{\"number\":{\"input\":\"text\",\"value\":1}}]}"),
       u"number: \"op\" and \"value\" are required"},
      {definitionWith(u"2", kOpen, u"{\"all\":[{\"number\":{\"op\":\"gt\",\"value\":1}}]}"),
       u"number: no \"input\""},
      {definitionWith(u"2", kOpen,
                      u"{\"all\":[{\"number\":{\"input\":\"text\",\"op\":\"gt\",\"value\":1e999}}]}"),
       u"number: \"value\" must be a finite number"},
      {definitionWith(u"2", kOpen,
                      u"{\"all\":[{\"number\":{\"input\":\"text\",\"index\":1000001,\"op\":\"gt\","
                      u"\"value\":1}}]}"),
       u"number: \"index\" must be between 0 and 1000000"},
      {definitionWith(u"2", kOpen,
                      u"{\"all\":[{\"number\":{\"input\":\"text\",\"normalize\":[{\"op\":\"x\"}],"
                      u"\"op\":\"gt\",\"value\":1}}]}"),
       u"number: unknown normalization \"x\""},
      {definitionWith(u"2", kOpen,
                      u"{\"all\":[{\"number\":{\"input\":\"text\",\"normalize\":[{\"op\":\"trim\","
                      u"\"to\":1}],\"op\":\"gt\",\"value\":1}}]}"),
       u"number: normalize: unknown member \"to\""},
  };
  for (const auto& c : kCases) EXPECT_EQ(problemOf(c.text), c.message) << toUtf8(c.text);
  // The accepted side of both limits. 31 conditions and their group make 32, while the 32
  // conditions in the table make 33. The root does not count as nesting: five groups are the root
  // with four levels below it, and a sixth is one too many.
  EXPECT_EQ(problemOf(definitionWith(u"1", kOpen, manyConditions(31))), u"(read)");
  EXPECT_EQ(problemOf(definitionWith(u"1", kOpen, nestedGroups(5))), u"(read)");
}

// The extra text lands directly behind the closing bracket of "steps", still inside the sequence
// object, so it is either empty or starts with a comma. The root predicate is an empty group,
// which the reader accepts here.
std::u16string sequenceWith(std::u16string_view steps, std::u16string_view extra = u"") {
  return format(
      u"{{\"schemaVersion\":1,\"sources\":[{}],\"predicate\":{{\"all\":[]}},\"sequence\":{{\"steps\":[{}]{}}}"
      u"}}",
      kOpen, steps, extra);
}

// Has no window because there is no earlier step to count from. The reader refuses a window on
// step 1 and demands one on step 2.
constexpr std::u16string_view kFirstStep = u"{\"predicate\":{\"all\":[{\"text\":\"a\"}]}}";

TEST(SearchDefinitionJson, RefusesSequencesWithTheirStep) {
  // The window counts from the previous step, not from a fixed one, so the same text can be
  // repeated for later steps.
  const std::u16string second =
      u"{\"predicate\":{\"all\":[{\"text\":\"b\"}]},\"window\":{\"after\":\"previous\","
      u"\"earliestMs\":0,\"latestMs\":1000}}";
  // Two steps are the fewest a sequence may have, so rows that add a policy or a correlation get
  // past the step count and reach the part they test.
  const std::u16string twoSteps = std::u16string(kFirstStep) + u"," + second;
  // 86400001 is one millisecond more than 24 hours (24 x 3600 x 1000). An empty mapping list is
  // neither one mapping nor one per step. In the "fuzzy" row the first key passes with a single
  // mapping for both steps, so the problem is placed at key 2. A regex in a mapping needs
  // "regexDialect" just as one in a condition does.
  const Case kCases[] = {
      {sequenceWith(kFirstStep), u"sequence: 2 to 8 steps"},
      {sequenceWith(std::u16string(kFirstStep) + u"," + std::u16string(kFirstStep)),
       u"step 2: no \"window\""},
      {sequenceWith(second + u"," + second), u"step 1: the first step has no \"window\""},
      {sequenceWith(
           std::u16string(kFirstStep) +
           u",{\"predicate\":{\"all\":[]},\"window\":{\"after\":\"start\",\"earliestMs\":0,\"latestMs\":1}}"),
       u"step 2: the window counts \"after\": \"previous\" (the previous step's member)"},
      {sequenceWith(std::u16string(kFirstStep) +
                    u",{\"predicate\":{\"all\":[]},\"window\":{\"after\":\"previous\","
                    u"\"earliestMs\":0,\"latestMs\":86400001}}"),
       u"step 2: window: \"latestMs\" must be between 0 and 86400000"},
      {sequenceWith(std::u16string(kFirstStep) +
                    u",{\"predicate\":{\"all\":[]},\"window\":{\"after\":\"previous\","
                    u"\"earliestMs\":0}}"),
       u"step 2: the window needs \"earliestMs\" and \"latestMs\""},
      {sequenceWith(u"{\"sources\":[16],\"predicate\":{\"all\":[]}}," + second),
       u"step 1: an index of the definition's sources expected"},
      {sequenceWith(u"{\"predicate\":{\"text\":\"a\"}}," + second),
       u"step 1: \"predicate\" must be an \"all\" or \"any\" group"},
      {sequenceWith(twoSteps, u",\"policy\":\"latest\""), u"sequence: unknown matching policy \"latest\""},
      {sequenceWith(twoSteps, u",\"correlation\":[{\"steps\":[]}]"),
       u"correlation key 1: \"steps\" holds one mapping, or one per step"},
      {sequenceWith(twoSteps,
                    u",\"correlation\":[{\"steps\":[{\"input\":\"field\"}]},{\"compare\":\"fuzzy\","
                    u"\"steps\":[{\"input\":\"text\"}]}]"),
       u"correlation key 2: unknown comparison \"fuzzy\""},
      {sequenceWith(twoSteps, u",\"correlation\":[{\"steps\":[{\"input\":\"field\"},{\"input\":\"body\"}]}]"),
       u"correlation key 1, mapping 2: unknown input \"body\""},
      {sequenceWith(twoSteps,
                    u",\"correlation\":[{\"steps\":[{\"input\":\"field\",\"extract\":\"regex\","
                    u"\"pattern\":\"(?<id>\\\\d+)\",\"group\":\"id\"}]}]"),
       u"a regular expression without \"regexDialect\""},
  };
  for (const auto& c : kCases) EXPECT_EQ(problemOf(c.text), c.message) << toUtf8(c.text);

  // One first step and seven copies of the second reach the upper limit of 8. The last check adds
  // a ninth and is refused.
  std::u16string eightSteps = std::u16string(kFirstStep);
  for (int i = 0; i < 7; ++i) eightSteps += u"," + second;
  EXPECT_EQ(problemOf(sequenceWith(eightSteps)), u"(read)");
  EXPECT_EQ(problemOf(sequenceWith(eightSteps + u"," + second)), u"sequence: 2 to 8 steps");
}

// Under "v" a regex needs no dialect, and a field condition may be a single text that the reader
// splits: "level = ERROR" becomes level, Equals and ERROR. With "schemaVersion" the same text is
// refused with "an object expected", as the condition table shows.
TEST(SearchDefinitionJson, ReadsLegacyFormsAndIgnoresAnUnusedDialect) {
  auto legacy = parseSearchDefinition(
      u"{\"v\":1,\"sources\":[{\"kind\":\"open\"}],\"predicate\":{\"all\":[{\"regex\":\"a+\"},"
      u"{\"field\":\"level = ERROR\",\"case\":false}]}}");
  // ASSERT leaves the test on failure. The lines below look into the definition, which a failed
  // parse does not have.
  ASSERT_TRUE(legacy) << toUtf8(legacy.problem());
  const auto& field = legacy->predicate.children[1];
  EXPECT_EQ(field.kind, PredicateKind::field);
  EXPECT_EQ(field.field.field, u"level");
  EXPECT_EQ(field.field.op, FieldOp::Equals);
  EXPECT_EQ(field.field.value, u"ERROR");
  EXPECT_FALSE(field.matchCase);

  // A text that cannot be split is quoted back whole in the message.
  EXPECT_EQ(problemOf(u"{\"v\":1,\"sources\":[],\"predicate\":{\"all\":[{\"field\":\"no operator\"}]}}"),
            u"field: unreadable condition \"no operator\"");

  // The dialect is judged only when a regex needs it. "anything" passes here, whereas "pcre" next
  // to a regex is refused in the root table.
  auto ignored = parseSearchDefinition(
      u"{\"schemaVersion\":1,\"regexDialect\":\"anything\",\"sources\":[],\"predicate\":{\"all\":["
      u"{\"field\":{\"name\":\"level\",\"op\":\"eq\",\"value\":\"E\"}}]}}");
  ASSERT_TRUE(ignored);
  EXPECT_TRUE(ignored->predicate.children[0].matchCase) << "a field condition without case matches case";
}

// Both conditions named C2 are kept, in order and without renaming. Ids are therefore not unique
// after reading, and code that looks a condition up by id must expect more than one match.
TEST(SearchDefinitionJson, KeepsDuplicateIdsAsRead) {
  auto read = parseSearchDefinition(
      u"{\"schemaVersion\":1,\"sources\":[],\"predicate\":{\"id\":\"G1\",\"all\":[{\"id\":\"C2\",\"text\":"
      u"\"a\"},"
      u"{\"id\":\"C2\",\"text\":\"b\"}]}}");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->predicate.id, u"G1");
  EXPECT_EQ(read->predicate.children[0].id, u"C2");
  EXPECT_EQ(read->predicate.children[1].id, u"C2");
}

// The writer asks for no more than the content needs: version 1 and no "regexDialect" here,
// version 4 and a dialect for everyFeature. The false passed for the text condition is what the
// reader assumes without "case", so that member is left out.
TEST(SearchDefinitionJson, WritesTheSmallestUsableDefinition) {
  SearchDefinition definition;
  // A source as constructed is already of the open kind, so nothing has to be set on it.
  definition.sources.emplace_back();
  definition.predicate = PredicateNode::group({PredicateNode::textNode(u"error", false)});
  EXPECT_EQ(writeSearchDefinitionJson(definition),
            u"{\"schemaVersion\":1,\"sources\":[{\"kind\":\"open\"}],\"predicate\":{\"all\":[{\"text\":"
            u"\"error\"}]}}");
}

// Metric sources and metric conditions are not part of this definition; the round-trip test builds
// them separately. The result is compared exactly after reading, so its values must be ones that
// the JSON form can express and the reader accepts.
SearchDefinition everyFeature() {
  SearchDefinition definition;
  SearchSource folder;
  folder.kind = SourceKind::folder;
  folder.path = u"/var/log";
  folder.recursive = false;
  folder.include = u"*.log;*.txt";
  folder.exclude = u"debug*";
  folder.compressed = false;
  folder.archives = true;
  folder.entryInclude = u"*.log";
  folder.formats = {u"builtin:jsonl"};
  SearchSource file;
  file.kind = SourceKind::source;
  file.path = u"/var/log/app-2026-01-02.log";
  file.series = u"app-{YYYY-MM-DD}.log";
  SearchSource archive;
  archive.kind = SourceKind::archive;
  archive.path = u"/x/logs.zip";
  // The quotes and the tab must be escaped when written. A bare quote would end the JSON string
  // early.
  archive.entry = u"a \"quoted\"\tname";
  SearchSource history;
  history.kind = SourceKind::history;
  history.path = u"/var/log/syslog";
  SearchSource session;
  session.kind = SourceKind::session;
  session.session = 12;
  definition.sources = {folder, file, archive, history, session};

  // Ids follow the reader's rule: C and a number for a condition, G and a number for a group.
  // Swapping the letters would make the written text unreadable.
  auto field = PredicateNode::fromCondition({u"status", FieldOp::GreaterOrEqual, u"500"}, false);
  field.id = u"C7";
  NumberCondition number;
  number.extraction.input = ExtractionInput::Text;
  number.extraction.extract = Extractor::After;
  number.extraction.text = u"elapsed=";
  // Trim takes no argument, so its text stays empty; the reader refuses a "to" beside it.
  number.extraction.normalize = {{NormalizeOp::Trim, u""}, {NormalizeOp::RemovePrefix, u"ms"}};
  number.op = CompareOp::gt;
  number.value = 2.5;
  // 0.001 has no exact binary form, so the comparison holds only if the number is written with
  // enough digits to give the same double again.
  number.scale = 0.001;
  // Record scope needs schema version 4, the number the round-trip test expects at the start of
  // the text.
  auto any = PredicateNode::anyGroup({PredicateNode::regexNode(u"fail(ed)?\\s", true, TextScope::record),
                                      PredicateNode::fromCondition({u"user", FieldOp::NotExists, u""})});
  any.id = u"G3";
  // The line feed, the backslash and the control character have to be written as escapes. The time
  // ranges cover an open end and a negative bound. The relative time is 900 seconds in ticks of
  // 10'000'000 per second, and "last" in the JSON counts seconds.
  definition.predicate = PredicateNode::group({
      PredicateNode::textNode(u"line\nfeed \\ \x01", true),
      field,
      PredicateNode::timeRangeNode(133'000'000'000'000'000, std::nullopt),
      PredicateNode::timeRangeNode(-5, 7),
      PredicateNode::relativeTimeNode(900 * 10'000'000LL),
      PredicateNode::numberNode(number),
      any,
  });
  PredicateNode source;
  source.kind = PredicateKind::source;
  // Counted from 0, this is the history source, the fourth of five.
  source.source = 3;
  definition.predicate.children.push_back(source);

  definition.sequence.emplace();
  // Both bounds stay 0 because the reader refuses a window on the first step.
  definition.sequence->steps.push_back(
      {{0, 1}, PredicateNode::group({PredicateNode::textNode(u"a", false)}), {}, 0, 0});
  // Bounds are held in ticks, 10'000 to the millisecond: 20'000 is 2 ms, and 864'000'000'000 is
  // 86400000 ms, the largest "latestMs" the reader takes.
  definition.sequence->steps.push_back(
      {{}, PredicateNode::anyGroup({PredicateNode::textNode(u"b", false)}), {}, 20'000, 864'000'000'000});
  FieldExtraction mapping;
  mapping.field = u"requestId";
  FieldExtraction regex;
  regex.input = ExtractionInput::Message;
  regex.extract = Extractor::Regex;
  regex.pattern = u"id=(?<id>\\w+)";
  regex.group = u"id";
  regex.caseSensitive = true;
  // A single mapping serves both steps. The key after it has one mapping per step, in step order,
  // and an empty name.
  definition.sequence->correlation.push_back({u"request", KeyCompare::IgnoreCase, {mapping}});
  definition.sequence->correlation.push_back({u"", KeyCompare::Number, {regex, mapping}});
  return definition;
}

TEST(SearchDefinitionJson, WrittenDefinitionsReadBackEqual) {
  const auto definition = everyFeature();
  const auto text = writeSearchDefinitionJson(definition);
  EXPECT_TRUE(text.starts_with(u"{\"schemaVersion\":4,\"regexDialect\":\"varnek-regex-1\",")) << toUtf8(text);
  const auto read = parseSearchDefinition(text);
  ASSERT_TRUE(read) << toUtf8(read.problem()) << "\n" << toUtf8(text);
  EXPECT_EQ(*read, definition) << toUtf8(text);
  // Writing what was read must give the same text again, so loading and saving a definition does
  // not change it.
  EXPECT_EQ(writeSearchDefinitionJson(*read), text);

  SearchDefinition metric;
  SearchSource counter;
  counter.kind = SourceKind::metric;
  counter.metric.object = u"Processor Information";
  counter.metric.counter = u"% Processor Time";
  counter.metric.instance = u"_Total";
  counter.metric.unit = MetricUnit::Percent;
  counter.metric.name = u"% Processor Time (_Total)";
  counter.metric.key = u"local:\\Processor Information(_Total)\\% Processor Time";
  metric.sources.push_back(counter);
  PredicateNode condition;
  condition.kind = PredicateKind::metric;
  condition.metricOp = CompareOp::ge;
  condition.metricValue = 90.5;
  condition.aggregate = MetricAggregate::avg;
  // Stays within the 3600000 ms the reader allows; a longer window would fail the read below.
  condition.windowMs = 60'000;
  condition.forMs = 5'000;
  metric.predicate = PredicateNode::group({condition});
  const auto metricText = writeSearchDefinitionJson(metric);
  const auto metricRead = parseSearchDefinition(metricText);
  ASSERT_TRUE(metricRead) << toUtf8(metricRead.problem()) << "\n" << toUtf8(metricText);
  EXPECT_EQ(*metricRead, metric) << toUtf8(metricText);
}

}  // namespace
}  // namespace qv
