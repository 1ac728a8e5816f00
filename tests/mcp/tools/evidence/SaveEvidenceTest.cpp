// Evidence an AI client saves and reads back through the tool handlers, against a real Evidence Store and
// evidence service: the argument and permission checks in their order, a whole file and a search's
// results saved and verified, a copy only into a folder the rules allow as a whole, and a package read as
// a summary and as fragments of its files.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "ai/trace/TraceRecords.h"
#include "core/text/utf/Utf.h"
#include "evidence/capture/EvidenceService.h"
#include "evidence/store/EvidenceStore.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/json/JsonOut.h"
#include "mcp/pending/PendingTool.h"
#include "mcp/tools/blocks/ToolWorkspace.h"
#include "mcp/tools/evidence/EvidenceBlocks.h"
#include "mcp/tools/trace/FamilyTrace.h"
#include "search/service/SearchService.h"
#include "support/protocol/ParsedJson.h"

namespace qv::mcp::detail {
namespace {

// Adds a real store and evidence service to the tool workspace. Saving starts out permitted, so a
// test that wants a refusal must take something away first.
class SaveEvidence : public test::ToolWorkspace {
 protected:
  SaveEvidence() {
    std::filesystem::create_directories(folder_.path("Evidence"));
    EvidenceStoreConfig config;
    config.root = folder_.wide("Evidence");
    store_ = std::make_shared<EvidenceStore>(config, [] {});
    EXPECT_TRUE(store_->open());
    EvidenceService::Environment services;
    services.store = store_;
    services.fullFileReadRate = 0;
    EvidenceService::Context context;
    // The service names sources with the same ids the tests pass to the tools, so an id from
    // sourceIdText can be used as fullFileSourceId.
    context.sourceId = [this](std::uint32_t documentId) { return sourceIdText(documentId); };
    environment_.evidenceStore = store_;
    environment_.evidenceService = std::make_shared<EvidenceService>(services, &second_, context, [] {});
    environment_.allowEvidenceSave = true;
    environment_.extendedAvailable = true;
    // Counts the captures that were let through. A count still at 0 proves that a refused call
    // started nothing.
    environment_.evidenceAdmitted = [this] { ++admitted_; };
  }
  // Shutdown begins while the store, the workspace and this object, which the callbacks point to,
  // still exist. The check is needed because one test resets the service.
  ~SaveEvidence() override {
    if (environment_.evidenceService) environment_.evidenceService->beginShutdown();
  }

  // Carries a call through to its outcome. A call refused or answered at once has no pending part
  // and skips the loop; otherwise the loop does the work of an event loop, pumping searches and
  // polling the tool every 5 ms. The 60 seconds only stop a hung test and are separate from the
  // tool's own deadline.
  ToolOutcome call(std::string_view tool, const std::string& arguments, Workspace* workspace) {
    ToolStart start = callHandler(tool, arguments, environment_, workspace);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (start.pending && std::chrono::steady_clock::now() < deadline) {
      // Pumps the fixture's own workspace even when the call under test was given a null one.
      workspace_->searchService().pump();
      // The second argument tells the tool that its own waiting time is over.
      if (auto outcome =
              start.pending->poll(workspace, PendingTool::Clock::now() >= start.pending->deadline()))
        return std::move(*outcome);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(start.pending) << tool << " did not finish";
    return std::move(start.outcome);
  }
  ToolOutcome call(std::string_view tool, const std::string& arguments) {
    return call(tool, arguments, workspace_.get());
  }

  // For calls that must succeed: a refusal fails the test with its category and message, but the
  // test goes on to parse the answer.
  JsonNode answer(std::string_view tool, const std::string& arguments) {
    const ToolOutcome outcome = call(tool, arguments);
    EXPECT_FALSE(outcome.isError()) << tool << ": " << outcome.category << " " << toUtf8(outcome.message);
    return test::parsedJson(utf8ToUtf16(outcome.answer));
  }

  static std::string at(const JsonNode& node, std::initializer_list<std::u16string_view> path) {
    return toUtf8(JsonNode::textAt(&node, path));
  }

  std::shared_ptr<EvidenceStore> store_;
  int admitted_ = 0;
};

TEST_F(SaveEvidence, ArgumentsAreCheckedFirstAndEachRefusalNamesItsCause) {
  // The opening element plus 5,000 rounds of the loop make 5,001 indexes, one above the limit. The
  // references below reach 1,001 in the same way.
  std::string results5001 = "[0";
  for (int n = 1; n < 5'001; ++n) results5001 += ",0";
  results5001 += "]";
  // Empty objects are enough, because the length of the list is refused before its items are
  // looked at.
  std::string refs1001 = "[{}";
  for (int n = 1; n < 1'001; ++n) refs1001 += ",{}";
  refs1001 += "]";
  struct Case {
    std::string arguments;
    const char* category;
    const char* message;  // the start of the refusal
  };
  // No search is run beforehand, so a case that names searchId 1 and still gets invalid_arguments
  // shows that arguments are checked before the search is looked up. Most numeric cases sit one
  // step past a limit, such as 21,600,001 ms against six hours. The two incident ids differ only
  // in letter case: upper case fails on form, while lower case passes and is then not found.
  const Case cases[] = {
      {R"({"results":[1]})", "invalid_arguments", "\"results\": with a searchId"},
      {R"({"searchId":1,"results":)" + results5001 + "}", "invalid_arguments",
       "\"results\": with a searchId"},
      {R"({"searchId":1,"results":[-1]})", "invalid_arguments", "\"results\": result indexes are whole"},
      {R"({"searchId":0})", "invalid_arguments", "\"searchId\" is a search's number"},
      {R"({"evidenceRefs":)" + refs1001 + "}", "invalid_arguments",
       "\"evidenceRefs\": a list of at most 1000"},
      {R"({"searchId":1,"contextRecordsBefore":1001})", "invalid_arguments", "\"contextRecordsBefore\""},
      {R"({"searchId":1,"contextTimeAfterMs":21600001})", "invalid_arguments", "\"contextTimeAfterMs\""},
      {R"({"searchId":1,"includeParsedRecords":1})", "invalid_arguments", "\"includeParsedRecords\""},
      {R"({"searchId":1,"correlatedMetricSets":["a","b","c","d","e","f","g","h","i"]})", "invalid_arguments",
       "\"correlatedMetricSets\": a list of at most 8"},
      {R"({"searchId":1,"note":")" + std::string(2'001, 'n') + "\"}", "invalid_arguments", "\"note\": text"},
      {R"({"searchId":1,"linkIncidentId":"ABCDEF0123456789"})", "invalid_arguments", "\"linkIncidentId\""},
      {R"({"searchId":1,"linkIncidentId":"abcdef0123456789"})", "not_found", "There is no such incident"},
      {R"({"searchId":1,"destination":{"folder":"/tmp","x":1}})", "invalid_arguments", "\"destination\""},
      {R"({"searchId":1,"fullFileSourceId":"src-1a2b3c4d-1"})", "invalid_arguments", "\"fullFileSourceId\""},
      {R"({"note":"why"})", "invalid_arguments", "Name what to preserve"},
      {R"({"searchId":1,"extra":1})", "invalid_arguments", "Unknown argument \"extra\""},
      {R"({"searchId":7})", "not_found", "There is no search"},
  };
  for (const Case& item : cases) {
    const ToolOutcome outcome = call("varnek_save_evidence", item.arguments);
    EXPECT_EQ(outcome.category, item.category) << item.arguments.substr(0, 120);
    // rfind with position 0 matches at the start only, so a case needs just the beginning of its
    // message.
    EXPECT_EQ(toUtf8(outcome.message).rfind(item.message, 0), 0u)
        << item.arguments.substr(0, 120) << ": " << toUtf8(outcome.message);
  }
  // Names that look like a path, a parent folder or a saved log file are refused as out of scope,
  // not as badly formed. The doubled backslashes leave one escaped backslash in the JSON.
  for (const char* channel : {"C:\\\\logs", "a..b", "Saved.EVTX", "app:log", "/var/log/journal"}) {
    const ToolOutcome outcome = call(
        "varnek_save_evidence", std::string(R"({"searchId":1,"correlatedChannels":[")") + channel + "\"]}");
    EXPECT_EQ(outcome.category, "scope_not_allowed") << channel;
  }
  // 5,000 indexes pass their check: the capture itself then finds no such search.
  std::string results5000 = "[0";
  // The list is left open here; the call below adds the closing bracket together with the brace.
  for (int n = 1; n < 5'000; ++n) results5000 += ",0";
  EXPECT_EQ(call("varnek_save_evidence", R"({"searchId":9,"results":)" + results5000 + "]}").category,
            "not_found");
  EXPECT_EQ(admitted_, 0);

  // An argument error comes before the missing window and the permission, which come before the rest.
  EXPECT_EQ(call("varnek_save_evidence", R"({"searchId":1,"waitMs":5001})", nullptr).category,
            "invalid_arguments");
  // The arguments are now valid, so the missing window becomes the reason. In the call above,
  // 5,001 ms was reported first although the window was missing there too.
  EXPECT_EQ(call("varnek_save_evidence", R"({"searchId":1})", nullptr).category, "unavailable");
  // Stays off for the rest of the test, which makes the later refusals say something about order.
  environment_.allowEvidenceSave = false;
  const ToolOutcome off = call("varnek_save_evidence", R"({"searchId":1})");
  EXPECT_EQ(off.category, "not_allowed");
  EXPECT_NE(off.details.find("mcp.allowEvidenceSave"), std::string::npos) << off.details;
  // The permission is still off, yet the forensic refusal is the one reported, so the mode is
  // checked before the permission.
  environment_.runtimeMode = u"forensic";
  EXPECT_EQ(call("varnek_save_evidence", R"({"searchId":1})").category, "forensic_policy_denied");
  environment_.runtimeMode = u"normal";
  // Again the permission is still off: a missing service is reported ahead of it. Reading a
  // package needs the service too.
  environment_.evidenceService.reset();
  EXPECT_EQ(call("varnek_save_evidence", R"({"searchId":1})").category, "unavailable");
  EXPECT_EQ(call("varnek_get_evidence", R"({"packageId":"ev-0000000000000001"})").category, "unavailable");
}

TEST_F(SaveEvidence, AWholeFileIsSavedVerifiedAndReadBackInFragments) {
  // Each line carries a password, so redaction can be checked wherever a page happens to end.
  std::string log;
  for (int n = 1; n <= 40; ++n)
    log += "line " + std::to_string(n) + " password=hunter" + std::to_string(n) + "\n";
  const WorkspaceOpenResult opened = openFile("whole.log", log);
  const JsonNode saved =
      answer("varnek_save_evidence", R"({"fullFileSourceId":")" + toUtf8(sourceIdText(opened.documentId)) +
                                         R"(","note":"the whole log","waitMs":5000})");
  EXPECT_EQ(admitted_, 1);
  const std::string id = at(saved, {u"packageId"});
  // Three characters of prefix and 16 hex digits make 19. If the save gave no id, the state it
  // reported is shown.
  ASSERT_EQ(id.size(), 19u) << at(saved, {u"state"});
  // The save may return while the capture is still running, so the read waits again for up to 5
  // seconds. What counts as saved is decided by this answer and not by the first.
  const JsonNode summary = answer("varnek_get_evidence", R"({"packageId":")" + id + R"(","waitMs":5000})");
  ASSERT_EQ(at(summary, {u"state"}), "saved");
  EXPECT_EQ(at(summary, {u"createdBy", u"requestedBy"}), "aiClient");
  EXPECT_EQ(at(summary, {u"createdBy", u"via"}), "mcp-stdio");
  EXPECT_EQ(at(summary, {u"note"}), "the whole log");
  EXPECT_EQ(at(summary, {u"sourceCount"}), "1");
  ASSERT_EQ(JsonNode::find(&summary, u"sources")->children.size(), 1u);
  EXPECT_EQ(at(JsonNode::find(&summary, u"sources")->children[0], {u"name"}), "whole.log");
  // The archive hash in the summary must be the one in the store's own catalogue entry.
  EXPECT_EQ(at(summary, {u"archive", u"sha256"}), toUtf8(store_->find(utf8ToUtf16(id))->sha256));
  EXPECT_NE(JsonNode::find(&summary, u"redactionGuarantee"), nullptr);
  const JsonNode* artifacts = JsonNode::find(&summary, u"artifacts");
  ASSERT_NE(artifacts, nullptr);
  // The path inside the package is found by its role, so the test does not depend on how a package
  // lays out its folders.
  std::string original;
  for (const JsonNode& artifact : artifacts->children)
    if (at(artifact, {u"role"}) == "file") original = at(artifact, {u"path"});
  ASSERT_FALSE(original.empty()) << toUtf8(JsonNode::textAt(&summary, {u"artifacts"}));

  // The first page ends after its last whole line; the next starts there; the text is redacted.
  const std::string first =
      R"({"packageId":")" + id + R"(","artifact":")" + original + R"(","maxBytes":1024})";
  // The log as written is 1,022 bytes (9 lines of 24 and 31 of 26), which is under the 1,024 asked
  // for, yet another page is expected. nextOffset equals the size of the text returned, so a
  // reader continues by adding up what it received, not by measuring the original log.
  const JsonNode page = answer("varnek_get_evidence", first);
  const std::string text = at(page, {u"fragment", u"text"});
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.rfind("line 1 ", 0), 0u);
  EXPECT_EQ(text.find("hunter"), std::string::npos) << text;
  EXPECT_EQ(at(page, {u"fragment", u"hasMore"}), "true");
  EXPECT_EQ(at(page, {u"fragment", u"nextOffset"}), std::to_string(text.size()));
  // Reading from exactly the end is allowed and returns an empty last page, so a reader that
  // follows the offsets stops without an error.
  const std::string size = at(page, {u"fragment", u"artifactBytes"});
  const JsonNode end = answer("varnek_get_evidence", R"({"packageId":")" + id + R"(","artifact":")" +
                                                         original + R"(","offset":)" + size + "}");
  EXPECT_EQ(at(end, {u"fragment", u"returnedBytes"}), "0");
  EXPECT_EQ(at(end, {u"fragment", u"hasMore"}), "false");
  // Fields asked of a file that is not a records file read as text.
  const JsonNode asText = answer("varnek_get_evidence", R"({"packageId":")" + id + R"(","artifact":")" +
                                                            original + R"(","fields":["level"]})");
  EXPECT_EQ(JsonNode::findPath(&asText, {u"fragment", u"records"}), nullptr);
  EXPECT_FALSE(at(asText, {u"fragment", u"text"}).empty());

  // No source listed: the package's own artifacts only.
  const JsonNode none = answer("varnek_get_evidence", R"({"packageId":")" + id + R"(","maxSources":0})");
  EXPECT_EQ(at(none, {u"sourcesReturned"}), "0");
  EXPECT_EQ(at(none, {u"moreSources"}), "true");
  // Nothing was returned, so the offset does not move: a client that repeats maxSources 0 would
  // never advance.
  EXPECT_EQ(at(none, {u"nextSourceOffset"}), "0");
  for (const JsonNode& artifact : JsonNode::find(&none, u"artifacts")->children)
    EXPECT_NE(at(artifact, {u"role"}), "file");
  // A source offset of 9 is brought back to the count of sources, 1, and the answer reports the
  // corrected value.
  const JsonNode beyond = answer("varnek_get_evidence", R"({"packageId":")" + id + R"(","sourceOffset":9})");
  EXPECT_EQ(at(beyond, {u"sourceOffset"}), "1");
  EXPECT_EQ(at(beyond, {u"moreSources"}), "false");

  const ToolOutcome missing =
      call("varnek_get_evidence", R"({"packageId":")" + id + R"(","artifact":"sources/nothing.txt"})");
  EXPECT_EQ(missing.category, "not_found");
  EXPECT_EQ(toUtf8(missing.message),
            "The package has no artifact \"sources/nothing.txt\" (see \"artifacts\").");
  // An artifact of the wrong type fails on the argument. The two ids after it differ in letter
  // case alone: the lower-case one is well formed but unknown, the upper-case one is malformed.
  EXPECT_EQ(call("varnek_get_evidence", R"({"packageId":")" + id + R"(","artifact":3})").category,
            "invalid_arguments");
  EXPECT_EQ(call("varnek_get_evidence", R"({"packageId":"ev-00000000000000ff"})").category, "not_found");
  EXPECT_EQ(call("varnek_get_evidence", R"({"packageId":"ev-00000000000000FF"})").category,
            "invalid_arguments");

  // An event log is no whole file.
  const WorkspaceOpenResult events = openEvents();
  EXPECT_EQ(call("varnek_save_evidence",
                 R"({"fullFileSourceId":")" + toUtf8(sourceIdText(events.documentId)) + "\"}")
                .category,
            "unsupported");
}

TEST_F(SaveEvidence, ASearchsResultsAreSavedWithContextAndTheirParsedFields) {
  // Of 30 records numbered from 0, those with n divisible by 10 are errors: 0, 10 and 20. That
  // gives the three hits expected of the search.
  std::string log;
  for (int n = 0; n < 30; ++n)
    log += R"({"n":)" + std::to_string(n) + R"(,"level":")" + (n % 10 == 0 ? "error" : "info") + "\"}\n";
  openFile("app.jsonl", log);
  const ToolOutcome found =
      call("varnek_search",
           R"({"definition":{"sources":[{"kind":"open"}],"predicate":{"text":"error"}},"waitMs":5000})");
  ASSERT_FALSE(found.isError()) << toUtf8(found.message);
  const JsonNode search = test::parsedJson(utf8ToUtf16(found.answer));
  const std::string searchId = at(search, {u"searchId"});
  const JsonNode* results = JsonNode::find(&search, u"results");
  ASSERT_NE(results, nullptr);
  ASSERT_EQ(results->children.size(), 3u) << found.answer;
  // The parsed node's valueStart and valueEnd are positions in UTF-16 text, so the answer is
  // converted before it is cut.
  const std::u16string schema = utf8ToUtf16(found.answer);
  // Result 1 is record 10. Its reference is taken as the exact JSON text the search returned, the
  // way a client would hand it back.
  const JsonNode* ref = JsonNode::find(&results->children[1], u"evidenceRef");
  ASSERT_NE(ref, nullptr);
  const std::string refText = toUtf8(schema.substr(ref->valueStart, ref->valueEnd - ref->valueStart));

  // A reference into a search's stored results names its search: it must be the one of "searchId", and
  // "results" still needs "searchId" itself.
  const auto searched = [&](const std::string& number, int recordStart) {
    return R"({"kind":"record","searchId":)" + number + R"(,"source":0,"recordStart":)" +
           std::to_string(recordStart) + "}";
  };
  // Any number other than the search's own will do. The call fails on the mismatch between
  // searchId and the reference, before it matters whether such a search exists.
  const std::string other = std::to_string(std::stoi(searchId) + 1);
  EXPECT_EQ(call("varnek_save_evidence",
                 R"({"searchId":)" + other + R"(,"evidenceRefs":[)" + searched(searchId, 0) + "]}")
                .category,
            "invalid_arguments");
  EXPECT_EQ(call("varnek_save_evidence", R"({"results":[0],"evidenceRefs":[)" + searched(searchId, 0) + "]}")
                .category,
            "invalid_arguments");
  // The numbers agree this time, but position 7 falls inside the first record, where no stored
  // result starts.
  const ToolOutcome gone =
      call("varnek_save_evidence",
           R"({"searchId":)" + searchId + R"(,"evidenceRefs":[)" + searched(searchId, 7) + "]}");
  EXPECT_EQ(gone.category, "not_found");
  EXPECT_EQ(toUtf8(gone.message),
            "That record is not among the search's stored results any more - search again.");

  // The first result by its searched reference, the second by its record's own reference.
  const JsonNode saved = answer(
      "varnek_save_evidence", R"({"searchId":)" + searchId + R"(,"evidenceRefs":[)" + searched(searchId, 0) +
                                  "," + refText + R"(],"contextRecordsBefore":1,"waitMs":5000})");
  const std::string id = at(saved, {u"packageId"});
  const JsonNode summary = answer("varnek_get_evidence", R"({"packageId":")" + id + R"(","waitMs":5000})");
  ASSERT_EQ(at(summary, {u"state"}), "saved") << toUtf8(JsonNode::textAt(&summary, {u"state"}));
  EXPECT_EQ(at(summary, {u"search", u"searchId"}), searchId);
  EXPECT_EQ(at(summary, {u"context", u"recordsBefore"}), "1");
  EXPECT_EQ(at(summary, {u"hitCount"}), "2");
  std::string records;
  for (const JsonNode& artifact : JsonNode::find(&summary, u"artifacts")->children)
    if (at(artifact, {u"role"}) == "records") records = at(artifact, {u"path"});
  ASSERT_FALSE(records.empty()) << "includeParsedRecords is on by default";
  // "absent" occurs in no record and is asked for second, to show what a missing field reads as.
  const JsonNode fields = answer("varnek_get_evidence", R"({"packageId":")" + id + R"(","artifact":")" +
                                                            records + R"(","fields":["level","absent"]})");
  const JsonNode* rows = JsonNode::findPath(&fields, {u"fragment", u"records"});
  ASSERT_NE(rows, nullptr) << toUtf8(JsonNode::toText(fields));
  // The two hits (records 0 and 10) and the record before the second.
  ASSERT_EQ(rows->children.size(), 3u) << toUtf8(JsonNode::toText(*rows));
  // One record of context adds nothing before record 0 and adds record 9 before record 10, so the
  // rows are 0, 9 and 10. Only the context row has level "info", which lets the hit flag be
  // checked against the level. A missing field keeps its place in the requested order as a null
  // instead of being dropped.
  for (const JsonNode& row : rows->children) {
    EXPECT_EQ(at(row, {u"values", u"level"}), at(row, {u"hit"}) == "true" ? "error" : "info");
    EXPECT_EQ(JsonNode::find(&row, u"values")->children[1].kind, JsonKind::Null);
  }
}

TEST_F(SaveEvidence, ACopyGoesOnlyIntoAFolderTheRulesAllowAsAWhole) {
  const WorkspaceOpenResult opened = openFile("copy.log", "one\ntwo\n");
  // Three folders for three cases: one allowed outright, one allowed for certain file names, and
  // one allowed but with a forbidden folder inside it.
  const std::string whole = folder_.path("allowed"), filtered = folder_.path("filtered"),
                    holding = folder_.path("holding");
  for (const std::string& folder : {whole, filtered, holding + "/secret"})
    std::filesystem::create_directories(folder);
  const auto rule = [](std::u16string id, const std::string& path) {
    AiAccessRule made;
    made.id = std::move(id);
    made.path = utf8ToUtf16(path);
    return made;
  };
  const AiAccessRule allow = rule(u"root-1", whole);
  AiAccessRule filter = rule(u"root-2", filtered);
  filter.kind = AiAccessRule::Kind::Filter;
  // A mask lets through matching names only, so the folder as a whole is not allowed.
  filter.masks = {u"*.log"};
  const AiAccessRule holder = rule(u"root-3", holding);
  AiAccessRule deny = rule(u"root-4", holding + "/secret");
  // Sits below the holder's path, so the holder's permission no longer covers everything under it.
  deny.deny = true;
  environment_.accessRules = {allow, filter, holder, deny};
  // Ends in a comma so that copyTo can append the destination and close the object.
  const std::string source =
      R"({"fullFileSourceId":")" + toUtf8(sourceIdText(opened.documentId)) + R"(","waitMs":5000,)";
  const auto copyTo = [&](const std::string& folder) {
    return call("varnek_save_evidence", source + R"("destination":{"folder":")" + folder + "\"}}");
  };
  EXPECT_EQ(copyTo(filtered).category, "outside_investigation_access");
  EXPECT_EQ(copyTo(holding).category, "outside_investigation_access");
  EXPECT_EQ(copyTo(folder_.path("elsewhere")).category, "outside_investigation_access");
  // The path is under the allowed folder and so passes the access rules, but it is a file and
  // cannot receive a copy. That is why the category differs from the three above.
  EXPECT_EQ(copyTo(folder_.write("allowed/file.txt", "x")).category, "scope_not_allowed");
  environment_.extendedAvailable = false;  // safe mode
  EXPECT_EQ(copyTo(whole).category, "scope_not_allowed");
  environment_.extendedAvailable = true;
  // An output check that says no blocks even the allowed folder. Assigning an empty function
  // afterwards removes the check.
  environment_.forensicOutputCheck = [](std::u16string_view) { return false; };
  EXPECT_EQ(copyTo(whole).category, "forensic_policy_denied");
  environment_.forensicOutputCheck = {};
  // Six refused destinations must not have started a capture: a bad destination stops the whole
  // save, not just the copy.
  EXPECT_EQ(admitted_, 0);

  const ToolOutcome copied = copyTo(whole);
  ASSERT_FALSE(copied.isError()) << copied.category << " " << toUtf8(copied.message);
  const std::u16string id = utf8ToUtf16(at(test::parsedJson(utf8ToUtf16(copied.answer)), {u"packageId"}));
  std::optional<EvidenceJobStatus> status;
  // Asks the service directly for up to 30 seconds (3,000 tries of 10 ms) because the copy's path
  // is read from the job's status. The loop also ends if the job is unknown, which the next
  // assertion reports.
  for (int tries = 0; tries < 3000; ++tries) {
    status = environment_.evidenceService->findJob(id);
    if (!status || status->state != EvidenceJobState::capturing) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(status);
  ASSERT_EQ(status->state, EvidenceJobState::saved) << toUtf8(status->message);
  // The copy is named after the package id, directly inside the chosen folder.
  EXPECT_EQ(status->copyPath, utf8ToUtf16(whole) + u"/" + id + u".zip");
  EXPECT_TRUE(std::filesystem::exists(toUtf8(status->copyPath)));
}

TEST(CaptureStatus, EachStateSaysWhatWasPreserved) {
  EvidenceJobStatus status;
  status.packageId = u"ev-0123456789abcdef";
  status.jobId = 4;
  status.started = 134'000'000'000'000'000;
  // Holds the status by reference, so each call writes its current values. The steps below build
  // on one another: fields set for the saved state are still set when the state becomes cancelled
  // or failed.
  const auto written = [&] {
    JsonOut out;
    out.beginObject();
    writeCaptureStatus(out, status);
    out.endObject();
    return test::parsedJson(utf8ToUtf16(out.text));
  };
  // The state was never assigned, so this is what a fresh status reports. The note has to say
  // plainly that nothing is preserved yet.
  JsonNode capturing = written();
  EXPECT_EQ(JsonNode::textAt(&capturing, {u"state"}), u"capturing");
  EXPECT_EQ(JsonNode::textAt(&capturing, {u"preserved"}), u"false");
  EXPECT_EQ(JsonNode::textAt(&capturing, {u"note"}).rfind(u"NOT preserved yet", 0), 0u);

  status.state = EvidenceJobState::saved;
  // Times are counted in ticks of 100 ns, 10,000 to the millisecond: 25,000,000 become 2500 ms and
  // 1,000,000 become 100 ms.
  status.ended = status.started + 25'000'000;     // 2.5 s
  status.firstData = status.started + 1'000'000;  // 100 ms
  // A saved package may still be partial: "preserved" is true while "completeness" reports the
  // gap.
  status.complete = false;
  status.completenessReasons = {u"a source was rotated away"};
  // Warnings are cut at 500 characters.
  status.warnings = {std::u16string(800, u'w')};
  status.scopeKept = true;
  status.scope.entries = 3;
  JsonNode saved = written();
  EXPECT_EQ(JsonNode::textAt(&saved, {u"preserved"}), u"true");
  EXPECT_EQ(JsonNode::textAt(&saved, {u"captureMs"}), u"2500");
  EXPECT_EQ(JsonNode::textAt(&saved, {u"firstDataAfterMs"}), u"100");
  EXPECT_EQ(JsonNode::textAt(&saved, {u"completeness"}), u"partial");
  EXPECT_EQ(JsonNode::textAt(&saved, {u"scope", u"scopeSources"}), u"3");
  EXPECT_EQ(JsonNode::find(&saved, u"warnings")->children[0].text.size(), 500u);
  EXPECT_EQ(JsonNode::find(&saved, u"sizeBytes"), nullptr);  // no catalogue entry known

  // With no failure kind given, the code comes from the state itself.
  status.state = EvidenceJobState::cancelled;
  status.failureKind = EvidenceFailureKind::none;
  JsonNode cancelled = written();
  EXPECT_EQ(JsonNode::textAt(&cancelled, {u"failureCode"}), u"cancelled");
  EXPECT_EQ(JsonNode::textAt(&cancelled, {u"preserved"}), u"false");
  EXPECT_EQ(JsonNode::find(&cancelled, u"stage"), nullptr);
  // For a failed capture the code comes from the failure kind. The assignment inside the call
  // refreshes the node in place, so textAt gets a pointer to an object that outlives it.
  status.state = EvidenceJobState::failed;
  status.failureKind = EvidenceFailureKind::quotaExceeded;
  EXPECT_EQ(JsonNode::textAt(&(cancelled = written()), {u"failureCode"}), u"evidence_quota_exceeded");
}

// The service never ran a job with this id; the record exists in the store alone. The tool must
// still answer successfully with state "failed" instead of reporting not_found, so a client can
// learn later why its package does not exist.
TEST_F(SaveEvidence, AFailedCaptureIsFoundByItsPackageIdFromTheFailureRecords) {
  EvidenceFailureRecord failure;
  failure.id = u"ev-00000000000000aa";
  failure.job = 3;
  failure.started = 134'000'000'000'000'000;
  failure.ended = failure.started + 10'000'000;
  failure.code = u"source_unavailable";
  failure.reason = u"The file cannot be read";
  store_->recordFailure(failure);
  const JsonNode answered = answer("varnek_get_evidence", R"({"packageId":"ev-00000000000000aa"})");
  EXPECT_EQ(at(answered, {u"state"}), "failed");
  EXPECT_EQ(at(answered, {u"preserved"}), "false");
  EXPECT_EQ(at(answered, {u"failureCode"}), "source_unavailable");
  EXPECT_EQ(at(answered, {u"jobId"}), "3");
  EXPECT_NE(at(answered, {u"endedAt"}), "");
}

TEST(EvidenceTrace, TheEventNamesThePackageTheSearchAndTheCapturesState) {
  TraceEvent saved;
  // An argument already on the event, there to show that the description replaces the list: the
  // note is gone from the arguments expected below.
  saved.args = {{u"note", u"a note"}};
  // The package id and state are taken from the answer, the search and its options from the
  // arguments. The two result indexes become the count "2", not a list.
  describeToolFamily(u"varnek_save_evidence",
                     R"({"searchId":4,"results":[1,2],"contextRecordsBefore":3,"contextRecordsAfter":1})",
                     R"({"packageId":"ev-0123456789abcdef","state":"capturing"})", saved);
  EXPECT_EQ(saved.activity, u"evidence:ev-0123456789abcdef");
  EXPECT_EQ(saved.phase, u"start");
  EXPECT_EQ(saved.status, TraceStatus::running);
  // The package comes first and the search second.
  ASSERT_EQ(saved.refs.size(), 2u);
  EXPECT_EQ(saved.refs[0].role, u"created");
  EXPECT_EQ(saved.refs[1].label, u"Search #4");
  EXPECT_EQ(saved.refs[1].role, u"preserved");
  EXPECT_EQ(saved.args,
            (TracePairs{{u"searchId", u"4"}, {u"results", u"2"}, {u"context", u"3 before / 1 after"}}));

  // An empty answer stands for a refused call. It gives no package or state to go by, so the phase
  // stays empty and no start is claimed.
  TraceEvent refused;
  describeToolFamily(u"varnek_save_evidence", R"({"searchId":4})", {}, refused);
  EXPECT_EQ(refused.phase, u"");

  // The capture itself was saved, but partial completeness makes the event's status incomplete.
  TraceEvent read;
  describeToolFamily(u"varnek_get_evidence", R"({"packageId":"ev-0123456789abcdef"})",
                     R"({"packageId":"ev-0123456789abcdef","state":"saved","completeness":"partial"})", read);
  EXPECT_EQ(read.refs[0].role, u"read");
  EXPECT_EQ(read.status, TraceStatus::incomplete);
  EXPECT_EQ(read.results, (TracePairs{{u"state", u"saved"}, {u"completeness", u"partial"}}));
  // A capturing state reads as "poll" here and as "start" for the save tool, so the phase depends
  // on the tool as well as on the state. The empty arguments leave the answer as the one source of
  // the id.
  TraceEvent polled;
  describeToolFamily(u"varnek_get_evidence", "{}",
                     R"({"packageId":"ev-0123456789abcdef","state":"capturing"})", polled);
  EXPECT_EQ(polled.phase, u"poll");
  TraceEvent verified;
  describeToolFamily(u"varnek_verify_evidence", "{}",
                     R"({"packageId":"ev-0123456789abcdef","verdict":"MODIFIED"})", verified);
  EXPECT_EQ(verified.results, (TracePairs{{u"verdict", u"MODIFIED"}}));
}

}  // namespace
}  // namespace qv::mcp::detail
