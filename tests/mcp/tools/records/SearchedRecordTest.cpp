/*
 * Checks that a reference to a search result is read again from the file on disk, and when that
 * must be refused. The tests run a real search, build an evidenceRef from its session number and a
 * byte offset, and set the access rules and extendedAvailable in the environment before calling
 * the tools. Successful reads show the neighbours and keep the encoding of the search. Refusals
 * cover links, paths with dots, absent rules and a replaced file.
 */
#include <filesystem>
#include <variant>

#include "ai/access/AiAccessRuleState.h"
#include "ai/access/AiPathRequest.h"
#include "mcp/tools/records/RecordToolCalls.h"
#include "mcp/tools/records/SearchedRecord.h"
#include "support/search/FinishedSearch.h"

namespace qv::mcp::detail {
namespace {

// A search over the open tab, and the evidenceRef of a searched file that names its third record.
class SearchedRecords : public test::RecordToolCalls {
 protected:
  // Opens the log, searches it and waits for the end, so the session has its results before the
  // reference is used. The returned text closes the evidenceRef but leaves the outer object open,
  // and callers add more arguments or the last brace.
  std::string searchedReference(const std::string& logPath) {
    EXPECT_TRUE(workspace_->openDocument(utf8ToUtf16(logPath), {}));
    SearchRequest request;
    request.query.text = u"record";
    const SearchService::Started started = workspace_->searchService().startRequest(request);
    EXPECT_NE(started.session, 0u) << toUtf8(started.message);
    test::finishedSearch(workspace_->searchService(), started.session);
    // The third record starts after 13 and 14 bytes, at 27.
    const std::string start = std::to_string(kContent.find("third"));
    return R"({"evidenceRef":{"kind":"record","searchId":)" + std::to_string(started.session) +
           R"(,"source":0,"recordStart":)" + start + "}";
  }

  // The access rules as the window judges paths with them: where a path really leads.
  void allowOnly(const std::string& folder) {
    // The rule goes into the environment twice, as data in accessRules and as the function that
    // judges a path.
    AiAccessRule rule;
    rule.id = u"root-1";
    rule.path = utf8ToUtf16(folder);
    environment_.accessRules = {rule};
    // The states are moved into the lambda, because the function outlives this call and its local
    // rule.
    environment_.checkAccess = [states = aiAccessRuleState({rule})](std::u16string_view path) {
      const auto decision = checkAiPathRequest(states, path);
      if (std::holds_alternative<AiPathGrant>(decision)) return AiPathCheck{true, false, {}};
      // The decision holds either a grant or a refusal, so after the test above this get cannot
      // throw. The refusal keeps its own outside flag and message.
      const AiPathRefusal& refusal = std::get<AiPathRefusal>(decision);
      return AiPathCheck{false, refusal.outside, refusal.message};
    };
  }

  static constexpr std::string_view kContent = "first record\nsecond record\nthird record\nfourth record\n";
};

TEST_F(SearchedRecords, AreReadAgainFromTheFileTheSearchRead) {
  const std::string reference = searchedReference(folder_.write("app.log", kContent));
  allowOnly(folder_.path());
  // Without this flag the read is refused as capability_unavailable, whatever the rules allow.
  environment_.extendedAvailable = true;
  const JsonNode one = answer("varnek_get_record", reference + "}");
  EXPECT_EQ(text(one, {u"readFrom"}), u"searchedFile");
  EXPECT_EQ(text(one, {u"record", u"text"}), u"third record");
  EXPECT_EQ(text(one, {u"record", u"evidenceRef", u"searchId"}), text(one, {u"searchId"}));

  const JsonNode around = answer("varnek_get_records_around", reference + R"(,"before":1,"after":1})");
  // For a searched record the neighbours come in separate before and after arrays, not in one
  // records list.
  EXPECT_EQ(JsonNode::textOf(JsonNode::find(&JsonNode::find(&around, u"before")->children.at(0), u"text")),
            u"second record");
  EXPECT_EQ(JsonNode::textOf(JsonNode::find(&JsonNode::find(&around, u"after")->children.at(0), u"text")),
            u"fourth record");
  // Only counts work around a searched record; a window in seconds is refused as a bad argument.
  EXPECT_EQ(call("varnek_get_records_around", reference + R"(,"afterSeconds":5})").category,
            "invalid_arguments");
}

// A file the search decoded with the encoding of new files (Windows-1250: 0xE8 is "č") is read again
// with it, not guessed afresh (Windows-1252 would read "è").
TEST_F(SearchedRecords, AreReadAgainWithTheEncodingTheSearchReadThemWith) {
  // The encoding has to be set before the search starts, since it is the search's decoding that
  // the later read must repeat.
  Settings settings = workspace_->settings();
  settings.viewer.encoding = static_cast<std::uint8_t>(EncodingChoice::Windows1250);
  workspace_->setSettings(settings);
  const std::string path = folder_.write("cz.log", "first record\nsecond record\nthird ra\xE8un record\n");
  SearchRequest request;
  // The folder is searched, so the file is never opened in a tab by this test.
  request.scope = SearchRequest::Scope::folderFiles;
  request.folder = folder_.wide();
  request.query.text = u"third";
  const SearchService::Started started = workspace_->searchService().startRequest(request);
  ASSERT_NE(started.session, 0u) << toUtf8(started.message);
  test::finishedSearch(workspace_->searchService(), started.session);
  allowOnly(folder_.path());
  environment_.extendedAvailable = true;
  // The first two lines are the same as in kContent, so the third record again starts at 27.
  const std::string reference = R"({"evidenceRef":{"kind":"record","searchId":)" +
                                std::to_string(started.session) + R"(,"source":0,"recordStart":27}})";
  const JsonNode one = answer("varnek_get_record", reference);
  EXPECT_EQ(text(one, {u"readFrom"}), u"searchedFile");
  EXPECT_EQ(text(one, {u"record", u"text"}), u"third ra\u010Dun record");
}

TEST_F(SearchedRecords, ALinkOrDotsOutOfTheAllowedFolderShowNoByte) {
  std::filesystem::create_directories(folder_.path("allowed"));
  std::filesystem::create_directories(folder_.path("private"));
  const std::string target = folder_.write("private/app.log", kContent);
  // The link is inside the allowed folder and its target outside, so judging the path by its
  // spelling alone would let it through.
  std::filesystem::create_symlink(target, folder_.path("allowed/link.log"));
  environment_.extendedAvailable = true;
  allowOnly(folder_.path("allowed"));
  // A link is never followed for an AI client; the file itself lies outside the rules.
  const ToolOutcome byLink =
      call("varnek_get_record", searchedReference(folder_.path("allowed/link.log")) + "}");
  EXPECT_TRUE(byLink.isError());
  // Both the answer and the message are checked, as an error text could also repeat the record.
  EXPECT_EQ(byLink.answer, "");
  EXPECT_EQ(byLink.message.find(u"third"), std::u16string::npos);
}

TEST_F(SearchedRecords, OutsideTheRulesOrInSafeModeNothingIsRead) {
  std::filesystem::create_directories(folder_.path("allowed"));
  folder_.write("private.log", kContent);
  // The path begins with the allowed folder, but its dots lead out to private.log, so a plain
  // prefix comparison would accept it.
  const std::string reference = searchedReference(folder_.path("allowed/../private.log"));
  environment_.extendedAvailable = true;
  allowOnly(folder_.path("allowed"));
  const ToolOutcome refused = call("varnek_get_record", reference + "}");
  EXPECT_EQ(refused.category, "outside_investigation_access");
  EXPECT_EQ(refused.answer, "");
  EXPECT_NE(refused.details.find("path_not_allowed"), std::string::npos);

  environment_.checkAccess = {};  // no rules in force: nothing is read from disk
  EXPECT_EQ(call("varnek_get_record", reference + "}").category, "outside_investigation_access");
  // The access function is still empty here, yet the category changes: the missing capability is
  // reported ahead of the missing rules.
  environment_.extendedAvailable = false;
  EXPECT_EQ(call("varnek_get_record", reference + "}").category, "capability_unavailable");
}

TEST_F(SearchedRecords, AFileReplacedSinceTheSearchIsStale) {
  const std::string path = folder_.write("app.log", kContent);
  const std::string reference = searchedReference(path);
  allowOnly(folder_.path());
  environment_.extendedAvailable = true;
  // Removing the file first makes the next write create a new one instead of refilling the old.
  std::filesystem::remove(path);
  folder_.write("app.log", kContent);  // the same bytes in another file
  // Offset 27 still holds "third record", so comparing the bytes would not notice the change.
  EXPECT_EQ(call("varnek_get_record", reference + "}").category, "stale_source");
}

}  // namespace
}  // namespace qv::mcp::detail
