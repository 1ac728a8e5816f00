/*
 * Checks how a JSON evidence reference is turned into a locator for a record or an event, and how
 * bad references are refused. Valid references come from the writers themselves, so writing and
 * parsing are tested as a pair. The refusals are told apart by message: a bad member is named, a
 * wrong set of members gets a description of the object, and a well-formed reference may still
 * have the wrong kind or a search that is not there.
 */
#include "mcp/tools/blocks/EvidenceRef.h"

#include "mcp/json/JsonOut.h"
#include "mcp/tools/blocks/ToolWorkspace.h"
#include "support/protocol/ParsedJson.h"

namespace qv::mcp::detail {
namespace {

class EvidenceRefs : public test::ToolWorkspace {
 protected:
  // One source of each kind is open in every test, so that a reference can name a real source of
  // the wrong kind.
  void SetUp() override {
    fileId_ = openFile("a.log", "one\ntwo\n").documentId;
    eventId_ = openEvents().documentId;
  }

  // The error is filled in only by a refusal and can be reused between calls.
  std::optional<EvidenceLocator> parse(std::u16string_view json, ToolError& error) {
    const JsonNode node = test::parsedJson(json);
    return parseEvidenceRef(&node, environment_, *workspace_, error);
  }

  // Gives the members that every file reference here shares. The tail must begin with its own
  // comma, or be empty to leave the record start out.
  std::u16string fileRef(std::u16string_view tail) {
    return u"{\"kind\":\"record\",\"sourceId\":\"" + sourceIdText(fileId_) + u"\",\"generation\":1" +
           std::u16string(tail) + u"}";
  }

  std::uint32_t fileId_ = 0;
  std::uint32_t eventId_ = 0;
};

TEST_F(EvidenceRefs, ReadsARecordAndEventReferenceWrittenByTheWriters) {
  JsonOut record;
  // "one\n" takes 4 bytes, so offset 4 is where the second line and its record start.
  writeRecordRef(record, environment_, fileId_, 1, 4, 4);
  ToolError error;
  auto locator = parse(utf8ToUtf16(record.text), error);
  ASSERT_TRUE(locator) << toUtf8(error.message);
  EXPECT_EQ(locator->documentId, fileId_);
  EXPECT_EQ(locator->recordStart, 4u);

  // Without a line start the record start is used for both. The file has only 8 bytes, so offset
  // 100 also shows that parsing does not compare offsets with the content.
  locator = parse(fileRef(u",\"recordStart\":100"), error);
  ASSERT_TRUE(locator);
  EXPECT_EQ(locator->lineStart, 100u);

  JsonOut event;
  writeEventRef(event, environment_, eventId_, 3, 17, 9);
  locator = parse(utf8ToUtf16(event.text), error);
  ASSERT_TRUE(locator) << toUtf8(error.message);
  EXPECT_EQ(locator->kind, EvidenceLocator::Kind::event);
  // The last argument of writeEventRef comes back as the sequence.
  EXPECT_EQ(locator->sequence, 9u);
}

TEST_F(EvidenceRefs, RefusesMalformedMembersByName) {
  struct Case {
    std::u16string json;
    std::u16string_view member;
  };
  // Numbers must be plain whole digits: a sign, a fraction, an exponent or quotes are refused even
  // where the value is whole, as in 1.0 and 1e2. 4294967296 is 2^32, one more than 32 bits can
  // hold, and search numbers start at 1.
  const Case cases[] = {
      {fileRef(u",\"recordStart\":-1"), u"recordStart"},
      {fileRef(u",\"recordStart\":1.0"), u"recordStart"},
      {fileRef(u",\"recordStart\":1e2"), u"recordStart"},
      {fileRef(u",\"recordStart\":\"100\""), u"recordStart"},
      {fileRef(u",\"recordStart\":1,\"line\":2"), u"line"},
      {u"{\"kind\":\"record\",\"searchId\":1,\"source\":4294967296,\"recordStart\":0}", u"source"},
      {u"{\"kind\":\"record\",\"searchId\":0,\"source\":0,\"recordStart\":0}", u"searchId"},
  };
  for (const Case& c : cases) {
    ToolError error;
    EXPECT_FALSE(parse(c.json, error)) << toUtf8(c.json);
    EXPECT_EQ(error.category, "invalid_arguments");
    EXPECT_TRUE(
        error.message.starts_with(u"Unknown or malformed member \"" + std::u16string(c.member) + u"\""))
        << toUtf8(error.message);
  }
}

TEST_F(EvidenceRefs, RefusesWrongFormsKindsAndGoneSearches) {
  const std::u16string eventSource = sourceIdText(eventId_);
  // Each member here is fine by itself, but the set is wrong: a search with a generation, no
  // source at all, no record start, or a record with an event's sequence.
  const std::u16string wrongForms[] = {
      u"[1]",
      u"{\"kind\":\"record\",\"searchId\":1,\"source\":0,\"recordStart\":0,\"generation\":1}",
      u"{\"kind\":\"record\",\"source\":0,\"recordStart\":0}",
      fileRef(u""),
      fileRef(u",\"recordStart\":1,\"sequence\":2"),
  };
  for (const std::u16string& json : wrongForms) {
    ToolError error;
    EXPECT_FALSE(parse(json, error)) << toUtf8(json);
    EXPECT_TRUE(error.message.starts_with(u"\"evidenceRef\" is an object")) << toUtf8(error.message);
  }

  // Both sources are open and both forms are complete, so only the kind is left to refuse.
  ToolError error;
  EXPECT_FALSE(
      parse(u"{\"kind\":\"record\",\"sourceId\":\"" + eventSource + u"\",\"generation\":1,\"recordStart\":0}",
            error));
  EXPECT_EQ(error.message, u"The evidenceRef's kind does not match its source.");
  EXPECT_FALSE(parse(u"{\"kind\":\"event\",\"sourceId\":\"" + sourceIdText(fileId_) +
                         u"\",\"generation\":1,\"recordId\":1,\"sequence\":1}",
                     error));
  EXPECT_EQ(error.message, u"The evidenceRef's kind does not match its source.");

  // No search was started, so 42 is a valid number without a search. That is "not_found" with a
  // state in the details, not a malformed argument.
  EXPECT_FALSE(parse(u"{\"kind\":\"record\",\"searchId\":42,\"source\":0,\"recordStart\":0}", error));
  EXPECT_EQ(error.category, "not_found");
  EXPECT_NE(error.details.find("\"state\":\"unknown\""), std::string::npos) << error.details;
}

}  // namespace
}  // namespace qv::mcp::detail
