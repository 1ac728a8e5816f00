/*
 * Writes one fully populated evidence manifest as JSON, parses it back and compares the fields,
 * then edits that text in one place at a time to pin the sentence the parser refuses it with.
 * writeEvidenceManifest returns the text as it is, while buildEvidenceManifest refuses a manifest
 * that would not read back. The tests work on copies of the same filled manifest or on its text,
 * so a value changed there can break expectations far below. Package ids and member paths are
 * checked last.
 */
#include <gtest/gtest.h>

#include "core/json/JsonNode.h"
#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "evidence/package/EvidenceManifestText.h"
#include "evidence/package/EvidencePackageId.h"
#include "evidence/package/ManifestLimits.h"

namespace qv {
namespace {

// Counted in 100 ns ticks since 1601 (UTC), so one second is 10'000'000 and the last seven digits,
// 1234567, are the fraction of the second.
constexpr std::int64_t kCreated = 133'537'545'021'234'567;  // 2024-03-01T08:15:02.1234567Z
const std::u16string kManifestSha(64, u'a');

// Sets nearly every part of a manifest to a value that can be recognised after a round trip. The
// defect table searches the written text for some of these values, so changing one here means
// changing its search string there.
EvidenceManifest fullManifest() {
  EvidenceManifest m;
  m.packageId = u"ev-0123456789abcdef";
  m.created = kCreated;
  m.createdBy = {u"alice", u"Save as Evidence", u""};
  m.origin = {u"node-1", u"run-7"};
  m.product = {u"0.1.0", u"abc123"};
  m.note = u"for the post-mortem";
  m.reason = u"alert \"disk full\" fired";
  m.search.searchId = 42;
  m.search.query = u"ERROR";
  m.search.definition = u"{\"pattern\":\"ERROR\",\"caseSensitive\":false}";
  // The -1 is timeAfterMs; the round trip checks that a negative value survives.
  m.context = {5, 7, 60'000, -1, true};
  // Starts 600'000'000 ticks, which is 60 s, before the creation time.
  m.timeRange = {kCreated - 600'000'000, kCreated, u""};
  ManifestSource file;
  file.index = 1;
  file.scopeEntry = 1;
  file.role = u"hits";
  file.name = u"app.log";
  file.path = u"/var/log/app.log";
  file.fileId = u"0123456789abcdef-0123456789abcdef0123456789abcdef";
  file.encoding = u"UTF-8";
  file.lengthAtCapture = 10'000;
  file.exactSourceBytes = true;
  file.state = u"complete";
  file.records = 12;
  file.notes = {u"rotated once"};
  // Source bytes 100 to 900 are stored as 800 artifact bytes from offset 0. The changed spans have
  // to add up: source 200 to 300 lies at offset 100 and shrinks from 100 bytes to 90, so source
  // 500 lands at 400 - 10 = 390; there 10 bytes grow to 20, which brings the total back to 800.
  // Both the order of the spans and their place inside the range are checked on reading.
  file.ranges.push_back({100,
                         900,
                         0,
                         800,
                         12,
                         12,
                         5,
                         {TimeKind::instant, kCreated},
                         {TimeKind::timeOfDay, 36'000},
                         {{200, 300, 100, 90}, {500, 510, 390, 20}}});
  ManifestSource metrics;
  metrics.index = 2;
  metrics.kind = ManifestSourceKind::metrics;
  metrics.name = u"cpu";
  metrics.state = u"complete";
  metrics.samples = 60;
  metrics.metrics.push_back({u"{\"counter\":\"cpu\"}", u"CPU", u""});
  m.sources = {file, metrics};
  ManifestHit record;
  record.source = 1;
  record.recordStart = 120;
  record.lineStart = 120;
  record.matchBegin = 3;
  record.matchEnd = 8;
  record.line = 9;
  record.time = {TimeKind::local, kCreated};
  // An event hit is identified by its recordId instead of byte offsets. Leaving it uncaptured
  // makes allHitsCaptured false and puts the "captured" member to use.
  ManifestHit event;
  event.source = 2;
  event.event = true;
  event.recordId = 77;
  event.captured = false;
  m.hits = {record, event};
  m.artifacts.push_back({"sources/source-001/original.txt", u"original", 1, 800, kManifestSha, u"UTF-8", u"",
                         false, 0, true, u""});
  m.artifacts.push_back(
      {"scope/sources.jsonl", u"scope", 0, 50, kManifestSha, u"", u"", false, 0, false, u""});
  m.redaction.applied = true;
  m.redaction.profile = u"default";
  // Tallies accumulate over calls and are joined by rule id and version. The bearer-token rule
  // ends with 2 + 3 = 5 replacements, all rules together with 2 + 1 + 3 = 6, and 1 line is
  // withheld.
  addRedactionTallies(m, {{u"bearer-token", u"Bearer tokens", 1, true, 2, 0},
                          {u"acme.customer", u"Customers", 3, false, 1, 1}});
  addRedactionTallies(m, {{u"bearer-token", u"Bearer tokens", 1, true, 3, 0}});
  m.linkedIncident = u"0000000000001000";
  m.limitations = {u"the file rotated during the capture"};
  // Established and complete, hence without reasons: the parser refuses a complete package that
  // names some.
  m.completeness = {true, true, {}};
  m.scope.present = true;
  m.scope.inventory = u"complete";
  m.scope.counts.entries = 1;
  m.scope.counts.searched = 1;
  m.scope.counts.file = 1;
  m.scope.counts.matches = 3;
  m.scope.searchState = u"completed";
  m.scope.matches = 3;
  return m;
}

// The reader's sentence for `text`; empty when it reads.
std::u16string manifestProblemOf(std::u16string_view text, ErrorKind kind = ErrorKind::InvalidData) {
  // Also checks the error kind, so a refusal with the right sentence but the wrong kind still
  // fails the test.
  auto manifest = parseEvidenceManifest(text);
  if (manifest) return {};
  EXPECT_EQ(manifest.error(), makeError(kind, "evidence manifest"));
  return manifest.problem();
}

// Replaces only the first occurrence, which decides what a case hits: "state": "complete" occurs
// in the completeness part and again in the sources, and the first one is changed. The text is
// taken by value, so the caller's stays as it was. A search string that is not found fails the
// test instead of letting the unedited text pass for an edited one.
std::u16string manifestReplaced(std::u16string text, std::u16string_view from, std::u16string_view to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::u16string::npos) << toUtf8(from);
  if (at != std::u16string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(EvidenceManifestTest, AManifestReadsBackAsWritten) {
  const EvidenceManifest m = fullManifest();
  auto text = buildEvidenceManifest(m);
  ASSERT_TRUE(text) << toUtf8(text.problem());
  EXPECT_TRUE(text->starts_with(u"{\n  \"kind\": \"varnek.evidencePackage\",\n  \"schemaVersion\": 2,\n"));
  EXPECT_NE(text->find(u"\"createdUtc\": \"2024-03-01T08:15:02.1234567Z\""), std::u16string::npos);
  // An empty list of reasons is written out, not left away.
  EXPECT_NE(text->find(u"\"reasons\": []"), std::u16string::npos);
  EXPECT_EQ(text->find(u"\"captured\": true"), std::u16string::npos);  // only an uncaptured hit says so
  // Lines end with LF alone, unlike the readme of a package, which uses CR LF.
  EXPECT_EQ(text->find(u'\r'), std::u16string::npos);

  auto back = parseEvidenceManifest(*text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->schemaVersion, 2u);
  EXPECT_EQ(back->packageId, m.packageId);
  EXPECT_EQ(back->created, kCreated);
  EXPECT_EQ(back->createdBy.requestedBy, u"alice");
  EXPECT_EQ(back->origin.instanceId, u"run-7");
  EXPECT_EQ(back->product.commit, u"abc123");
  EXPECT_EQ(back->reason, m.reason);
  EXPECT_EQ(back->search.definition, m.search.definition);
  EXPECT_EQ(back->context.timeAfterMs, -1);
  EXPECT_TRUE(back->context.parsedRecords);
  EXPECT_EQ(back->timeRange.from, m.timeRange.from);
  ASSERT_EQ(back->sources.size(), 2u);
  const auto& file = back->sources[0];
  EXPECT_EQ(file.fileId, m.sources[0].fileId);
  EXPECT_EQ(file.scopeEntry, 1u);
  ASSERT_EQ(file.ranges.size(), 1u);
  EXPECT_EQ(file.ranges[0].sourceEnd, 900u);
  EXPECT_EQ(file.ranges[0].firstTime, (RecordTime{TimeKind::instant, kCreated}));
  EXPECT_EQ(file.ranges[0].lastTime, (RecordTime{TimeKind::timeOfDay, 36'000}));
  ASSERT_EQ(file.ranges[0].changed.size(), 2u);
  EXPECT_EQ(file.ranges[0].changed[1].sourceStart, 500u);
  EXPECT_EQ(file.ranges[0].changed[1].artifactOffset, 390u);
  EXPECT_EQ(file.ranges[0].changed[1].artifactLength, 20u);
  EXPECT_EQ(back->sources[1].kind, ManifestSourceKind::metrics);
  EXPECT_EQ(back->sources[1].metrics[0].definition, u"{\"counter\":\"cpu\"}");
  ASSERT_EQ(back->hits.size(), 2u);
  EXPECT_EQ(back->hits[0].matchEnd, 8u);
  EXPECT_EQ(back->hits[0].time, (RecordTime{TimeKind::local, kCreated}));
  EXPECT_TRUE(back->hits[0].captured);
  EXPECT_FALSE(back->hits[1].captured);
  EXPECT_EQ(back->hits[1].recordId, 77u);
  ASSERT_EQ(back->artifacts.size(), 2u);
  EXPECT_EQ(back->artifacts[0].path, "sources/source-001/original.txt");
  EXPECT_TRUE(back->artifacts[0].exactSourceBytes);
  ASSERT_EQ(back->redaction.rules.size(), 2u);
  EXPECT_EQ(back->redaction.rules[0].replacements, 5u);  // the two tallies of one rule and version joined
  EXPECT_EQ(back->redaction.replacements, 6u);
  EXPECT_EQ(back->redaction.linesWithheld, 1u);
  EXPECT_EQ(back->limitations, m.limitations);
  EXPECT_TRUE(back->completeness.complete);
  EXPECT_TRUE(back->scope.present);
  EXPECT_EQ(back->scope.counts, m.scope.counts);
  // Compares addresses: the function returns a pointer into the manifest it is given, so the
  // result must not outlive that manifest.
  EXPECT_EQ(findScopeArtifact(*back), &back->artifacts[1]);
  // There are two sources, but only the first has a file under sources/; the scope list belongs to
  // none.
  EXPECT_EQ(artifactSourceCount(*back), 1u);
  EXPECT_TRUE(allSourcesComplete(*back));
  // One uncaptured hit, the event, is enough to make this false.
  EXPECT_FALSE(allHitsCaptured(*back));
}

TEST(EvidenceManifestTest, TheTextIsIndentedAsItsParsedTreeWouldBe) {
  // Texts whose brackets, commas, colons, quotes and escapes are no structure of the manifest's own.
  EvidenceManifest m = fullManifest();
  // Brackets, commas, colons, an escaped quote, a tab and a character outside the BMP, all within
  // one string. An indenter that mistook them for structure would break the line in the middle of
  // the value.
  m.note = u"{\"a\": [1, 2]}, \\\"quoted\\\" key: value\t\u00e9\U0001F600 ] }";
  m.reason = u"";
  m.limitations = {u",", u":", u"[]", u"{}", u"\\"};
  const std::u16string text = writeEvidenceManifest(m);
  auto parsed = parseJson(text, kManifestJsonLimits);
  ASSERT_TRUE(parsed.node) << toUtf8(parsed.error);
  std::u16string rewritten;
  // Writing the parsed tree with the general JSON writer must give the same text character for
  // character, so the layout of the manifest writer and that of JsonNode::write have to change
  // together.
  JsonNode::write(rewritten, *parsed.node, 2, 0, true);
  EXPECT_EQ(rewritten, text);
  auto back = parseEvidenceManifest(text);
  ASSERT_TRUE(back) << toUtf8(back.problem());
  EXPECT_EQ(back->note, m.note);
  EXPECT_EQ(back->limitations, m.limitations);
}

// The version written depends on the content: the filled manifest gives 2, an investigation raises
// it to 3, and a manifest marked as version 1 stays 1 and loses the parts that version does not
// have.
TEST(EvidenceManifestTest, SchemaFollowsThePackage) {
  auto partial = fullManifest();
  // Neither established nor complete, and no reason given. A partial package without reasons would
  // be refused on reading, so the writer adds a sentence of its own.
  partial.completeness = {false, false, {}};
  auto back = parseEvidenceManifest(writeEvidenceManifest(partial));
  ASSERT_TRUE(back);
  EXPECT_EQ(
      back->completeness.reasons,
      std::vector<std::u16string>{u"the package's completeness was not established when it was written"});

  auto withInvestigation = fullManifest();
  withInvestigation.investigation = {true, u"inv-00000000000000ff", u"Claude", u"", true};
  back = parseEvidenceManifest(writeEvidenceManifest(withInvestigation));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->schemaVersion, 3u);
  EXPECT_EQ(back->investigation.id, u"inv-00000000000000ff");

  // Completeness and scope are still set in this copy; the writer leaves them out for version 1,
  // so after reading, established is false although it was true before writing.
  auto old = fullManifest();
  old.schemaVersion = 1;
  const auto text = writeEvidenceManifest(old);
  EXPECT_EQ(text.find(u"completeness"), std::u16string::npos);
  EXPECT_EQ(text.find(u"\"scope\":"), std::u16string::npos);
  back = parseEvidenceManifest(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->schemaVersion, 1u);
  EXPECT_FALSE(back->completeness.established);

  // 33 sources fit schema 2 but not schema 1.
  for (const std::uint32_t schema : {1u, 2u}) {
    auto many = fullManifest();
    many.schemaVersion = schema;
    // Grows the list from 2 to 33 with copies of the metrics source, one more than the 32 that
    // schema 1 takes. The copies share index 2, so the schema 2 case also shows that repeated
    // indexes do not stop a manifest from being read.
    many.sources.resize(33, many.sources[1]);
    const auto problem = manifestProblemOf(writeEvidenceManifest(many));
    EXPECT_EQ(problem, schema == 1 ? u"\"sources\" must be a list of at most 32" : u"") << schema;
  }
}

TEST(EvidenceManifestTest, TheFirstDefectRefusesTheWholeManifest) {
  const std::u16string text = writeEvidenceManifest(fullManifest());
  // The unedited text must read first; otherwise a refusal below could come from something other
  // than the edit.
  ASSERT_EQ(manifestProblemOf(text), u"");
  // Pairs of an edited text and the sentence expected for it. The range cases turn on the numbers
  // in the filled manifest: an end of 99 lies before the start at 100; a second span starting at
  // 250 overlaps the first, which ends at 300; one ending at 950 passes the range's end at 900.
  // The fileId case searches with its trailing hyphen because the packageId has the same 16
  // digits, followed by a quote instead.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"[]", u"manifest.json is not a JSON object: an object expected"},
      {manifestReplaced(text, u"\"varnek.evidencePackage\"", u"\"varnek.other\""),
       u"not an evidence package manifest (kind \"varnek.other\")"},
      {manifestReplaced(text, u"\"schemaVersion\": 2", u"\"schemaVersion\": 0"),
       u"manifest schema version 0 is not known"},
      {manifestReplaced(text, u"\"packageId\": \"ev-0123456789abcdef\"",
                        u"\"packageId\": \"ev-0123456789ABCDEF\""),
       u"\"packageId\" is not an evidence package id"},
      {manifestReplaced(text, u"\"note\":", u"\"extra\": 1,\n  \"note\":"),
       u"manifest: unknown member \"extra\""},
      {manifestReplaced(text, u"\"reason\":",
                        u"\"investigation\": {\"id\": \"inv-00000000000000ff\"},\n  \"reason\":"),
       u"manifest: unknown member \"investigation\""},
      {manifestReplaced(text, u"\"schemaVersion\": 2", u"\"schemaVersion\": 3"),
       u"\"investigation\" is required in schema 3"},
      {manifestReplaced(text, u"\"state\": \"complete\"", u"\"state\": \"done\""),
       u"completeness: \"state\" is complete or partial"},
      {manifestReplaced(text, u"\"state\": \"complete\"", u"\"state\": \"partial\""),
       u"completeness: a partial package names its reasons, a complete one has none"},
      {manifestReplaced(text, u"\"inventory\": \"complete\"", u"\"inventory\": \"some\""),
       u"scope: unknown \"inventory\" \"some\""},
      {manifestReplaced(text, u"\"kind\": \"metrics\"", u"\"kind\": \"trace\""),
       u"source: unknown kind \"trace\""},
      {manifestReplaced(text, u"0123456789abcdef-", u"0123456789abcdef+"), u"source: unreadable \"fileId\""},
      {manifestReplaced(text, u"\"sourceEnd\": 900", u"\"sourceEnd\": 99"),
       u"range: it ends before it starts"},
      {manifestReplaced(text, u"\"sourceStart\": 500", u"\"sourceStart\": 250"),
       u"range: a changed span lies outside its range or before the one it follows"},
      {manifestReplaced(text, u"\"sourceEnd\": 510", u"\"sourceEnd\": 950"),
       u"range: a changed span lies outside its range or before the one it follows"},
      {manifestReplaced(text, u"\"kind\": \"timeOfDay\"", u"\"kind\": \"tod\""),
       u"range: unknown time kind \"tod\""},
      {manifestReplaced(text, u"\"kind\": \"event\"", u"\"kind\": \"line\""),
       u"hit: \"kind\" is record or event"},
      {manifestReplaced(text, u"\"path\": \"scope/sources.jsonl\"", u"\"path\": \"manifest.json\""),
       u"artifact: an unsafe path"},
      {manifestReplaced(text, u"\"path\": \"scope/sources.jsonl\"", u"\"path\": \"../x\""),
       u"artifact: an unsafe path"},
      {manifestReplaced(text, u"\"sha256\": \"aaaa", u"\"sha256\": \"Aaaa"),
       u"artifact: a SHA-256 is not 64 lowercase hex digits"},
      {manifestReplaced(text, u"\"path\": \"scope/sources.jsonl\"",
                        u"\"path\": \"sources/source-001/original.txt\""),
       u"two artifacts have the same path"},
      {manifestReplaced(text, u"\"rules\": [", u"\"rules\": 5, \"x\": ["),
       u"redaction: unknown member \"x\""},
      {manifestReplaced(text, u"\"hits\": [", u"\"hits\": {\"a\": ["), u""},  // leaves the JSON unbalanced
  };
  // Which sentence comes out also pins the order of the checks. With "rules" set to 5 and an extra
  // "x" beside it, the unknown member is reported and not the wrong type, so names are checked
  // before values there.
  for (const auto& [input, sentence] : cases) {
    const auto problem = manifestProblemOf(input);
    // An empty sentence does not mean the text is accepted. It marks the case of malformed JSON,
    // where only the fixed beginning is compared because the rest is the JSON parser's own
    // message.
    if (sentence.empty()) {
      EXPECT_TRUE(problem.starts_with(u"manifest.json is not a JSON object: ")) << toUtf8(problem);
    } else {
      EXPECT_EQ(problem, sentence);
    }
  }
  // Kept out of the table because the error kind differs: a version above 3 is Unsupported, while
  // version 0 is plain InvalidData. A caller can thus tell a newer package from a damaged one.
  EXPECT_EQ(
      manifestProblemOf(manifestReplaced(text, u"\"schemaVersion\": 2", u"\"schemaVersion\": 4"),
                        ErrorKind::Unsupported),
      u"manifest schema version 4 was written by a newer Varnek (this one reads up to 3) - the package is "
      u"left as "
      u"it is");
}

TEST(EvidenceManifestTest, AManifestThatWouldNotReadBackIsNotBuilt) {
  auto m = fullManifest();
  // The length of 64 is right but the digits are upper case. The parser's sentence appears in
  // parentheses within the message, so rewording it there changes this one too.
  m.artifacts[0].sha256 = std::u16string(64, u'F');
  const auto built = buildEvidenceManifest(m);
  ASSERT_FALSE(built);
  EXPECT_EQ(
      built.problem(),
      u"The manifest would not read back (artifact: a SHA-256 is not 64 lowercase hex digits) - nothing "
      u"was saved");
}

// Later ids compare greater as plain strings because they have a fixed width and lowercase hex
// digits. The three calls get the same time twice and then a time one second earlier, so the
// generator has to remember its last id between calls instead of relying on the clock.
TEST(EvidencePackageIdTest, IdsIncreaseAndHaveOneForm) {
  const auto first = newEvidencePackageId(kCreated);
  const auto second = newEvidencePackageId(kCreated);
  const auto earlier = newEvidencePackageId(kCreated - 10'000'000);
  EXPECT_TRUE(isEvidencePackageId(first));
  EXPECT_LT(first, second);
  EXPECT_LT(second, earlier);  // a clock that goes back still gives a later id
  // A negative time still gives the full form: "ev-" and 16 digits make 19 characters.
  EXPECT_EQ(newEvidencePackageId(-5).size(), 19u);
  // The refused forms each break one rule: upper case, 15 digits instead of 16, another prefix,
  // and a g, which is no hex digit.
  for (const auto& [text, valid] :
       std::initializer_list<std::pair<std::u16string_view, bool>>{{u"ev-0123456789abcdef", true},
                                                                   {u"ev-0123456789ABCDEF", false},
                                                                   {u"ev-0123456789abcde", false},
                                                                   {u"ex-0123456789abcdef", false},
                                                                   {u"ev-0123456789abcdeg", false}}) {
    EXPECT_EQ(isEvidencePackageId(text), valid) << toUtf8(text);
  }
  // The source number is padded to at least three digits, so 7 becomes 007, while 1234 is kept
  // whole and not cut.
  EXPECT_EQ(packageMemberPath(7, "original.txt"), "sources/source-007/original.txt");
  EXPECT_EQ(packageMemberPath(1234, "records.jsonl"), "sources/source-1234/records.jsonl");
}

}  // namespace
}  // namespace qv
