#include "search/results/SavedResultsLines.h"

#include <gtest/gtest.h>

#include "search/definitionjson/SearchDefinitionJson.h"
#include "search/results/SavedResultsParse.h"

namespace qv {
namespace {

constexpr std::u16string_view kLinesDefinitionText =
    u"{\"schemaVersion\":1,\"sources\":[{\"kind\":\"open\"}],\"predicate\":{\"all\":[{\"text\":\"error\"}]}}";

SavedResultsHeader sampleLinesHeader() {
  SavedResultsHeader header;
  header.name = u"Errors \"today\"\t\x01";
  header.savedUtc = 133'500'000'002'500'000;  // .250 s
  header.definition = *parseSearchDefinition(kLinesDefinitionText);
  header.sessionId = 7;
  header.parent = 3;
  header.state = u"incomplete";
  header.message = u"app.log: was closed during the search";
  header.summary = u"2 results";
  header.startedUtc = 133'500'000'000'000'000;
  header.completedUtc = 0;
  header.matches = 9;
  header.stored = 2;
  header.truncated = true;
  SavedResultsSource file{u"app.log", u"/var/log/app.log", false, {}, 1'234, u"builtin:jsonl", 1};
  file.identity[0] = 0x01;
  file.identity[7] = 0xab;
  file.identity[8] = 0xff;
  SavedResultsSource events{u"System", u"eventlog://local/System", true, {}, 0, u"", 2};
  header.sources = {file, events};
  return header;
}

TEST(SavedResultsLinesTest, HeaderIsWrittenByteForByteAndReadsBack) {
  SavedResultsHeader header = sampleLinesHeader();
  const std::u16string definition = writeSearchDefinitionJson(header.definition);
  const std::u16string expected =
      u"{\"kind\":\"varnek.results\",\"schemaVersion\":1,\"mode\":\"reference\","
      u"\"name\":\"Errors \\\"today\\\"\\t\\u0001\",\"savedUtc\":\"2024-01-17T21:20:00.250Z\","
      u"\"session\":{\"id\":7,\"parent\":3,\"state\":\"incomplete\","
      u"\"message\":\"app.log: was closed during the search\",\"summary\":\"2 results\","
      u"\"startedUtc\":\"2024-01-17T21:20:00Z\",\"completedUtc\":\"1601-01-01T00:00:00Z\","
      u"\"matches\":9,\"stored\":2,\"truncated\":true},\"definition\":" +
      definition +
      u",\"sources\":[{\"name\":\"app.log\",\"uri\":\"/var/log/app.log\","
      u"\"identity\":\"ab00000000000001:ff000000000000000000000000000000\",\"end\":1234,"
      u"\"format\":\"builtin:jsonl\",\"scopes\":1},"
      u"{\"name\":\"System\",\"uri\":\"eventlog://local/System\",\"event\":true,\"scopes\":2}]}";
  EXPECT_EQ(writeSavedResultsHeader(header), expected);

  auto read = parseSavedResultsHeader(expected);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->completedUtc, 0);
  EXPECT_EQ(read->savedUtc, header.savedUtc);
  EXPECT_EQ(read->sources, header.sources);
  EXPECT_EQ(read->name, header.name);
  EXPECT_EQ(read->definition, header.definition);
  EXPECT_EQ(*read, header);
}

TEST(SavedResultsLinesTest, GroupingAndSavedSearchAreWrittenOnlyWhenSet) {
  SavedResultsHeader header = sampleLinesHeader();
  header.savedSearchId = u"s1";
  header.savedSearchVersion = 4;
  header.steps = 2;
  header.sequences = 1;
  header.matches = 1;
  header.stored = 2;
  header.truncated = false;
  const std::u16string line = writeSavedResultsHeader(header);
  EXPECT_NE(
      line.find(u"\"truncated\":false,\"savedSearchId\":\"s1\",\"savedSearchVersion\":4},\"definition\":"),
      std::u16string::npos);
  EXPECT_NE(line.find(u",\"grouping\":{\"steps\":2,\"sequences\":1},\"sources\":["), std::u16string::npos);
  auto read = parseSavedResultsHeader(line);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, header);
}

TEST(SavedResultsLinesTest, ResultLinesCarryOnlyTheMembersTheyNeed) {
  SavedResult plain;
  plain.s = 1;
  plain.b = 10;
  plain.e = 15;
  plain.l = 8;
  plain.r = 0;

  SavedResult event = plain;
  event.id = 42;
  event.seq = 9;
  event.f = 1;
  event.fb = 2;
  event.fe = 5;
  event.m = false;
  event.tk = TimeKind::instant;
  event.tv = -5;
  event.p = u"line \u00e9\u007f";
  event.x = u"match";

  SavedResult member = plain;
  member.tk = TimeKind::timeOfDay;
  member.tv = 36'000'000'000;
  member.g = 3;
  member.k = 2;

  const struct {
    const SavedResult& result;
    std::u16string_view line;
  } cases[] = {
      {plain, u"{\"s\":1,\"b\":10,\"e\":15,\"l\":8,\"r\":0,\"p\":\"\"}"},
      {event,
       u"{\"s\":1,\"b\":10,\"e\":15,\"l\":8,\"r\":0,\"id\":42,\"seq\":9,\"f\":1,\"fb\":2,\"fe\":5,\"m\":"
       u"false,"
       u"\"tk\":\"utc\",\"tv\":-5,\"p\":\"line \u00e9\u007f\",\"x\":\"match\"}"},
      {member,
       u"{\"s\":1,\"b\":10,\"e\":15,\"l\":8,\"r\":0,\"tk\":\"timeOfDay\",\"tv\":36000000000,\"p\":\"\",\"g\":"
       u"3,\"k\":2}"},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(writeSavedResultLine(entry.result), entry.line);
    auto read = parseSavedResultLine(entry.line, 2);
    ASSERT_TRUE(read) << std::string(entry.line.begin(), entry.line.end());
    EXPECT_EQ(*read, entry.result);
  }
}

TEST(SavedResultsLinesTest, SequenceLinesListTheirKeysWhenTheyHaveAny) {
  SavedSequence keyed{2, 100, 250, {u"user=\"bob\"", u"host=a"}};
  SavedSequence bare{0, 5, 5, {}};
  EXPECT_EQ(writeSavedSequence(keyed),
            u"{\"q\":2,\"t0\":100,\"t1\":250,\"c\":[\"user=\\\"bob\\\"\",\"host=a\"]}");
  EXPECT_EQ(writeSavedSequence(bare), u"{\"q\":0,\"t0\":5,\"t1\":5}");
  for (const SavedSequence& sequence : {keyed, bare}) {
    auto read = parseSavedSequence(writeSavedSequence(sequence));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, sequence);
  }
}

TEST(SavedResultsLinesTest, FileIdentityTextHasOneExactShape) {
  FileIdentity identity;
  identity.volumeSerial = 0x0102'0304'0506'0708;
  for (std::size_t i = 0; i < 16; ++i) identity.fileId[i] = static_cast<std::uint8_t>(0xa0 + i);
  const std::u16string text = formatFileIdentity(savedIdentityOf(identity));
  EXPECT_EQ(text, u"0102030405060708:a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
  auto parsed = parseFileIdentity(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(fileIdentityOfSaved(*parsed), identity);

  for (std::u16string_view refused : {
           u"0102030405060708:A0a1a2a3a4a5a6a7a8a9aaabacadaeaf",  // upper case
           u"0102030405060708-a0a1a2a3a4a5a6a7a8a9aaabacadaeaf",  // no colon
           u"0102030405060708:a0a1a2a3a4a5a6a7a8a9aaabacadaea",   // short
           u"0102030405060708:a0a1a2a3a4a5a6a7a8a9aaabacadaeaf0",
           u"01020304050607g8:a0a1a2a3a4a5a6a7a8a9aaabacadaeaf",
       }) {
    EXPECT_FALSE(parseFileIdentity(refused)) << std::string(refused.begin(), refused.end());
  }
}

}  // namespace
}  // namespace qv
