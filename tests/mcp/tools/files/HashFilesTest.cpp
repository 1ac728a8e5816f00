/*
 * Checks the varnek_hash_files tool from its JSON arguments to the digests it reports, with a real
 * FileHashService working on files in a temporary tree. One test sends a mixed request and reads
 * the result for each file; the other collects the refusals that apply to the call as a whole. The
 * service is shared through environment_ and has to be shut down before the fixture's inherited
 * members go away.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/ids/Identifier.h"
#include "core/ids/Sha256.h"
#include "core/text/utf/Utf.h"
#include "evidence/filehash/FileHashService.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/tools/FinishToolCall.h"
#include "mcp/tools/blocks/ToolWorkspace.h"
#include "sources/file/FileIdentity.h"
#include "support/protocol/ParsedJson.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Computes the expected digest straight from the bytes in memory, so a match shows that the tool
// hashed the exact file content, line ends included.
std::u16string hexOf(std::string_view text) {
  return sha256Hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

class HashFiles : public test::ToolWorkspace {
 protected:
  HashFiles() {
    fs::create_directories(folder_.path("logs/sub"));
    fs::create_directories(folder_.path("secret"));
    folder_.write("logs/app.log", "one\ntwo\n");
    folder_.write("secret/keys.log", "password=hunter2\n");
    AiAccessRule rule;
    rule.id = u"root-1";
    rule.path = folder_.wide("logs");
    rule.kind = AiAccessRule::Kind::Folder;
    environment_.accessRules = {rule};
    environment_.extendedAvailable = true;
    environment_.fileHashes = std::make_shared<FileHashService>(&first_, [] {});
  }
  // Runs before the inherited members are destroyed, so the service is stopped while the executor
  // it was given still exists. The check is needed because a test may already have reset the
  // pointer.
  ~HashFiles() override {
    if (environment_.fileHashes) environment_.fileHashes->shutdown();
  }

  mcp::ToolOutcome call(const std::string& arguments) {
    return test::finishToolCall(
        mcp::detail::callHandler("varnek_hash_files", arguments, environment_, workspace_.get()),
        workspace_.get());
  }
  static std::string quoted(const std::string& text) { return "\"" + text + "\""; }
};

// Five names go in and four files come out, because app.log is given twice and hashed once. The
// forbidden file and the folder are the two denied; the open source and app.log are the two
// completed. A denied name in a mixed request does not fail the call.
TEST_F(HashFiles, HashesAnAllowedFileOnceAndAnOpenSourceAndRefusesTheRest) {
  const std::string app = folder_.path("logs/app.log");
  const std::uint32_t open = openFile("open.log", "open file\n").documentId;
  const mcp::ToolOutcome outcome =
      call("{\"paths\":[" + quoted(app) + "," + quoted(app) + "," + quoted(folder_.path("secret/keys.log")) +
           "," + quoted(folder_.path("logs/sub")) + "],\"sourceIds\":[" + quoted(toUtf8(sourceIdText(open))) +
           "],\"waitMs\":30000}");
  ASSERT_FALSE(outcome.isError()) << toUtf8(outcome.message);
  const JsonNode answer = test::parsedJson(utf8ToUtf16(outcome.answer));
  EXPECT_EQ(JsonNode::textAt(&answer, {u"state"}), u"completed");
  EXPECT_EQ(JsonNode::textAt(&answer, {u"counts", u"files"}), u"4");
  EXPECT_EQ(JsonNode::textAt(&answer, {u"counts", u"denied"}), u"2");
  EXPECT_EQ(JsonNode::textAt(&answer, {u"counts", u"completed"}), u"2");
  const JsonNode* files = JsonNode::find(&answer, u"files");
  ASSERT_EQ(files->children.size(), 4u);
  // The positions below fix the order of the answer: denied names first, then open sources, then
  // paths. The reason for a refusal belongs under "error", so the plain message stays empty.
  EXPECT_EQ(JsonNode::textAt(&files->children[1], {u"message"}), u"");
  EXPECT_EQ(JsonNode::textAt(&files->children[1], {u"error", u"message"}),
            u"A folder, not a file - name its files (varnek_discover_files lists them).");
  EXPECT_EQ(JsonNode::textAt(&files->children[2], {u"sha256"}), hexOf("open file\n"));
  EXPECT_EQ(JsonNode::textAt(&files->children[3], {u"sha256"}), hexOf("one\ntwo\n"));
  // "one\n" and "two\n" are four bytes each.
  EXPECT_EQ(JsonNode::textAt(&files->children[3], {u"size"}), u"8");
  EXPECT_EQ(JsonNode::textAt(&files->children[3], {u"fileIdentity"}),
            formatId(fileIdentityOf(utf8ToUtf16(app)).identity));

  // The request stays answerable by its number.
  const std::u16string id = JsonNode::textAt(&answer, {u"hashId"});
  // hashId goes in as a bare number, without quotes. The extra "description" must not be refused.
  const mcp::ToolOutcome again = call("{\"hashId\":" + toUtf8(id) + ",\"description\":\"ignored\"}");
  EXPECT_FALSE(again.isError()) << toUtf8(again.message);
}

// Here nothing in the call can be hashed, so the refusal is the outcome of the whole call and not
// a row in its answer.
TEST_F(HashFiles, RefusalsNeedNoDiskAndSayWhy) {
  const std::string app = quoted(folder_.path("logs/app.log"));
  std::string hundredAndOne = "[";
  // All 101 entries name the same file, so the limit must count the names as given, before
  // duplicates are merged.
  for (int n = 0; n < 101; ++n) hundredAndOne += (n ? "," : "") + app;
  hundredAndOne += "]";
  const struct {
    std::string arguments;
    std::string category;
  } cases[] = {
      {"{}", "invalid_arguments"},
      {R"({"hashId":1,"paths":["/x"]})", "invalid_arguments"},
      {R"({"hashId":0})", "invalid_arguments"},
      {R"({"hashId":99})", "not_found"},
      {R"({"paths":"/x"})", "invalid_arguments"},
      {"{\"paths\":" + hundredAndOne + "}", "invalid_arguments"},
      {R"({"waitMs":30001,"paths":["/x"]})", "invalid_arguments"},
      {"{\"paths\":[" + quoted(folder_.path("secret/keys.log")) + "]}", "outside_investigation_access"},
      {R"({"sourceIds":["src-1a2b3c4d-999"]})", "source_not_found"},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.arguments).category, c.category) << c.arguments;

  const mcp::ToolOutcome folder = call("{\"paths\":[" + quoted(folder_.path("logs/sub")) + "]}");
  EXPECT_EQ(folder.details, R"({"denied":1,"requested":1})");
  environment_.extendedAvailable = false;
  EXPECT_EQ(call("{\"paths\":[" + app + "]}").category, "capability_unavailable");
  environment_.fileHashes->shutdown();
  // Leaves a null service for the last call, after stopping it by hand because the destructor will
  // now skip it. Extended access is still off, so "unavailable" shows that the missing service is
  // reported first.
  environment_.fileHashes.reset();
  EXPECT_EQ(call("{\"paths\":[" + app + "]}").category, "unavailable");
}

}  // namespace
}  // namespace qv
