/*
 * Checks what a client is told about a search number that no longer leads to a search, and how
 * kinds of storage are named. The closures are put straight into the service's own list, so no
 * search has to run. The answer then depends on whether the number is in that list and on the
 * reason noted there.
 */
#include "mcp/tools/blocks/SearchNumbers.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "search/ledger/StorageKind.h"
#include "search/service/SearchService.h"
#include "support/protocol/ParsedJson.h"
#include "support/search/SearchServiceTestAccess.h"

namespace qv::mcp::detail {
namespace {

TEST(SearchNumbers, ToldWhyASearchIsGone) {
  SearchService::Setup setup;
  // This limit comes back in the details and in the message below.
  setup.keepLimit = 10;
  SearchService service(nullptr, nullptr, std::move(setup));
  // Search 3 was pushed out by the limit to make room for search 9; search 4 was closed by itself,
  // with no other search involved.
  SearchServiceTestAccess::closures(service).push_back({3, ClosureReason::keptSessionsLimit, 0, true, 9});
  SearchServiceTestAccess::closures(service).push_back({4, ClosureReason::closed, 0, false, 0});

  const ToolError evicted = searchByNumber(service, 3);
  EXPECT_EQ(evicted.category, "not_found");
  const JsonNode details = test::parsedJson(utf8ToUtf16(evicted.details));
  EXPECT_EQ(JsonNode::textAt(&details, {u"state"}), u"evicted");
  EXPECT_EQ(JsonNode::textAt(&details, {u"closedForSearchId"}), u"9");
  EXPECT_EQ(JsonNode::textAt(&details, {u"keptSessionsLimit"}), u"10");
  EXPECT_NE(evicted.message.find(u"newest 5 unpinned searches; Varnek keeps 10"), std::u16string::npos);

  const JsonNode byUser = test::parsedJson(utf8ToUtf16(searchByNumber(service, 4).details));
  EXPECT_EQ(JsonNode::textAt(&byUser, {u"reason"}), u"closedByUser");
  // The zero noted for search 4 means no other search, so the member is left out.
  EXPECT_EQ(JsonNode::find(&byUser, u"closedForSearchId"), nullptr);

  // A number that is neither open nor in the list is unknown. The details still state the limits
  // and the tool that keeps a search.
  const ToolError unknown = searchByNumber(service, 77);
  EXPECT_TRUE(unknown.message.starts_with(u"There is no search #77 in this Varnek run"));
  EXPECT_EQ(unknown.details,
            "{\"searchId\":77,\"state\":\"unknown\",\"aiClientUnpinnedLimit\":5,\"keptSessionsLimit\":10,"
            "\"toKeepASearch\":\"varnek_pin_search\"}");
}

TEST(StorageKinds, MapTheTarFamilyAndUnknownKinds) {
  EXPECT_EQ(storageKindName(storageKindOfArchive(static_cast<ArchiveKind>(14))), u"tarEntry");
  // A kind without a storage name of its own falls back to a plain file, and so does a value
  // outside the enumeration.
  EXPECT_EQ(storageKindName(storageKindOfArchive(static_cast<ArchiveKind>(15))), u"plainFile");
  EXPECT_EQ(storageKindName(storageKindOfArchive(static_cast<ArchiveKind>(8))), u"sevenZipEntry");
  EXPECT_EQ(storageKindName(static_cast<StorageKind>(42)), u"plainFile");
}

}  // namespace
}  // namespace qv::mcp::detail
