#include "search/results/SavedResultsParse.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

constexpr std::u16string_view kParseDefinitionText =
    u"{\"schemaVersion\":1,\"sources\":[{\"kind\":\"open\"}],\"predicate\":{\"all\":[{\"text\":\"error\"}]}}";
constexpr std::u16string_view kParseIdentity = u"\"0000000000000001:00000000000000000000000000000002\"";

std::string narrowParseText(std::u16string_view text) {
  return utf16ToUtf8(text);
}

// A header whose members are given as text, in order; `session` and `sources` are whole values.
std::u16string parseHeaderLine(std::u16string_view extra = u"", std::u16string_view session = u"",
                               std::u16string_view sources = u"") {
  std::u16string line =
      u"{\"kind\":\"varnek.results\",\"schemaVersion\":1,\"mode\":\"reference\",\"name\":\"n\","
      u"\"savedUtc\":\"2024-01-02T03:04:05Z\",\"session\":";
  line += session.empty() ? std::u16string(
                                u"{\"id\":1,\"state\":\"completed\",\"startedUtc\":\"2024-01-02T03:04:05Z\","
                                u"\"completedUtc\":\"2024-01-02T03:04:06Z\",\"matches\":6,\"stored\":6}")
                          : std::u16string(session);
  line += u",\"definition\":";
  line += kParseDefinitionText;
  line += extra;
  line += u",\"sources\":";
  line += sources.empty() ? u"[{\"name\":\"a\",\"uri\":\"/a\",\"identity\":" +
                                std::u16string(kParseIdentity) + u",\"end\":5,\"scopes\":1}]"
                          : std::u16string(sources);
  line += u"}";
  return line;
}

std::u16string sessionWith(std::u16string_view members) {
  return u"{\"id\":1,\"state\":\"completed\",\"startedUtc\":\"2024-01-02T03:04:05Z\","
         u"\"completedUtc\":\"2024-01-02T03:04:06Z\"" +
         std::u16string(members) + u"}";
}

template <typename T>
void expectSavedRefusal(const Checked<T>& read, std::u16string_view expected, std::u16string_view line) {
  ASSERT_FALSE(read) << narrowParseText(line);
  EXPECT_EQ(narrowParseText(read.problem()), narrowParseText(expected)) << narrowParseText(line);
}

TEST(SavedResultsParseTest, HeaderRefusalsNameTheFirstFault) {
  const std::u16string good = parseHeaderLine();
  ASSERT_TRUE(parseSavedResultsHeader(good));
  const std::u16string counts = u",\"matches\":6,\"stored\":6";
  const std::u16string grouping = u",\"grouping\":{\"steps\":3,\"sequences\":2}";

  const struct {
    std::u16string line;
    std::u16string_view message;
  } cases[] = {
      {u"[1]", u"not saved results (the first line is not a JSON object)"},
      {u"{\"kind\":", u"not saved results (the first line is not a JSON object)"},
      {u"{\"kind\":\"varnek.Results\",\"schemaVersion\":1}",
       u"not saved results (\"kind\" is not \"varnek.results\")"},
      {u"{\"schemaVersion\":1}", u"not saved results (\"kind\" is not \"varnek.results\")"},
      {u"{\"kind\":\"varnek.results\",\"schemaVersion\":2}",
       u"saved results schema version 2 is not supported by this Varnek (it reads version 1)"},
      {u"{\"kind\":\"varnek.results\"}", u"saved results: no \"schemaVersion\""},
      {u"{\"kind\":\"varnek.results\",\"schemaVersion\":2147483648}",
       u"saved results: \"schemaVersion\" is too large"},
      {parseHeaderLine(u",\"extra\":1"), u"saved results: unknown member \"extra\""},
      {parseHeaderLine(u",\"name\":\"again\""), u"saved results: \"name\" appears twice"},
      {u"{\"kind\":\"varnek.results\",\"schemaVersion\":1,\"mode\":\"copy\",\"name\":\"n\","
       u"\"savedUtc\":\"2024-01-02T03:04:05Z\"}",
       u"saved results mode \"copy\" is not supported by this Varnek"},
      {u"{\"kind\":\"varnek.results\",\"schemaVersion\":1,\"mode\":\"reference\",\"name\":\"n\","
       u"\"savedUtc\":\"2024-01-02T03:04:05\"}",
       u"saved results: \"savedUtc\" is not a UTC time"},
      {u"{\"kind\":\"varnek.results\",\"schemaVersion\":1,\"mode\":\"reference\",\"name\":\"n\","
       u"\"savedUtc\":\"2024-01-02T03:04:05Z\"}",
       u"no \"session\""},
      {parseHeaderLine(u"", u"[]"), u"session: an object expected"},
      {parseHeaderLine(u"", sessionWith(counts + u",\"pinned\":true")),
       u"session: unknown member \"pinned\""},
      {parseHeaderLine(u"", sessionWith(u",\"matches\":6")), u"session: no \"stored\""},
      {parseHeaderLine(u"", sessionWith(counts + u",\"truncated\":null")),
       u"session: \"truncated\" must be true or false"},
      {parseHeaderLine(u"", sessionWith(counts + u",\"savedSearchVersion\":4294967296")),
       u"session: \"savedSearchVersion\" is too large"},
      {parseHeaderLine(u"",
                       u"{\"id\":1,\"state\":\"done\",\"startedUtc\":\"2024-01-02T03:04:05Z\","
                       u"\"completedUtc\":\"2024-01-02T03:04:06Z\",\"matches\":6,\"stored\":6}"),
       u"session: unknown \"state\" \"done\""},
      {parseHeaderLine(u"", sessionWith(u",\"matches\":5,\"stored\":6")),
       u"session: \"stored\" is not a possible count"},
      {parseHeaderLine(u"", sessionWith(u",\"matches\":100001,\"stored\":100001")),
       u"session: \"stored\" is not a possible count"},
      {parseHeaderLine(u",\"grouping\":{\"steps\":3}"), u"grouping: no \"sequences\""},
      {parseHeaderLine(u",\"grouping\":{\"steps\":1,\"sequences\":6}"),
       u"grouping: not a possible sequence count"},
      {parseHeaderLine(u",\"grouping\":{\"steps\":9,\"sequences\":1}",
                       sessionWith(u",\"matches\":6,\"stored\":9")),
       u"grouping: not a possible sequence count"},
      {parseHeaderLine(grouping, sessionWith(u",\"matches\":1,\"stored\":6")),
       u"grouping: not a possible sequence count"},
      {parseHeaderLine(u",\"grouping\":{\"steps\":2,\"sequences\":18446744073709551615}",
                       sessionWith(u",\"matches\":18446744073709551615,\"stored\":6")),
       u"grouping: not a possible sequence count"},
      {parseHeaderLine(u"", u"", u"{}"), u"no valid \"sources\""},
      {parseHeaderLine(u"", u"", u"[{\"name\":\"a\",\"uri\":\"/a\",\"end\":5,\"scopes\":1}]"),
       u"source: no \"identity\""},
      {parseHeaderLine(
           u"", u"",
           u"[{\"name\":\"a\",\"uri\":\"/a\",\"identity\":\"0000000000000001:0\",\"end\":5,\"scopes\":1}]"),
       u"source: \"identity\" is not a file identity"},
      {parseHeaderLine(u"", u"", u"[{\"name\":\"a\",\"uri\":\"/a\",\"event\":true,\"scopes\":-1}]"),
       u"source: \"scopes\" must be a whole number"},
      {parseHeaderLine(u"", u"", u"[{\"name\":1,\"uri\":\"/a\",\"event\":true,\"scopes\":1}]"),
       u"source: \"name\" must be text"},
  };
  for (const auto& entry : cases) {
    expectSavedRefusal(parseSavedResultsHeader(entry.line), entry.message, entry.line);
  }
}

TEST(SavedResultsParseTest, DefinitionIsReadFromItsExactText) {
  std::u16string line = parseHeaderLine();
  const std::u16string_view needle = u"\"kind\":\"open\"";
  line.replace(line.find(needle), needle.size(), u"\"kind\":\"nowhere\"");
  const auto header = parseSavedResultsHeader(line);
  ASSERT_FALSE(header);
  const std::u16string& message = header.problem();
  EXPECT_TRUE(message.starts_with(u"definition: ")) << narrowParseText(message);
  EXPECT_GT(message.size(), std::u16string_view(u"definition: ").size());
}

TEST(SavedResultsParseTest, ResultRefusals) {
  const std::u16string_view base = u"\"s\":0,\"b\":1,\"e\":2,\"l\":0,\"r\":0";
  auto withMembers = [&](std::u16string_view more) {
    return u"{" + std::u16string(base) + std::u16string(more) + u"}";
  };
  const struct {
    std::u16string line;
    std::u16string_view message;
  } cases[] = {
      {u"[]", u"a result is not a JSON object"},
      {u"{\"s\":0", u"a result is not a JSON object"},
      {withMembers(u",\"p\":\"\",\"p\":\"\""), u"result: \"p\" appears twice"},
      {withMembers(u",\"p\":\"\",\"z\":1"), u"result: unknown member \"z\""},
      {withMembers(u""), u"result: no \"p\""},
      {u"{\"s\":0,\"b\":-1,\"e\":2,\"l\":0,\"r\":0,\"p\":\"\"}", u"result: \"b\" must be a whole number"},
      {u"{\"s\":0,\"b\":1.0,\"e\":2,\"l\":0,\"r\":0,\"p\":\"\"}", u"result: \"b\" must be a whole number"},
      {u"{\"s\":0,\"b\":123456789012345678901,\"e\":2,\"l\":0,\"r\":0,\"p\":\"\"}",
       u"result: \"b\" must be a whole number"},
      {u"{\"s\":0,\"b\":18446744073709551616,\"e\":2,\"l\":0,\"r\":0,\"p\":\"\"}",
       u"result: \"b\" is too large"},
      {withMembers(u",\"f\":256,\"p\":\"\""), u"result: \"f\" is too large"},
      {withMembers(u",\"tk\":\"utc\",\"p\":\"\""), u"result: no \"tv\""},
      {withMembers(u",\"tk\":\"utc\",\"tv\":-9223372036854775808,\"p\":\"\""),
       u"result: \"tv\" is too large"},
      {withMembers(u",\"m\":0,\"p\":\"\""), u"result: \"m\" must be true or false"},
      {u"{\"s\":2,\"b\":1,\"e\":2,\"l\":0,\"r\":0,\"p\":\"\"}",
       u"a result names a source that is not in the header"},
      {u"{\"s\":0,\"b\":3,\"e\":2,\"l\":0,\"r\":0,\"p\":\"\"}", u"a result's range is reversed"},
      {withMembers(u",\"tk\":\"none\",\"tv\":0,\"p\":\"\""), u"a result's time kind is unknown"},
      {withMembers(u",\"tk\":\"instant\",\"tv\":0,\"p\":\"\""), u"a result's time kind is unknown"},
      {withMembers(u",\"p\":\"\",\"g\":1"), u"a member names no possible sequence step"},
      {withMembers(u",\"p\":\"\",\"g\":1,\"k\":8"), u"a member names no possible sequence step"},
  };
  for (const auto& entry : cases) {
    expectSavedRefusal(parseSavedResultLine(entry.line, 2), entry.message, entry.line);
  }
  auto negativeTime =
      parseSavedResultLine(withMembers(u",\"tk\":\"local\",\"tv\":-9223372036854775807,\"p\":\"\""), 1);
  ASSERT_TRUE(negativeTime);
  EXPECT_EQ(negativeTime->tv, -9'223'372'036'854'775'807);
}

TEST(SavedResultsParseTest, SequenceRefusals) {
  const struct {
    std::u16string_view line;
    std::u16string_view message;
  } cases[] = {
      {u"{\"q\":", u"a sequence is not a JSON object"},
      {u"{\"q\":0,\"t0\":1,\"t1\":2,\"x\":1}", u"sequence: unknown member \"x\""},
      {u"{\"q\":0,\"t0\":1}", u"sequence: no \"t1\""},
      {u"{\"q\":0,\"t0\":-1,\"t1\":2}", u"sequence: \"t0\" must be a whole number"},
      {u"{\"q\":0,\"t0\":1,\"t1\":9223372036854775808}", u"sequence: \"t1\" is too large"},
      {u"{\"q\":0,\"t0\":3,\"t1\":2}", u"a sequence ends before it starts"},
      {u"{\"q\":0,\"t0\":1,\"t1\":2,\"c\":\"a\"}", u"a sequence's correlation values are not a short list"},
      {u"{\"q\":0,\"t0\":1,\"t1\":2,\"c\":[\"a\",\"b\",\"c\",\"d\",\"e\"]}",
       u"a sequence's correlation values are not a short list"},
      {u"{\"q\":0,\"t0\":1,\"t1\":2,\"c\":[\"a\",1]}", u"a correlation value must be text"},
  };
  for (const auto& entry : cases) {
    expectSavedRefusal(parseSavedSequence(entry.line), entry.message, entry.line);
  }
}

}  // namespace
}  // namespace qv
