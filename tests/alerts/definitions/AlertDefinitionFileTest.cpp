/*
 * Checks the JSON text of an alert definition in both directions: what writeAlertDefinitionJson
 * puts down and what parseAlertDefinition takes back or refuses. The round-trip tests write a
 * definition, look for telling fragments and compare the parsed result with the original. The
 * acceptance and refusal tables start from one valid text, swap a fragment of it through
 * alertTextWith and parse the result. Schema versions 1 and 2 matter throughout: the writer stays
 * at version 1 as long as the definition holds nothing that needs version 2.
 */
#include "alerts/definitions/AlertDefinitionFile.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "search/definition/ConditionIds.h"
#include "support/alerts/AlertDefinitions.h"

namespace qv {
namespace {

using test::alertTextWith;

// The fragments that the later tables look for are copied from this text character by character,
// with its member order and without spaces. A change to the writer's layout or to the sample alert
// has to be carried into those tables.
std::u16string diskFullAlertText() {
  return writeAlertDefinitionJson(test::diskFullAlert(7, u"/var/log/app.log"));
}

// EXPECT is used because gtest's ASSERT macros return without a value and do not compile in a
// function that returns one. After a failed read the caller gets a default definition, so an empty
// result is not dereferenced.
AlertDefinition readAlertOrFail(std::u16string_view text) {
  auto read = parseAlertDefinition(text);
  EXPECT_TRUE(read) << toUtf8(read.problem()) << "\n" << toUtf8(text);
  return read ? *read : AlertDefinition{};
}

TEST(AlertDefinitionFileTest, DefaultDefinitionIsWrittenAsVersionOne) {
  const std::u16string text = diskFullAlertText();
  EXPECT_EQ(
      text.find(u"{\"kind\":\"varnek.alert\",\"schemaVersion\":1,\"id\":\"a0000000000000007\",\"number\":7,"),
      0u);
  // The last brace of this fragment ends the whole document, so capture is the final member when
  // there is no provenance.
  EXPECT_NE(
      text.find(u"\"trigger\":{\"kind\":\"aggregate\",\"intervalMs\":5000,\"cooldownMs\":60000},"
                u"\"actions\":[\"notify\",\"tray\"],\"detail\":\"matchingText\",\"capture\":{\"items\":[]}}"),
      std::u16string::npos);
  // For activation the omission matters to the reader too: the refusal table shows a version 1
  // text with that member rejected as unknown, so writing a default one under version 1 would give
  // a file that cannot be read back.
  for (const auto absent : {u"conditionSeq", u"groupSeq", u"activation", u"onFire", u"provenance"}) {
    EXPECT_EQ(text.find(absent), std::u16string::npos) << toUtf8(absent);
  }
  EXPECT_EQ(readAlertOrFail(text), test::diskFullAlert(7, u"/var/log/app.log"));
}

TEST(AlertDefinitionFileTest, EveryFieldRoundTrips) {
  AlertDefinition alert = test::diskFullAlert(12, u"/var/log/app.log");
  alert.version = 4;
  alert.enabled = false;
  alert.severity = AlertSeverity::critical;
  alert.triggerKind = TriggerKind::oncePerInterval;
  alert.intervalMs = 3'600'000;
  alert.cooldownMs = 0;
  // The repeated notify has to survive: the final comparison fails if writer or reader drops
  // duplicates or reorders the list.
  alert.actions = {AlertActionKind::notify, AlertActionKind::notify, AlertActionKind::foreground};
  alert.detail = NotificationDetail::ruleNameOnly;
  CaptureItem file;
  file.recordsBefore = 10;
  file.afterMs = 2'000;
  CaptureItem events;
  events.kind = CaptureKind::eventLog;
  events.path = u"System";
  events.beforeMs = 60'000;
  // The levels are a bit set: 2 | 8 sets bits 1 and 3, which the writer spells as "critical" and
  // "warning".
  events.levels = 2 | 8;
  events.providers = {u"disk"};
  CaptureItem metrics;
  metrics.kind = CaptureKind::metrics;
  metrics.set = u"builtin:host";
  metrics.beforeMs = metrics.afterMs = 300'000;
  alert.capture = {file, events, metrics};
  alert.provenance.savedSearchId = u"s1a2";
  alert.provenance.savedSearchVersion = 3;
  alert.provenance.pinnedUtc = 133'000'000'000'000'000;
  alert.provenance.author = u"ai";
  alert.provenance.roots = {u"root-1", u"root-2"};
  alert.activation.base = ActivationBase::scheduled;
  alert.activation.schedule.timeZone = u"W. Europe Standard Time";
  // Bit 0 of the day mask is Monday, so 0x1f sets bits 0 to 4 and is written as mon to fri. Start
  // and end are minutes after midnight: 7 * 60 = 420 becomes "07:00" and 18 * 60 = 1080 becomes
  // "18:00".
  alert.activation.schedule.windows = {{0x1f, 7 * 60, 18 * 60}};
  alert.activation.schedule.absolute = {{134'000'000'000'000'000, 134'000'360'000'000'000}};
  alert.activation.heavyApproved = true;
  // A duration of 0 means until revoked, which is why it is accepted although timed activations
  // start at 60,000 ms. The second entry lasts one hour.
  alert.onFire = {{ActivationTarget::monitor, u"m00000000000000ab", 0},
                  {ActivationTarget::alert, u"a0000000000000002", 3'600'000}};
  const std::u16string text = writeAlertDefinitionJson(alert);
  EXPECT_NE(text.find(u"\"schemaVersion\":2"), std::u16string::npos);
  EXPECT_NE(text.find(u"\"levels\":[\"critical\",\"warning\"]"), std::u16string::npos);
  // The fragment stops at "from", so the written form of the absolute times is not fixed here.
  // Their values are still checked by the read-back at the end.
  EXPECT_NE(text.find(u"\"activation\":{\"base\":\"scheduled\",\"schedule\":{\"timeZone\":\"W. Europe "
                      u"Standard Time\",\"windows\":[{\"days\":[\"mon\",\"tue\",\"wed\",\"thu\",\"fri\"],"
                      u"\"start\":\"07:00\",\"end\":\"18:00\"}],\"absolute\":[{\"from\":"),
            std::u16string::npos)
      << toUtf8(text);
  EXPECT_NE(text.find(u"\"onFire\":[{\"target\":\"monitor\",\"id\":\"m00000000000000ab\",\"durationMs\":0},"
                      u"{\"target\":\"alert\",\"id\":\"a0000000000000002\",\"durationMs\":3600000}]"),
            std::u16string::npos);
  // Comparing whole definitions reaches fields that no fragment above names, such as the providers
  // and the provenance roots. A new field is covered only if it gets a value above and takes part
  // in AlertDefinition's equality.
  EXPECT_EQ(readAlertOrFail(text), alert) << toUtf8(text);
}

// An activation that says nothing beyond the default (a zone without windows) is not written, and the
// file written back is the same the next time.
TEST(AlertDefinitionFileTest, AnActivationEqualToTheDefaultIsNotWritten) {
  AlertDefinition alert = test::diskFullAlert(7, u"/var/log/app.log");
  alert.activation.schedule.timeZone = u"Tokyo Standard Time";
  const std::u16string text = writeAlertDefinitionJson(alert);
  // The zone name is lost on writing, so reading the text back does not give the alert built
  // above. That is why texts are compared here and not definitions.
  EXPECT_EQ(text, diskFullAlertText());
  EXPECT_EQ(writeAlertDefinitionJson(readAlertOrFail(text)), text);
}

// Ids a fresh numbering would not give (C2 was removed) are written, with the counters, as version 2.
TEST(AlertDefinitionFileTest, ConditionIdsThatCannotBeRenumberedAreKept) {
  AlertDefinition alert = test::diskFullAlert(3, u"/var/log/app.log");
  alert.condition.predicate = PredicateNode::group(
      {PredicateNode::textNode(u"disk", false), PredicateNode::textNode(u"full", false)});
  alert.condition.predicate.id = u"G1";
  alert.condition.predicate.children[0].id = u"C1";
  alert.condition.predicate.children[1].id = u"C3";
  // The counters match the highest numbers in use, 3 for C3 and 1 for G1. If the ids were left out
  // of the file, a fresh numbering would call the second text C2 and the comparison below would
  // fail.
  alert.conditionSeq = 3;
  alert.groupSeq = 1;
  const std::u16string text = writeAlertDefinitionJson(alert);
  EXPECT_NE(text.find(u"\"schemaVersion\":2"), std::u16string::npos);
  EXPECT_NE(text.find(u"\"conditionSeq\":3,\"groupSeq\":1"), std::u16string::npos);
  EXPECT_EQ(readAlertOrFail(text), alert);

  // Ids that numbering gives back are left out and the file stays version 1.
  AlertDefinition numbered = test::diskFullAlert(3, u"/var/log/app.log");
  // Here the ids and counters come from the numbering itself. The writer has to recognise them as
  // reproducible; testing only whether ids are present would push the file to version 2.
  assignConditionIds(numbered.condition.predicate, numbered.conditionSeq, numbered.groupSeq);
  const std::u16string plain = writeAlertDefinitionJson(numbered);
  EXPECT_NE(plain.find(u"\"schemaVersion\":1"), std::u16string::npos);
  EXPECT_EQ(plain.find(u"conditionSeq"), std::u16string::npos);
}

TEST(AlertDefinitionFileTest, AcceptedVariations) {
  const std::u16string base = diskFullAlertText();
  struct Case {
    std::u16string_view from;
    std::u16string_view to;
  };
  // An empty replacement removes a member and so shows that it is optional. Its comma goes with
  // it, because one left behind would make the JSON invalid. The numeric rows are inclusive
  // limits: 100 and 3,600,000 ms for the interval, and 86,400,000 ms, one day, for the cooldown.
  // The first row shows that version 2 does not require any of the members it adds.
  const Case cases[] = {
      {u"\"schemaVersion\":1", u"\"schemaVersion\":2"},
      {u"\"intervalMs\":5000", u"\"intervalMs\":100"},
      {u"\"intervalMs\":5000", u"\"intervalMs\":3600000"},
      {u"\"cooldownMs\":60000", u"\"cooldownMs\":86400000"},
      {u"\"actions\":[\"notify\",\"tray\"]", u"\"actions\":[]"},
      {u"\"number\":7,", u""},
      {u"\"version\":1,", u""},
      {u"\"severity\":\"warning\",", u""},
      {u",\"capture\":{\"items\":[]}", u""},
  };
  for (const auto& c : cases) {
    const std::u16string text = alertTextWith(base, c.from, c.to);
    const auto read = parseAlertDefinition(text);
    EXPECT_TRUE(read) << toUtf8(c.to) << ": " << toUtf8(read.problem());
  }
  // A missing number reads as 0, but a missing cooldown reads as 60,000 ms. For the cooldown,
  // leaving the member out is therefore not the same as writing 0, which is also accepted.
  const AlertDefinition withoutNumber = readAlertOrFail(alertTextWith(base, u"\"number\":7,", u""));
  EXPECT_EQ(withoutNumber.number, 0u);
  EXPECT_EQ(readAlertOrFail(alertTextWith(base, u",\"cooldownMs\":60000", u"")).cooldownMs, 60'000u);
  // An empty "onFire" list is the default: written back, the file is version 1 again.
  const AlertDefinition emptyOnFire =
      readAlertOrFail(alertTextWith(base, u"\"schemaVersion\":1", u"\"schemaVersion\":2,\"onFire\":[]"));
  // The text says version 2, yet the result equals the sample: the definition does not remember
  // which schema version it was read from.
  EXPECT_EQ(emptyOnFire, test::diskFullAlert(7, u"/var/log/app.log"));
}

TEST(AlertDefinitionFileTest, RefusalsAndTheirMessages) {
  const std::u16string base = diskFullAlertText();
  // Messages are compared in full, so this table fixes their wording and limits. The fields are
  // views, and the text behind them must outlive the cases; that holds for the literals and for
  // tooLong, a local declared before the table.
  struct Case {
    std::u16string_view from;
    std::u16string_view to;
    std::u16string_view message;
  };
  // Longer than the reader takes, although the store may write files this long.
  const std::u16string tooLong = u"{" + std::u16string(540'672, u' ') + u"\"kind\"";
  // Several rows separate a wrong form from a wrong value. An interval of 1e3 would be 1000 and in
  // range, yet it is refused because exponents are not read. 3600001 gets the range message, while
  // the eight digits of 10000000 already fail as a number. Version 3 is called newer, but "1", 01,
  // 0, -1 and a missing version are called unsupported. In the last row the added spaces are legal
  // JSON, so it is the length that causes the refusal, with the message also used for text that is
  // no object.
  const Case cases[] = {
      {u"{\"kind\"", u"[{\"kind\"", u"not an alert definition (a JSON object expected)"},
      {u"\"kind\":\"varnek.alert\"", u"\"kind\":\"varnek.alarm\"",
       u"not an alert definition (\"kind\" is not \"varnek.alert\")"},
      {u"\"schemaVersion\":1", u"\"schemaVersion\":3",
       u"alert schema version 3 was written by a newer Varnek (this one reads versions 1 to 2) - not run, "
       u"the file "
       u"is kept as it is"},
      {u"\"schemaVersion\":1", u"\"schemaVersion\":\"1\"",
       u"alert schema version 1 is not supported by this Varnek (it reads versions 1 to 2)"},
      {u"\"schemaVersion\":1", u"\"schemaVersion\":01",
       u"alert schema version 01 is not supported by this Varnek (it reads versions 1 to 2)"},
      {u"\"schemaVersion\":1", u"\"schemaVersion\":0",
       u"alert schema version 0 is not supported by this Varnek (it reads versions 1 to 2)"},
      {u"\"schemaVersion\":1", u"\"schemaVersion\":-1",
       u"alert schema version -1 is not supported by this Varnek (it reads versions 1 to 2)"},
      {u"\"schemaVersion\":1,", u"",
       u"alert schema version (none) is not supported by this Varnek (it reads versions 1 to 2)"},
      {u"\"number\":7", u"\"number\":7,\"activation\":{}", u"alert: unknown member \"activation\""},
      {u"\"number\":7", u"\"number\":7,\"number\":8", u"alert: \"number\" appears twice"},
      {u"\"schemaVersion\":1", u"\"schemaVersion\":2,\"conditionSeq\":10000",
       u"\"conditionSeq\" must be 0 .. 9999"},
      {u"\"schemaVersion\":1", u"\"schemaVersion\":2,\"groupSeq\":-1", u"\"groupSeq\" must be 0 .. 9999"},
      {u"\"enabled\":true", u"\"enabled\":\"true\"", u"\"id\", \"name\" and \"enabled\" are required"},
      {u"\"name\":\"Disk full\",", u"", u"\"id\", \"name\" and \"enabled\" are required"},
      {u"\"number\":7", u"\"number\":1e3", u"\"number\" must be a whole number"},
      {u"\"number\":7", u"\"number\":1234567890", u"\"number\" must be a whole number"},
      {u"\"version\":1", u"\"version\":0", u"\"version\" starts at 1"},
      {u"\"severity\":\"warning\"", u"\"severity\":\"Warning\"", u"unknown \"severity\""},
      {u"\"condition\":{\"schemaVersion\":1,\"sources\":[{\"kind\":\"source\",\"path\":\"/var/log/"
       u"app.log\"}],"
       u"\"predicate\":{\"all\":[{\"text\":\"disk full\"}]}}",
       u"\"condition\":\"disk full\"", u"no \"condition\""},
      {u"\"schemaVersion\":1,\"sources\"", u"\"sources\"", u"condition: no \"schemaVersion\""},
      {u"\"evaluation\":{\"mode\":\"newData\"}", u"\"evaluation\":1", u"no \"evaluation\""},
      {u"\"mode\":\"newData\"", u"\"mode\":\"oldData\"", u"evaluation: unknown \"mode\""},
      {u"\"mode\":\"newData\"", u"\"mode\":\"newData\",\"x\":1", u"evaluation: unknown member \"x\""},
      {u"\"trigger\":{", u"\"trigger\":{\"every\":1,", u"trigger: unknown member \"every\""},
      {u"\"cooldownMs\":60000", u"\"cooldownMs\":86400001",
       u"trigger: \"cooldownMs\" must be 0 .. 86,400,000"},
      {u"\"kind\":\"aggregate\"", u"\"kind\":\"always\"", u"trigger: unknown \"kind\""},
      {u"\"intervalMs\":5000", u"\"intervalMs\":99", u"trigger: \"intervalMs\" must be 100 .. 3,600,000"},
      {u"\"intervalMs\":5000", u"\"intervalMs\":3600001",
       u"trigger: \"intervalMs\" must be 100 .. 3,600,000"},
      {u"\"intervalMs\":5000", u"\"intervalMs\":1e3", u"trigger: \"intervalMs\" must be a number"},
      {u"\"intervalMs\":5000", u"\"intervalMs\":10000000", u"trigger: \"intervalMs\" must be a number"},
      {u"\"actions\":[\"notify\",\"tray\"]", u"\"actions\":\"notify\"", u"no \"actions\""},
      {u"\"actions\":[\"notify\",", u"\"actions\":[\"Notify\",",
       u"actions: unknown action \"Notify\" - nothing is run that this Varnek does not know"},
      {u"\"actions\":[\"notify\",", u"\"actions\":[1,",
       u"actions: unknown action (not text) - nothing is run that this Varnek does not know"},
      {u"\"detail\":\"matchingText\",", u"", u"\"detail\" must be \"matchingText\" or \"ruleNameOnly\""},
      {u"\"capture\":{\"items\":[]}", u"\"capture\":[]", u"capture: an object expected"},
      {u"\"capture\":{\"items\":[]}", u"\"capture\":{\"items\":[{\"kind\":\"file\",\"recordsBefore\":501}]}",
       u"capture item 1: records are 0 to 500, windows 0 to 3600000 ms"},
      {u"\"capture\":{\"items\":[]}", u"\"capture\":{\"items\":[{\"kind\":\"file\"}]}",
       u"Evidence 1: choose records or a time window to keep"},
      {u"\"capture\":{\"items\":[]}", u"\"capture\":{\"items\":[],\"more\":1}",
       u"capture: unknown member \"more\""},
      {u"\"capture\":{\"items\":[]}", u"\"capture\":{\"items\":[]},\"provenance\":[]",
       u"\"provenance\" must be an object"},
      {u"\"capture\":{\"items\":[]}", u"\"capture\":{\"items\":[]},\"provenance\":{\"by\":1}",
       u"provenance: unknown member \"by\""},
      {u"\"capture\":{\"items\":[]}", u"\"capture\":{\"items\":[]},\"provenance\":{\"savedSearchVersion\":1}",
       u"provenance: \"savedSearchId\", \"savedSearchVersion\" and \"pinnedUtc\" are required together"},
      {u"\"capture\":{\"items\":[]}",
       u"\"capture\":{\"items\":[]},\"provenance\":{\"savedSearchId\":\"s1\",\"savedSearchVersion\":1,"
       u"\"pinnedUtc\":\"2026-10-14 10:00:00\"}",
       u"provenance: \"pinnedUtc\" is not a UTC time"},
      {u"\"capture\":{\"items\":[]}", u"\"capture\":{\"items\":[]},\"provenance\":{\"author\":\"me\"}",
       u"provenance: \"author\" is \"ai\" (an AI client saved it) or absent"},
      {u"\"capture\":{\"items\":[]}", u"\"capture\":{\"items\":[]},\"provenance\":{\"roots\":[\"\"]}",
       u"provenance: \"roots\" holds Investigation Root ids (1 to 64 characters)"},
      {u"\"capture\":{\"items\":[]}", u"\"capture\":{\"items\":[]},\"provenance\":{\"roots\":{}}",
       u"provenance: \"roots\" is a list of at most 32 Investigation Root ids"},
      // "activation" and "onFire" are read by their own grammar, not kept as raw JSON.
      {u"\"schemaVersion\":1", u"\"schemaVersion\":2,\"activation\":42", u"activation: an object expected"},
      {u"\"schemaVersion\":1", u"\"schemaVersion\":2,\"activation\":{}", u"\"base\" is required"},
      {u"\"schemaVersion\":1", u"\"schemaVersion\":2,\"activation\":{\"base\":\"Scheduled\"}",
       u"activation: unknown \"base\" \"Scheduled\""},
      {u"\"schemaVersion\":1", u"\"schemaVersion\":2,\"activation\":{\"base\":\"always\",\"when\":1}",
       u"activation: unknown member \"when\""},
      {u"\"schemaVersion\":1",
       u"\"schemaVersion\":2,\"activation\":{\"base\":\"always\",\"heavyApproved\":1}",
       u"\"heavyApproved\" must be true or false"},
      {u"\"schemaVersion\":1", u"\"schemaVersion\":2,\"activation\":{\"base\":\"scheduled\"}",
       u"activation: a scheduled base needs at least one window"},
      {u"\"schemaVersion\":1",
       u"\"schemaVersion\":2,\"activation\":{\"base\":\"scheduled\",\"schedule\":{\"timeZone\":\"local\"}}",
       u"activation: a scheduled base needs at least one window"},
      {u"\"schemaVersion\":1",
       u"\"schemaVersion\":2,\"activation\":{\"base\":\"scheduled\",\"schedule\":{\"timeZone\":\"local\","
       u"\"windows\":[{\"days\":[\"Mon\"],\"start\":\"07:00\",\"end\":\"18:00\"}]}}",
       u"activation: schedule: unknown day \"Mon\""},
      {u"\"schemaVersion\":1",
       u"\"schemaVersion\":2,\"activation\":{\"base\":\"always\",\"schedule\":{\"timeZone\":\"local\",\"x\":"
       u"0}}",
       u"activation: schedule: schedule: unknown member \"x\""},
      {u"\"schemaVersion\":1", u"\"schemaVersion\":2,\"onFire\":{}",
       u"onFire: a list of at most 8 activations"},
      {u"\"schemaVersion\":1", u"\"schemaVersion\":2,\"onFire\":[{\"target\":\"alert\",\"id\":\"a1\"}]",
       u"onFire: \"durationMs\" is required"},
      {u"\"schemaVersion\":1",
       u"\"schemaVersion\":2,\"onFire\":[{\"target\":\"rule\",\"id\":\"a1\",\"durationMs\":0}]",
       u"onFire: unknown target \"rule\" (alert, monitor)"},
      {u"\"schemaVersion\":1",
       u"\"schemaVersion\":2,\"onFire\":[{\"target\":\"alert\",\"id\":\"a1\",\"durationMs\":-5}]",
       u"onFire: \"durationMs\" must be a whole number"},
      {u"\"schemaVersion\":1",
       u"\"schemaVersion\":2,\"onFire\":[{\"target\":\"alert\",\"id\":\"a1\",\"durationMs\":59999}]",
       u"onFire: Activation 1: a duration is 1 minute to 7 days, or until revoked"},
      {u"\"schemaVersion\":1",
       u"\"schemaVersion\":2,\"onFire\":[{\"target\":\"monitor\",\"id\":\"m1\",\"durationMs\":0},"
       u"{\"target\":\"monitor\",\"id\":\"m1\",\"durationMs\":60000}]",
       u"onFire: Activation 2: that target is activated twice"},
      {u"{\"kind\"", tooLong, u"not an alert definition (a JSON object expected)"},
  };
  for (const auto& c : cases) {
    // The fragment "schemaVersion":1 occurs twice in the base text, at the top and inside
    // condition. The expected messages rely on the first one being replaced. Members of version 2
    // are inserted together with the raised version; under version 1 activation would stop at the
    // unknown member check and not reach its own grammar.
    const std::u16string text = alertTextWith(base, c.from, c.to);
    const auto read = parseAlertDefinition(text);
    ASSERT_FALSE(read) << toUtf8(c.message);
    // Cutting at 200 characters keeps a failure of the tooLong row from printing more than half a
    // million spaces; substr accepts shorter texts as they are.
    EXPECT_EQ(read.problem(), c.message) << toUtf8(c.to.substr(0, 200));
  }
}

}  // namespace
}  // namespace qv
