/*
 * Checks the texts that name a source, made of a run and a document number, and the table of what
 * each kind of source can do. A text is refused in two ways: as malformed, or as well formed but
 * naming no source of this run. The workspace must have its document open first, so that the
 * refusals cannot come from an empty workspace.
 */
#include "mcp/tools/blocks/SourceIds.h"

#include "mcp/tools/blocks/SourceCapabilities.h"
#include "mcp/tools/blocks/ToolWorkspace.h"

namespace qv::mcp::detail {
namespace {

using SourceIds = test::ToolWorkspace;

TEST_F(SourceIds, NamesADocumentOfThisRunAndRefusesOthers) {
  const std::uint32_t id = openFile("a.log", "one\n").documentId;
  // The texts below have the number 1 written into them, so the test stops if the first document
  // gets another.
  ASSERT_EQ(id, 1u);
  // The run is the part of the instance id before its hyphen.
  EXPECT_EQ(sourceIdOf(environment_, id), u"src-1a2b3c4d-1");

  ToolError error;
  // Leading zeros are accepted: 0001 is document 1.
  EXPECT_EQ(findSource(environment_, *workspace_, u"src-1a2b3c4d-0001", error),
            std::optional<std::uint32_t>(1));

  struct Case {
    std::u16string text;
    std::string category;
  };
  // A number of 12 digits is too large for a document id, yet it is well formed and simply not
  // found, while 19 digits are refused as malformed.
  const Case cases[] = {
      {u"src-1a2b3c4d-", "invalid_arguments"},
      {u"src-1a2b3c4d-7a", "invalid_arguments"},
      {u"src-1a2b3c4d-" + std::u16string(51, u'1'), "invalid_arguments"},  // 65 characters
      {u"src-1a2b3c4d-1234567890123456789", "invalid_arguments"},          // 19 digits
      {u"1a2b3c4d-1", "invalid_arguments"},
      {u"src-99999999-1", "source_not_found"},  // another run, though document 1 is open
      {u"src-1a2b3c4d-99", "source_not_found"},
      {u"src-1a2b3c4d-999999999999", "source_not_found"},
  };
  for (const Case& c : cases) {
    ToolError failure;
    EXPECT_FALSE(findSource(environment_, *workspace_, c.text, failure)) << toUtf8(c.text);
    EXPECT_EQ(failure.category, c.category) << toUtf8(c.text);
  }
  // The message must say that the source belongs elsewhere, since the category is the same as for
  // a closed document.
  ToolError earlier;
  (void)findSource(environment_, *workspace_, u"src-99999999-1", earlier);
  EXPECT_NE(earlier.message.find(u"not a source of this Varnek window"), std::u16string::npos);
}

TEST(SourceCapabilitiesTable, FollowsTheKindAndOnlyAnEventLogTakesTheLiveFlag) {
  // A file counts as live even when the flag is false; for an event log the flag decides.
  EXPECT_TRUE(sourceCapabilities(DocumentKind::File, false).live);
  EXPECT_TRUE(sourceCapabilities(DocumentKind::File, false).formats);
  EXPECT_FALSE(sourceCapabilities(DocumentKind::EventLog, false).live);
  EXPECT_TRUE(sourceCapabilities(DocumentKind::EventLog, true).live);
  EXPECT_FALSE(sourceCapabilities(DocumentKind::EventLog, true).byteRanges);
  // Metrics have samples in place of records.
  EXPECT_FALSE(sourceCapabilities(DocumentKind::Metrics, false).records);
  EXPECT_TRUE(sourceCapabilities(DocumentKind::Metrics, false).metricSamples);
}

}  // namespace
}  // namespace qv::mcp::detail
