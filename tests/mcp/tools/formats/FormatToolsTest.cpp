// The format tools through their handlers, over a workspace with a custom formats folder: the catalogue,
// testing a format on a sample or an open log, drafts and saving under the permission and the version read.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/text/utf/Utf.h"
#include "formats/custom/CustomFormatStore.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/tools/blocks/ToolWorkspace.h"
#include "mcp/tools/formats/FormatTools.h"
#include "support/protocol/ParsedJson.h"
#include "support/records/FormatProfileText.h"

namespace qv::mcp::detail {
namespace {

// The doubled backslashes are for the JSON parser, which turns them into \S and \w. Tests rely on
// several details: version 3, the "olog" extension, the empty extension that must be dropped, and
// the three fields. The text is a complete object, so tests can place it after "definition": in a
// larger one.
constexpr std::string_view kOrders = R"J({"schemaVersion": 1, "id": "acme.orders", "name": "Orders",
  "profileVersion": 3, "fileMatch": {"extensions": ["olog", ""]},
  "framing": {"kind": "line"},
  "envelope": {"pattern": "^(?<ts>\\S+) (?<level>\\w+) (?<msg>.*)$"},
  "fields": [{"id": "ts", "group": "ts"}, {"id": "level", "group": "level", "role": "severity"},
             {"id": "msg", "group": "msg", "role": "message"}]})J";

// The tests and the workspace share one CustomFormatStore over the folder "Formats". Files put
// there by install() are therefore seen by the handlers, and tests can look into the store after a
// save.
class FormatTools : public test::ToolWorkspace {
 protected:
  FormatTools() {
    store_ = std::make_shared<CustomFormatStore>(folder_.wide("Formats"));
    (void)store_->ensureFolder();
    workspace_->setCustomFormats(store_);
    // The window's Format Studio makes the drafts; a line-based or delimited skeleton stands in here.
    environment_.formatTemplate = [](std::uint8_t kind, std::u16string_view id, std::u16string_view name) {
      FormatDefinition draft;
      draft.id = std::u16string(id);
      draft.name = std::u16string(name);
      // Kind 3 yields a delimited draft without an envelope pattern, since its fields come from
      // columns. Other kinds yield a line-based draft whose pattern has a group "message", the
      // same name that the field below refers to.
      draft.framing.kind = kind == 3 ? FramingKind::Delimited : FramingKind::Line;
      draft.envelope = kind == 3 ? u"" : u"^(?<message>.*)$";
      FieldDefinition message;
      message.id = u"message";
      message.groupName = u"message";
      draft.fields.push_back(message);
      return draft;
    };
  }

  // The reload after the write makes the store read the new file, so the next call already sees
  // the format.
  void install(const std::string& file, std::string_view text) {
    folder_.write("Formats/" + file, text);
    (void)store_->reload();
  }
  // Without a workspace the handler gets a null pointer, as in a relay that has no window. Errors
  // are returned to the test as they are.
  ToolOutcome call(std::string_view tool, const std::string& arguments, bool withWorkspace = true) {
    return callHandler(tool, arguments, environment_, withWorkspace ? workspace_.get() : nullptr).outcome;
  }
  // A failure is recorded but does not end the test, and the call is always made with the
  // workspace.
  JsonNode answer(std::string_view tool, const std::string& arguments) {
    const ToolOutcome outcome = call(tool, arguments);
    EXPECT_FALSE(outcome.isError()) << tool << ": " << outcome.category << " " << toUtf8(outcome.message);
    return test::parsedJson(utf8ToUtf16(outcome.answer));
  }
  // Returns a bare member without braces, so that a test can add further members after it, as in
  // "{" + sourceArgument(id) + R"(,"records":3})".
  std::string sourceArgument(std::uint32_t documentId) const {
    return "\"sourceId\":\"" + toUtf8(sourceIdText(documentId)) + "\"";
  }

  std::shared_ptr<CustomFormatStore> store_;
};

// A missing member counts as 0, just like an empty list. Where the difference matters, tests look
// the member up with JsonNode::find.
std::size_t countOf(const JsonNode& answer, std::u16string_view member) {
  const JsonNode* node = JsonNode::find(&answer, member);
  return node ? node->children.size() : 0;
}

TEST_F(FormatTools, TheCatalogueListsBuiltInCustomAndArchiveFormats) {
  install("a.vnkformat.json", kOrders);
  install("b.vnkformat.json", kOrders);  // the same id again: listed, ignored
  install("c.vnkformat.json", "not json");
  // The repeated jsonl entry must not move it: jsonl keeps place 1 and acme.orders gets place 2.
  environment_.favoriteFormats = {u"builtin:jsonl", u"custom:acme.orders", u"builtin:jsonl"};

  const JsonNode all = answer("varnek_list_formats", "{}");
  // This is the full number of archive formats, so it has to change along with that list.
  EXPECT_EQ(countOf(all, u"archiveFormats"), 19u);
  EXPECT_EQ(JsonNode::find(&all, u"note"), nullptr);
  const JsonNode* formats = JsonNode::find(&all, u"formats");
  ASSERT_NE(formats, nullptr);
  // textAt gives numbers as text, so the expected count is turned into text as well.
  EXPECT_EQ(JsonNode::textAt(&all, {u"count"}), asciiToUtf16(std::to_string(formats->children.size())));
  std::size_t customs = 0;
  for (const JsonNode& format : formats->children) {
    const std::u16string id = JsonNode::textAt(&format, {u"formatId"});
    // The pseudo format "builtin:custom" must stay out of the list; varnek_get_format refuses it
    // too.
    EXPECT_NE(id, u"builtin:custom");
    if (id == u"builtin:jsonl") {
      EXPECT_EQ(JsonNode::textAt(&format, {u"favoriteOrder"}), u"1");
    }
    if (id != u"custom:acme.orders") continue;
    ++customs;
    // Both files with this id show the same favourite place, including the one that is ignored.
    EXPECT_EQ(JsonNode::textAt(&format, {u"favoriteOrder"}), u"2");
    const JsonNode* extensions = JsonNode::find(&format, u"extensions");
    ASSERT_NE(extensions, nullptr);
    // The definition names two extensions, "olog" and an empty one, and the empty one is dropped.
    EXPECT_EQ(extensions->children.size(), 1u);
    // The entries are expected in file order: the one from a.vnkformat.json is in use, and the
    // second, from b.vnkformat.json, is the duplicate.
    if (customs == 2) {
      EXPECT_EQ(JsonNode::textAt(&format, {u"usable"}), u"false");
      EXPECT_EQ(JsonNode::textAt(&format, {u"state"}), u"duplicate id (ignored)");
    }
  }
  EXPECT_EQ(customs, 2u);

  const JsonNode builtins = answer("varnek_list_formats", R"({"kind":"builtin"})");
  EXPECT_EQ(JsonNode::find(&builtins, u"note"), nullptr);
  // The kind is matched with its case, unlike the built-in format name "NDJSON" in the next test.
  EXPECT_EQ(call("varnek_list_formats", R"({"kind":"BUILTIN"})").category, "invalid_arguments");

  // A relay without a window: no custom formats, and no archive formats for kind custom.
  const ToolOutcome relay = call("varnek_list_formats", R"({"kind":"custom"})", false);
  // The relay answers without an error and uses the note to say why the list is empty.
  const JsonNode relayed = test::parsedJson(utf8ToUtf16(relay.answer));
  EXPECT_EQ(JsonNode::textAt(&relayed, {u"count"}), u"0");
  EXPECT_EQ(JsonNode::textAt(&relayed, {u"note"}), u"User-defined formats are listed by the Varnek window.");
  EXPECT_EQ(JsonNode::find(&relayed, u"archiveFormats"), nullptr);
}

TEST_F(FormatTools, GetFormatDescribesOneFormatAndTheLogsUsingIt) {
  install("a.vnkformat.json", kOrders);
  const JsonNode custom = answer("varnek_get_format", R"({"formatId":"custom:acme.orders"})");
  EXPECT_EQ(JsonNode::textAt(&custom, {u"profileVersion"}), u"3");
  EXPECT_EQ(JsonNode::textAt(&custom, {u"definition", u"id"}), u"acme.orders");
  // Only the length of the field schema's text is fixed here, so the way it is computed can change
  // without breaking this test.
  EXPECT_EQ(JsonNode::textAt(&custom, {u"fieldSchema"}).size(), 8u);
  EXPECT_EQ(countOf(custom, u"fieldIds"), 3u);

  // The log must be open before the format is asked for, as usedBy lists open logs.
  const WorkspaceOpenResult opened = openFile("events.jsonl", "{\"a\":1}\n{\"a\":2}\n");
  // "NDJSON" is another name for jsonl, accepted in capitals; the answer gives the format's own
  // id.
  const JsonNode jsonLines = answer("varnek_get_format", R"({"formatId":"builtin:NDJSON"})");
  EXPECT_EQ(JsonNode::textAt(&jsonLines, {u"formatId"}), u"builtin:jsonl");
  EXPECT_EQ(JsonNode::textAt(&jsonLines, {u"immutable"}), u"true");
  const JsonNode* usedBy = JsonNode::find(&jsonLines, u"usedBy");
  ASSERT_NE(usedBy, nullptr);
  ASSERT_EQ(usedBy->children.size(), 1u);
  EXPECT_EQ(usedBy->children[0].text, sourceIdText(opened.documentId));

  // Badly formed ids, such as one with a capital letter or the short "ab", are argument errors.
  // The well-formed but unknown "acme.none" below is "not_found" instead.
  for (const char* bad : {R"({"formatId":"builtin:custom"})", R"({"formatId":"custom:Orders"})",
                          R"({"formatId":"custom:ab"})", R"({"formatId":3})", "{}"})
    EXPECT_EQ(call("varnek_get_format", bad).category, "invalid_arguments") << bad;
  EXPECT_EQ(call("varnek_get_format", R"({"formatId":"custom:acme.none"})").category, "not_found");
}

TEST_F(FormatTools, ASourceSampleFlagsTheRecordsItCutAndShowsNoSecretTheCutOpened) {
  // The text before the secret, user=bo password=", takes 18 bytes. A limit of 64 therefore cuts
  // the record after 46 of the 80 letters and loses the closing quote.
  const std::string secret(80, 'Q');
  const WorkspaceOpenResult opened =
      openFile("cut.log", "user=bo password=\"" + secret + "\" ok\n" + std::string(100, 'a') + "\nlast\n");
  const JsonNode sample = answer("varnek_get_source_sample", "{" + sourceArgument(opened.documentId) +
                                                                 R"(,"records":3,"maxRecordBytes":64})");
  const JsonNode* records = JsonNode::find(&sample, u"records");
  ASSERT_NE(records, nullptr);
  ASSERT_EQ(records->children.size(), 3u);
  // The value must be masked although its closing quote was cut off. A mask that looks for both
  // quotes would show the 46 letters.
  EXPECT_EQ(JsonNode::textAt(&records->children[0], {u"text"}), u"user=bo password=\"***");
  EXPECT_EQ(JsonNode::textAt(&records->children[1], {u"text"}), std::u16string(64, u'a'));
  EXPECT_EQ(JsonNode::textAt(&records->children[2], {u"text"}), u"last");
  // The first two records were cut at 64 bytes. The third was not, and its "truncated" reads as
  // empty text and not as "false".
  const std::u16string flags[] = {u"true", u"true", u""};
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(JsonNode::textAt(&records->children[i], {u"truncated"}), flags[i]) << i;
}

TEST_F(FormatTools, ASourceSampleReadsRecordsFromEitherEnd) {
  const WorkspaceOpenResult opened = openFile("app.log", "one\ntwo\nthree\nfour\nfive\n");
  const std::string source = sourceArgument(opened.documentId);
  // Reading from the end picks the last three of five lines but returns them in file order: three,
  // four, five.
  const JsonNode last = answer("varnek_get_source_sample", "{" + source + R"(,"from":"end","records":3})");
  const JsonNode* records = JsonNode::find(&last, u"records");
  ASSERT_NE(records, nullptr);
  ASSERT_EQ(records->children.size(), 3u);
  EXPECT_EQ(JsonNode::textAt(&records->children[0], {u"text"}), u"three");
  EXPECT_EQ(JsonNode::textAt(&records->children[2], {u"line"}), u"5");
  EXPECT_EQ(JsonNode::textAt(&last, {u"reachedEnd"}), u"true");

  // 64 is accepted as maxRecordBytes, while 63 is refused below.
  const JsonNode cut =
      answer("varnek_get_source_sample", "{" + source + R"(,"line":2,"records":1,"maxRecordBytes":64})");
  EXPECT_EQ(JsonNode::textAt(&JsonNode::find(&cut, u"records")->children[0], {u"text"}), u"two");

  // An empty log is no error: it gives no records, and both of its ends count as reached.
  const WorkspaceOpenResult empty = openFile("empty.log", "");
  const JsonNode none = answer("varnek_get_source_sample", "{" + sourceArgument(empty.documentId) + "}");
  EXPECT_EQ(countOf(none, u"records"), 0u);
  EXPECT_EQ(JsonNode::textAt(&none, {u"reachedStart"}), u"true");
  EXPECT_EQ(JsonNode::textAt(&none, {u"reachedEnd"}), u"true");

  // Besides values out of range, this covers "from":"end" together with a start line, which
  // contradict each other, and a call that names no source.
  for (const std::string& bad :
       {"{" + source + R"(,"records":0})", "{" + source + R"(,"records":201})",
        "{" + source + R"(,"maxRecordBytes":63})", "{" + source + R"(,"from":"end","line":4})",
        "{" + source + R"(,"from":"middle"})", std::string("{}")})
    EXPECT_EQ(call("varnek_get_source_sample", bad).category, "invalid_arguments") << bad;
  // An open event log is a known source, so the refusal is "unsupported" and not an argument
  // error.
  const WorkspaceOpenResult events = openEvents();
  EXPECT_EQ(call("varnek_get_source_sample", "{" + sourceArgument(events.documentId) + "}").category,
            "unsupported");
}

TEST_F(FormatTools, DetectionExplainsAPastedSampleAndAnOpenLog) {
  const JsonNode plain = answer("varnek_detect_format", R"({"sample":{"text":"hello\nworld\n"}})");
  EXPECT_EQ(JsonNode::textAt(&plain, {u"wouldUse", u"by"}), u"fallback");
  EXPECT_EQ(JsonNode::textAt(&plain, {u"wouldUse", u"formatId"}), u"builtin:text");

  // Installed only now, so the plain sample above was judged without any custom format.
  install("a.vnkformat.json", kOrders);
  const JsonNode claimed =
      answer("varnek_detect_format", R"({"sample":{"text":"2024-01-01 INFO up\n","fileName":"x.olog"}})");
  // The name x.olog matches the extension in the definition, so the format is chosen by its
  // profile and not by the fallback.
  EXPECT_EQ(JsonNode::textAt(&claimed, {u"wouldUse", u"by"}), u"profile");
  EXPECT_EQ(JsonNode::textAt(&claimed, {u"wouldUse", u"formatId"}), u"custom:acme.orders");

  const WorkspaceOpenResult opened = openFile("data.csv", "time,level,message\n2024-01-01,INFO,up\n");
  const JsonNode open = answer("varnek_detect_format",
                               "{" + sourceArgument(opened.documentId) + R"(,"definition":{"id":"x"}})");
  EXPECT_EQ(JsonNode::textAt(&open, {u"formatId"}), u"builtin:csv");
  EXPECT_NE(JsonNode::find(&open, u"resolution"), nullptr);
  // The incomplete definition does not fail the call. It is reported as unusable beside the format
  // that the open log really has.
  EXPECT_EQ(JsonNode::textAt(&open, {u"draft", u"usable"}), u"false");

  // A call needs either a source or a sample, not neither and not both. The file name may not hold
  // a folder, unknown members are refused, and the last text is one character longer than 32 KiB.
  for (const std::string& bad :
       {std::string("{}"), "{" + sourceArgument(opened.documentId) + R"(,"sample":{"text":"a"}})",
        std::string(R"({"sample":{"text":"a","fileName":"logs/a.log"}})"),
        std::string(R"({"sample":{"text":"a","extra":1}})"),
        R"({"sample":{"text":")" + std::string(32'769, 'a') + "\"}}"})
    EXPECT_EQ(call("varnek_detect_format", bad).category, "invalid_arguments") << bad.substr(0, 80);
}

TEST_F(FormatTools, ValidationReportsTheDefinitionAndTheInstalledVersion) {
  install("a.vnkformat.json", kOrders);
  // The same text is installed and validated, so the two field schemas must agree.
  const JsonNode same = answer("varnek_validate_format", "{\"definition\":" + std::string(kOrders) + "}");
  EXPECT_EQ(JsonNode::textAt(&same, {u"valid"}), u"true");
  EXPECT_EQ(JsonNode::textAt(&same, {u"installed", u"sameFieldSchema"}), u"true");
  EXPECT_EQ(JsonNode::textAt(&same, {u"installed", u"profileVersion"}), u"3");

  // The id has a capital letter and the pattern an unclosed group. Such faults are what the tool
  // is there to report, so the call succeeds with valid set to false; only a definition that is no
  // object is an error.
  const JsonNode bad = answer("varnek_validate_format", R"({"definition":{"schemaVersion":1,"id":"Orders",
      "name":"x","framing":{"kind":"line"},"envelope":"(?<a>"}})");
  EXPECT_EQ(JsonNode::textAt(&bad, {u"valid"}), u"false");
  EXPECT_EQ(JsonNode::textAt(&bad, {u"idValid"}), u"false");
  EXPECT_NE(JsonNode::textAt(&bad, {u"errors"}), u"0");
  EXPECT_EQ(call("varnek_validate_format", R"({"definition":"x"})").category, "invalid_arguments");
}

TEST_F(FormatTools, APreviewTestsADraftRecordByRecord) {
  std::string lines;
  // i % 9 + 1 keeps the day to one digit: 0 gives 01, 8 gives 09 and 9 starts again at 01. The
  // doubled backslash leaves \n as an escape for the JSON parser, because a raw line break is not
  // allowed in a JSON string.
  for (int i = 0; i < 12; ++i)
    lines += "2024-01-0" + std::to_string(i % 9 + 1) + " INFO line " + std::to_string(i) + "\\n";
  const JsonNode preview =
      answer("varnek_preview_format", "{\"definition\":" + std::string(kOrders) +
                                          R"(,"maxRecords":5,"sample":{"text":")" + lines + "\"}}");
  EXPECT_EQ(JsonNode::textAt(&preview, {u"previewOf"}), u"draft");
  EXPECT_EQ(JsonNode::textAt(&preview, {u"definition", u"usable"}), u"true");
  EXPECT_EQ(countOf(preview, u"records"), 5u);
  // All 12 lines are framed, but only the 5 that maxRecords allows are tested, so matched is 5 and
  // not 12.
  EXPECT_EQ(JsonNode::textAt(&preview, {u"totals", u"framedRecords"}), u"12");
  EXPECT_EQ(JsonNode::textAt(&preview, {u"totals", u"matched"}), u"5");
  const JsonNode& first = JsonNode::find(&preview, u"records")->children[0];
  EXPECT_EQ(JsonNode::textAt(&first, {u"outcome"}), u"match");
  EXPECT_EQ(countOf(first, u"fields"), 3u);

  // A delimited draft with a header: the header is no record, and names the columns of each.
  const WorkspaceOpenResult opened =
      openFile("data.csv", "time,level,message\n2024-01-01,INFO,up\n2024-01-02,WARN,down\n");
  // The field's group "level" is found by the name in the header line, not by a pattern.
  const JsonNode csv =
      answer("varnek_preview_format",
             "{" + sourceArgument(opened.documentId) +
                 R"(,"definition":{"schemaVersion":1,"id":"acme.csv","name":"c","framing":{"kind":"delimited",
      "delimiter":",","header":true},"fields":[{"id":"level","group":"level"}]}})");
  EXPECT_EQ(JsonNode::textAt(&csv, {u"headerLine", u"sampleLine"}), u"1");
  // The file has three lines; the header is reported apart, which leaves two records.
  EXPECT_EQ(JsonNode::textAt(&csv, {u"totals", u"framedRecords"}), u"2");
  const JsonNode* csvRecords = JsonNode::find(&csv, u"records");
  ASSERT_NE(csvRecords, nullptr);
  ASSERT_EQ(csvRecords->children.size(), 2u);
  const JsonNode* fields = JsonNode::find(&csvRecords->children[1], u"fields");
  ASSERT_NE(fields, nullptr);
  // Only the one field that the draft defines is returned, although the row has three columns.
  ASSERT_EQ(fields->children.size(), 1u);
  EXPECT_EQ(JsonNode::textAt(&fields->children[0], {u"raw"}), u"WARN");

  const JsonNode builtin = answer("varnek_preview_format",
                                  "{" + sourceArgument(opened.documentId) + R"(,"formatId":"builtin:csv"})");
  EXPECT_EQ(JsonNode::textAt(&builtin, {u"previewOf"}), u"builtin:csv");
  EXPECT_NE(JsonNode::find(&builtin, u"records"), nullptr);

  // A definition that cannot be read still gets an answer that says so. Leaving out both
  // definition and formatId, or passing a list as the definition, is an argument error.
  const JsonNode unreadable =
      answer("varnek_preview_format", R"({"definition":{"schemaVersion":99},"sample":{"text":"a"}})");
  EXPECT_EQ(JsonNode::textAt(&unreadable, {u"valid"}), u"false");
  EXPECT_EQ(call("varnek_preview_format", R"({"sample":{"text":"a"}})").category, "invalid_arguments");
  EXPECT_EQ(call("varnek_preview_format", R"({"definition":[],"sample":{"text":"a"}})").category,
            "invalid_arguments");
  EXPECT_EQ(
      call("varnek_preview_format", R"({"formatId":"custom:acme.none","sample":{"text":"a"}})").category,
      "not_found");
}

// A built-in format's preview of an open log writes each record as the record tools do: its fields with
// their roles and the Summary with its items, and the source line each record starts on.
TEST_F(FormatTools, ABuiltInPreviewWritesRecordsAsTheRecordToolsDo) {
  const WorkspaceOpenResult opened = openFile("app.log",
                                              "2026-03-01 10:00:00.000 INFO  [main] Started\n"
                                              "2026-03-01 10:00:01.000 ERROR [main] Failed\n"
                                              "java.lang.IllegalStateException: boom\n"
                                              "\tat com.example.App.run(App.java:10)\n"
                                              "2026-03-01 10:00:02.000 WARN  [main] Retrying\n");
  const JsonNode preview = answer("varnek_preview_format", "{" + sourceArgument(opened.documentId) +
                                                               R"(,"formatId":"builtin:applog","line":2})");
  const JsonNode* records = JsonNode::find(&preview, u"records");
  ASSERT_NE(records, nullptr);
  ASSERT_EQ(records->children.size(), 2u) << toUtf8(JsonNode::toText(preview));
  const JsonNode& failed = records->children[0];
  EXPECT_EQ(JsonNode::textAt(&failed, {u"sourceLine"}), u"2");
  EXPECT_EQ(JsonNode::textAt(&failed, {u"lineCount"}), u"3");
  EXPECT_EQ(JsonNode::textAt(&records->children[1], {u"sourceLine"}), u"5");
  const JsonNode* fields = JsonNode::find(&failed, u"fields");
  ASSERT_NE(fields, nullptr);
  ASSERT_FALSE(fields->children.empty());
  EXPECT_EQ(JsonNode::textAt(&fields->children[0], {u"role"}), u"timestamp");
  // The reported number must match the fields that were really written.
  EXPECT_EQ(JsonNode::textAt(&failed, {u"fieldsReturned"}),
            asciiToUtf16(std::to_string(fields->children.size())));
  const JsonNode* items = JsonNode::find(JsonNode::find(&failed, u"summary"), u"items");
  ASSERT_NE(items, nullptr) << toUtf8(JsonNode::toText(failed));
  EXPECT_FALSE(items->children.empty());
}

// The built-in pattern format reads with the settings' pattern: without a usable one every record says
// why it was not parsed, in the words of the pattern's check.
TEST_F(FormatTools, APatternPreviewSaysWhyThereIsNoUsablePattern) {
  struct Case {
    std::u16string_view pattern;
    std::u16string_view diagnostic;  // empty: the records match
  };
  // One case for each way to fail: no pattern, a group name without its closing bracket, and a
  // lookbehind, which is refused as invalid. The last pattern is usable and shows that the records
  // match once the setting is right.
  constexpr Case kCases[] = {
      {u"", u"No custom pattern configured (settings: format.customPattern)"},
      {u"(?<level[A-Z]+", u"Unterminated group name"},
      {u"(?<=x)(?<level>[A-Z]+)", u"Invalid custom pattern"},
      {u"(?<level>[A-Z]+) (?<msg>.*)", u""},
  };
  for (const Case& c : kCases) {
    // The whole settings are copied and put back, so only the pattern changes from case to case.
    Settings settings = workspace_->settings();
    settings.format.customPattern = std::u16string(c.pattern);
    workspace_->setSettings(settings);
    const JsonNode preview =
        answer("varnek_preview_format",
               R"({"formatId":"builtin:pattern","sample":{"text":"INFO up\nWARN down\n"}})");
    const JsonNode* records = JsonNode::find(&preview, u"records");
    ASSERT_NE(records, nullptr) << toUtf8(c.pattern);
    // Both records are returned even when the pattern cannot be used; they are only marked as
    // partial.
    ASSERT_EQ(records->children.size(), 2u) << toUtf8(c.pattern);
    for (const JsonNode& record : records->children) {
      EXPECT_EQ(JsonNode::textAt(&record, {u"outcome"}), c.diagnostic.empty() ? u"match" : u"partial")
          << toUtf8(c.pattern);
      EXPECT_EQ(JsonNode::textAt(&record, {u"diagnostic"}), c.diagnostic) << toUtf8(c.pattern);
    }
  }
}

TEST_F(FormatTools, ADraftTakesAFreeIdAndFitsAnOpenDelimitedLog) {
  const JsonNode first = answer("varnek_new_format_draft", "{}");
  // Without a source or a template, the line-based draft is the default.
  EXPECT_EQ(JsonNode::textAt(&first, {u"template"}), u"lineBased");
  EXPECT_EQ(JsonNode::textAt(&first, {u"definition", u"id"}), u"ai.log-format");
  EXPECT_EQ(JsonNode::textAt(&first, {u"idInUse"}), u"false");
  EXPECT_EQ(countOf(first, u"templates"), 4u);

  // This takes the default id, so the next draft has to move on to the suffix -2.
  install("a.vnkformat.json", test::profileText("ai.log-format"));
  const JsonNode second = answer("varnek_new_format_draft", "{}");
  EXPECT_EQ(JsonNode::textAt(&second, {u"definition", u"id"}), u"ai.log-format-2");
  // An id that the caller chose is kept even when it is taken; the answer only flags it.
  const JsonNode kept = answer("varnek_new_format_draft", R"({"id":"ai.log-format"})");
  EXPECT_EQ(JsonNode::textAt(&kept, {u"idInUse"}), u"true");

  // The header holds the hard cases: a name that appears twice, and one that starts with a digit
  // and contains a space.
  const WorkspaceOpenResult opened =
      openFile("data.csv", "Time,Level,Level,2024 total\n2024-01-01,INFO,x,3\n");
  const JsonNode fitted = answer("varnek_new_format_draft", "{" + sourceArgument(opened.documentId) + "}");
  // No template was passed: the delimited one was chosen because the open log is delimited.
  EXPECT_EQ(JsonNode::textAt(&fitted, {u"template"}), u"delimited");
  EXPECT_EQ(JsonNode::textAt(&fitted, {u"basedOn", u"fittedToColumns"}), u"true");
  const JsonNode* columns = JsonNode::find(&fitted, u"columns");
  ASSERT_NE(columns, nullptr);
  ASSERT_EQ(columns->children.size(), 4u);
  EXPECT_EQ(JsonNode::textAt(&columns->children[0], {u"role"}), u"timestamp");
  // The second "Level" gets a number, because field ids must differ within a format.
  EXPECT_EQ(JsonNode::textAt(&columns->children[2], {u"fieldId"}), u"Level_2");
  // "2024 total" gets the column's position in front, counted from 1, and its space becomes an
  // underscore: column4_2024_total.
  EXPECT_EQ(JsonNode::textAt(&columns->children[3], {u"fieldId"}), u"column4_2024_total");
  // A template that the caller names wins over the one that fits the log, and then no columns are
  // listed.
  const JsonNode lineBased = answer("varnek_new_format_draft",
                                    "{" + sourceArgument(opened.documentId) + R"(,"template":"lineBased"})");
  EXPECT_EQ(JsonNode::textAt(&lineBased, {u"basedOn", u"fittedToColumns"}), u"false");
  EXPECT_EQ(JsonNode::find(&lineBased, u"columns"), nullptr);

  for (const char* bad :
       {R"({"template":"csv"})", R"({"id":"Orders"})", R"({"name":""})", R"({"sourceId":4})"})
    EXPECT_EQ(call("varnek_new_format_draft", bad).category, "invalid_arguments") << bad;
}

TEST_F(FormatTools, SavingNeedsThePermissionAndTheVersionRead) {
  // The closing brace is left off on purpose, so that each call can add its own members before
  // closing the object.
  const std::string orders = "{\"definition\":" + std::string(kOrders);
  // The definition is bad too, but the missing permission is reported first.
  EXPECT_EQ(call("varnek_save_format", R"({"definition":{"id":"Bad"}})").category, "not_allowed");
  environment_.allowFormatSave = true;
  std::vector<std::u16string> saved;
  // Stands in for the window: it notes each save as "id version", with " r" for a replacement, and
  // reloads the store so that the next call sees the saved format.
  environment_.notifyFormatSaved = [&](std::u16string_view id, std::uint32_t version, bool replaced) {
    saved.push_back(std::u16string(id) + u" " + asciiToUtf16(std::to_string(version)) +
                    (replaced ? u" r" : u""));
    (void)store_->reload();
  };

  const JsonNode created = answer("varnek_save_format", orders + R"(,"favorite":true})");
  EXPECT_EQ(JsonNode::textAt(&created, {u"profileVersion"}), u"1");  // whatever the definition says
  EXPECT_EQ(JsonNode::textAt(&created, {u"replaced"}), u"false");
  // There was no earlier version to compare with, so the member is left out and not set to false.
  EXPECT_EQ(JsonNode::find(&created, u"fieldSchemaChanged"), nullptr);
  // The favourite was asked for, but addFavoriteFormat is only set further down. The format is
  // saved all the same, and a note tells why it is no favourite.
  EXPECT_EQ(JsonNode::textAt(&created, {u"favorite"}), u"false");
  EXPECT_FALSE(JsonNode::textAt(&created, {u"favoriteNote"}).empty());
  ASSERT_NE(store_->entryById(u"acme.orders"), nullptr);

  // Saving over an installed id without replacesVersion is refused, even with the same definition.
  // The message names the version to pass, which lets the caller try again.
  const ToolOutcome conflict = call("varnek_save_format", orders + "}");
  EXPECT_EQ(conflict.category, "conflict");
  EXPECT_NE(conflict.message.find(u"(version 1). To replace it pass replacesVersion: 1"),
            std::u16string::npos);
  // Version 1 is installed, so a caller that claims to have read version 2 is refused as well.
  EXPECT_EQ(call("varnek_save_format", orders + R"(,"replacesVersion":2})").category, "conflict");

  // Drops the field "ts" and passes the right version, so the save goes through as version 2 and
  // lists "ts" as removed.
  const std::string fewer = R"({"definition":{"schemaVersion":1,"id":"acme.orders","name":"Orders",
      "framing":{"kind":"line"},"envelope":{"pattern":"^(?<level>\\w+) (?<msg>.*)$"},
      "fields":[{"id":"level","group":"level"},{"id":"msg","group":"msg"}]},"replacesVersion":1})";
  const JsonNode replaced = answer("varnek_save_format", fewer);
  EXPECT_EQ(JsonNode::textAt(&replaced, {u"profileVersion"}), u"2");
  EXPECT_EQ(JsonNode::textAt(&replaced, {u"fieldSchemaChanged"}), u"true");
  ASSERT_EQ(countOf(replaced, u"removedFields"), 1u);
  EXPECT_EQ(JsonNode::find(&replaced, u"removedFields")->children[0].text, u"ts");
  // Just the two successful saves were announced; the conflicts left no trace.
  EXPECT_EQ(saved, (std::vector<std::u16string>{u"acme.orders 1", u"acme.orders 2 r"}));

  // The version must be a whole JSON number of at least 1, so 3.0 and "3" are refused as well.
  for (const char* version : {"0", "-1", "3.0", "\"3\""})
    EXPECT_EQ(call("varnek_save_format", orders + ",\"replacesVersion\":" + version + "}").category,
              "invalid_arguments")
        << version;
  // Asking to replace a format that is not installed is a conflict, not a new save.
  EXPECT_EQ(call("varnek_save_format", R"({"definition":{"schemaVersion":1,"id":"acme.new","name":"n",
      "framing":{"kind":"line"}},"replacesVersion":1})")
                .category,
            "conflict");
  // Unlike validation, which answers with valid set to false, saving a broken definition is an
  // error.
  const ToolOutcome broken = call("varnek_save_format", R"({"definition":{"schemaVersion":1,"id":"acme.x",
      "name":"x","framing":{"kind":"line"},"envelope":"(?<a>"}})");
  EXPECT_EQ(broken.category, "invalid_arguments");
  EXPECT_NE(broken.message.find(u"nothing was saved"), std::u16string::npos);
  const WorkspaceOpenResult events = openEvents();
  EXPECT_EQ(call("varnek_save_format", R"({"definition":{"schemaVersion":1,"id":"acme.y","name":"y",
      "framing":{"kind":"line"}},"applyToSourceId":")" +
                                           toUtf8(sourceIdText(events.documentId)) + "\"}")
                .category,
            "unsupported");
  // The target of applyToSourceId is checked before anything is saved, so the refused call leaves
  // no format behind.
  EXPECT_EQ(store_->entryById(u"acme.y"), nullptr);

  // Applied to an open log for this session, and marked a favourite.
  const WorkspaceOpenResult opened = openFile("app.olog", "2024-01-01 INFO up\n");
  bool added = false;
  // The assignment sets added and is also the value returned, which tells the tool that the
  // favourite was accepted.
  environment_.addFavoriteFormat = [&](std::u16string_view) { return added = true; };
  const JsonNode applied = answer("varnek_save_format", R"({"definition":{"schemaVersion":1,"id":"acme.z",
      "name":"z","framing":{"kind":"line"}},"favorite":true,"applyToSourceId":")" +
                                                            toUtf8(sourceIdText(opened.documentId)) + "\"}");
  EXPECT_EQ(JsonNode::textAt(&applied, {u"applied", u"formatId"}), u"custom:acme.z");
  EXPECT_EQ(JsonNode::textAt(&applied, {u"favorite"}), u"true");
  EXPECT_TRUE(added);
}

}  // namespace
}  // namespace qv::mcp::detail
