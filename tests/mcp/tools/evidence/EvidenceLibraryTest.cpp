/*
 * Runs the list, verify and delete evidence tools through the real handlers over a store whose
 * catalogue was written by hand, so three packages are known although no capture ever ran and no
 * archive exists. A call goes from callHandler through finishToolCall to an outcome, which the
 * tests read either as parsed JSON or as a refusal category. The fixture shares one environment
 * between calls, and tests change its permission and service midway, so the order of the calls
 * matters. A last test skips the handlers and writes manifests straight into a JSON object.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "evidence/capture/EvidenceService.h"
#include "evidence/package/EvidenceManifest.h"
#include "evidence/store/EvidenceStore.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/FinishToolCall.h"
#include "mcp/tools/evidence/EvidenceBlocks.h"
#include "support/files/TempFolder.h"
#include "support/protocol/ParsedJson.h"

namespace qv::mcp::detail {
namespace {

// Pads to 16 lower-case hex digits, the form the tools accept: idOf(3) gives
// "ev-0000000000000003".
std::string idOf(int n) {
  return fmt::format("ev-{:016x}", n);
}

// Builds one catalogue line. Each step of n moves "created" on by 10,000,000 ticks, which is one
// second, so a higher n is a newer package and the expected listing order is 3, 2, 1.
std::string packageLine(int n, std::string_view note) {
  return fmt::format(
      "{{\"t\":\"pkg\",\"id\":\"{}\",\"created\":{},\"note\":\"{}\",\"sources\":\"a.log\\tb.log\","
      "\"bytes\":100,\"sha256\":\"{}\"}}\n",
      idOf(n), 134'000'000'000'000'000 + n * 10'000'000, note, std::string(64, 'a'));
}

class EvidenceLibrary : public ::testing::Test {
 protected:
  EvidenceLibrary() {
    std::filesystem::create_directories(folder_.path("Evidence/packages"));
    std::filesystem::create_directories(folder_.path("Evidence/.work"));
    std::string catalogue;
    // Package 2 alone gets a 600-character note, long enough to be cut in a listing.
    for (int n = 1; n <= 3; ++n) catalogue += packageLine(n, n == 2 ? std::string(600, 'x') : "note");
    // The catalogue has to be on disk before the store opens. No archive is written beside it,
    // which the tests rely on for "archiveMissing" and the INCOMPLETE verdict.
    folder_.write("Evidence/catalog.jsonl", catalogue);
    EvidenceStoreConfig config;
    config.root = folder_.wide("Evidence");
    config.maxStoreBytes = 1'000'000;
    store_ = std::make_shared<EvidenceStore>(config, [] {});
    EXPECT_TRUE(store_->open());
    EvidenceService::Environment services;
    services.store = store_;
    environment_.evidenceStore = store_;
    environment_.evidenceService = std::make_shared<EvidenceService>(services, nullptr, [] {});
    // A deletion request just leaves its id here, so a test can tell what the user would be asked
    // about.
    environment_.evidenceDeletionRequested = [this](std::u16string_view id) { asked_.emplace_back(id); };
  }

  // The workspace is null both times: these tools must answer without a window.
  ToolOutcome call(std::string_view tool, const std::string& arguments) {
    return test::finishToolCall(callHandler(tool, arguments, environment_, nullptr), nullptr);
  }

  test::TempFolder folder_;
  std::shared_ptr<EvidenceStore> store_;
  InvestigationEnvironment environment_;
  std::vector<std::u16string> asked_;
};

TEST_F(EvidenceLibrary, ListsPackagesNewestFirstPagedWithNotesCut) {
  const ToolOutcome outcome = call("varnek_list_evidence", R"({"limit":2})");
  ASSERT_FALSE(outcome.isError()) << toUtf8(outcome.message);
  const JsonNode answer = test::parsedJson(utf8ToUtf16(outcome.answer));
  const JsonNode* packages = JsonNode::find(&answer, u"packages");
  // Two of three packages fit the page: 3, then 2 with its note cut from 600 to 500 characters.
  // The next page therefore starts at offset 2.
  ASSERT_EQ(packages->children.size(), 2u);
  EXPECT_EQ(JsonNode::textAt(&packages->children[0], {u"packageId"}), utf8ToUtf16(idOf(3)));
  EXPECT_EQ(JsonNode::textAt(&packages->children[1], {u"note"}).size(), 500u);
  EXPECT_EQ(JsonNode::textAt(&packages->children[0], {u"completeness"}), u"notRecorded");
  EXPECT_EQ(JsonNode::textAt(&packages->children[0], {u"archiveMissing"}), u"true");
  EXPECT_EQ(JsonNode::textAt(&answer, {u"total"}), u"3");
  EXPECT_EQ(JsonNode::textAt(&answer, {u"nextOffset"}), u"2");
  EXPECT_EQ(JsonNode::textAt(&answer, {u"hasMore"}), u"true");
  EXPECT_EQ(JsonNode::textAt(&answer, {u"storeLimitBytes"}), u"1000000");

  // An offset past the three packages is no error. It comes back unchanged as nextOffset, with
  // hasMore false.
  const JsonNode beyond =
      test::parsedJson(utf8ToUtf16(call("varnek_list_evidence", R"({"offset":9})").answer));
  EXPECT_EQ(JsonNode::textAt(&beyond, {u"nextOffset"}), u"9");
  EXPECT_EQ(JsonNode::textAt(&beyond, {u"hasMore"}), u"false");
  // 0 and 101 lie just outside the accepted page sizes.
  EXPECT_EQ(call("varnek_list_evidence", R"({"limit":0})").category, "invalid_arguments");
  EXPECT_EQ(call("varnek_list_evidence", R"({"limit":101})").category, "invalid_arguments");
}

TEST_F(EvidenceLibrary, VerifiesInTheBackgroundAndAsksTheUserToDelete) {
  const ToolOutcome verified = call("varnek_verify_evidence", "{\"packageId\":\"" + idOf(1) + "\"}");
  ASSERT_FALSE(verified.isError()) << toUtf8(verified.message);
  const JsonNode answer = test::parsedJson(utf8ToUtf16(verified.answer));
  EXPECT_EQ(JsonNode::textAt(&answer, {u"verdict"}), u"INCOMPLETE");  // its archive is missing
  EXPECT_EQ(JsonNode::find(&answer, u"schemaVersion"), nullptr);      // no manifest was read
  EXPECT_EQ(JsonNode::textAt(&answer, {u"expectedArchiveSha256"}), utf8ToUtf16(std::string(64, 'a')));

  // Upper-case digits, too few digits, a missing prefix and an empty id fail on form alone, before
  // any lookup. A well-formed id that is not in the catalogue gives not_found instead.
  for (const char* bad : {"ev-ABCDEF0123456789", "ev-123", "0000000000000001", ""})
    EXPECT_EQ(call("varnek_verify_evidence", std::string("{\"packageId\":\"") + bad + "\"}").category,
              "invalid_arguments")
        << bad;
  EXPECT_EQ(call("varnek_verify_evidence", "{\"packageId\":\"" + idOf(9) + "\"}").category, "not_found");

  const std::string unknown = "{\"packageId\":\"" + idOf(9) + "\",\"reason\":\"old\"}";
  EXPECT_EQ(call("varnek_delete_evidence", unknown).category, "not_allowed");  // the permission comes first
  environment_.allowEvidenceSave = true;
  EXPECT_EQ(call("varnek_delete_evidence", unknown).category, "not_found");
  // The reason may be left out. Success here means that the request was recorded and passed on,
  // not that the package is gone.
  const ToolOutcome asked = call("varnek_delete_evidence", "{\"packageId\":\"" + idOf(2) + "\"}");
  ASSERT_FALSE(asked.isError()) << toUtf8(asked.message);
  EXPECT_NE(asked.answer.find("\"deleted\":false"), std::string::npos);
  // The single entry also shows that the refused calls for package 9 never reached the callback.
  EXPECT_EQ(asked_, (std::vector<std::u16string>{utf8ToUtf16(idOf(2))}));
  EXPECT_FALSE(store_->find(utf8ToUtf16(idOf(2)))->delReq.empty());
  EXPECT_EQ(store_->list(0, 10).total, 3u);  // nothing was deleted

  // The store is still set, so listing depends on the service as well.
  environment_.evidenceService.reset();
  EXPECT_EQ(call("varnek_list_evidence", "{}").category, "unavailable");
}

TEST(EvidenceManifestBlocks, AVerdictTellsTheManifestsCompletenessAndScope) {
  EvidenceManifest manifest;
  manifest.sources.resize(3);
  manifest.completeness.established = true;
  // 25 reasons of 500 characters exceed both limits of the answer, which keeps 20 reasons of 400
  // characters each. Having reasons also turns an established completeness into "partial".
  for (int n = 0; n < 25; ++n) manifest.completeness.reasons.push_back(std::u16string(500, u'r'));
  manifest.scope.present = true;
  manifest.scope.inventory = u"complete";
  // Of the 4 entries, 2 were searched and 1 was left incomplete, which add up to the 3 examined
  // sources expected below.
  manifest.scope.counts.entries = 4;
  manifest.scope.counts.searched = 2;
  manifest.scope.counts.incomplete = 1;
  manifest.scope.counts.archive = 1;
  JsonOut out;
  out.beginObject();
  writeManifestBlocks(out, manifest);
  out.endObject();
  const JsonNode blocks = test::parsedJson(utf8ToUtf16(out.text));
  EXPECT_EQ(JsonNode::textAt(&blocks, {u"schemaVersion"}), u"2");
  EXPECT_EQ(JsonNode::textAt(&blocks, {u"sourceCount"}), u"3");
  EXPECT_EQ(JsonNode::textAt(&blocks, {u"completeness"}), u"partial");
  const JsonNode* reasons = JsonNode::find(&blocks, u"partialReasons");
  ASSERT_NE(reasons, nullptr);
  EXPECT_EQ(reasons->children.size(), 20u);
  EXPECT_EQ(reasons->children[0].text.size(), 400u);
  EXPECT_EQ(JsonNode::textAt(&blocks, {u"scope", u"examinedSources"}), u"3");
  EXPECT_EQ(JsonNode::textAt(&blocks, {u"scope", u"kinds", u"archive"}), u"1");
  EXPECT_EQ(JsonNode::textAt(&blocks, {u"scope", u"inventoryArtifact"}), u"scope/sources.jsonl");

  // A version 1 manifest has no completeness or scope to tell: the first reads "notRecorded" and
  // the second is left out rather than written empty.
  EvidenceManifest older;
  older.schemaVersion = 1;
  JsonOut first;
  first.beginObject();
  writeManifestBlocks(first, older);
  first.endObject();
  const JsonNode plain = test::parsedJson(utf8ToUtf16(first.text));
  EXPECT_EQ(JsonNode::textAt(&plain, {u"completeness"}), u"notRecorded");
  EXPECT_EQ(JsonNode::find(&plain, u"scope"), nullptr);
}

}  // namespace
}  // namespace qv::mcp::detail
