// The alert editor's reading of a definition into its controls and back: what each kind of condition
// shows, the refusals with the control they point at, the numbers' bounds, and evidence the dialog does
// not show surviving an edit.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "alerts/checks/LegacyAlertRule.h"
#include "app/alerteditor/AlertEditorForm.h"
#include "core/text/utf/Utf.h"
#include "metrics/definition/MetricUnits.h"
#include "metrics/units/MetricUnitParse.h"
#include "support/alerts/AlertDefinitions.h"

namespace qv::app {
namespace {

// Exercises the conversion between an AlertDefinition and the values in the editor's controls,
// without a dialog. loadAlertEditorForm fills a form, a test changes some values as a user would,
// and applyAlertEditorForm returns either a definition or a refusal with a message and the control
// to focus. The original definition is passed in again on the way back, because what the form does
// not show is taken from it. The threshold parsers, the number boxes and the evidence summary are
// also tested on their own.
const AlertEditorContext kFileContext{u"app.log", {}, {}, {{u"builtin:host", u"This PC"}}};

// Goes through the conversion of a legacy rule, so the alert has the condition and the capture
// item that conversion gives: ten records before and after in app.log. Tests that use
// capture.front() rely on that item being there.
AlertDefinition textAlert(std::u16string pattern, bool regex = false, bool field = false) {
  AlertRule rule;
  rule.path = u"/var/log/app.log";
  rule.pattern = std::move(pattern);
  rule.regex = regex;
  rule.structured = field;
  rule.name = u"Watch";
  return alertDefinitionFromRule(rule);
}

// The display name differs from the object and counter names, so a test can tell that an alert
// left without a name takes this one.
MetricDefinition percentCounter() {
  MetricDefinition counter;
  counter.name = u"CPU";
  counter.object = u"Processor";
  counter.counter = u"% Processor Time";
  counter.instance = u"_Total";
  counter.unit = MetricUnit::Percent;
  return counter;
}

// One condition, at or above 90, wrapped in a group; that is why tests read it back as the first
// child of the predicate. The tests give avg a window and latest a "for" time, with 0 for the
// other value.
AlertDefinition metricAlert(MetricAggregate aggregate, std::uint64_t windowMs, std::uint64_t forMs) {
  AlertDefinition alert;
  alert.name = u"Busy";
  SearchSource source;
  source.kind = SourceKind::metric;
  source.metric = percentCounter();
  alert.condition.sources = {source};
  PredicateNode node;
  node.kind = PredicateKind::metric;
  node.metricOp = CompareOp::ge;
  node.metricValue = 90;
  node.aggregate = aggregate;
  node.windowMs = windowMs;
  node.forMs = forMs;
  alert.condition.predicate = PredicateNode::group({node});
  return alert;
}

AlertDefinition applied(const AlertEditorForm& form, const AlertDefinition& original,
                        const AlertEditorContext& context = kFileContext) {
  AlertEditorOutcome outcome = applyAlertEditorForm(form, original, context);
  // EXPECT and not ASSERT, since ASSERT can be used only in a function that returns nothing. After
  // a refusal the message is reported and the caller goes on with a default definition.
  EXPECT_TRUE(outcome.definition) << utf16ToUtf8(outcome.refusal.message);
  return outcome.definition.value_or(AlertDefinition{});
}

TEST(AlertEditorForm, ATextAlertLoadsIntoTheTextControlsAndSavesBackUnchanged) {
  const AlertDefinition alert = textAlert(u"level = ERROR", false, true);
  const AlertEditorForm form = loadAlertEditorForm(alert, kFileContext);
  EXPECT_TRUE(form.textCondition);
  EXPECT_FALSE(form.counterChecked);
  EXPECT_EQ(form.watchFor, u"level = ERROR");
  EXPECT_TRUE(form.fieldCondition);
  EXPECT_EQ(form.fileLabel, u"app.log - new lines from now on, also in the background");
  // The legacy rule's ten records each side fill the Records boxes.
  EXPECT_EQ(form.recordsBefore, u"10");
  const AlertDefinition saved = applied(form, alert);
  // Condition and capture are compared whole, so a part that gets lost or altered on the way
  // through the form fails here, even if no control shows it.
  EXPECT_EQ(saved.condition, alert.condition);
  EXPECT_EQ(saved.capture, alert.capture);
  EXPECT_EQ(saved.name, u"Watch");
}

TEST(AlertEditorForm, RefusalsNameTheProblemAndTheControlToFix) {
  struct Case {
    const char* what;
    std::u16string watchFor;
    bool regex;
    bool counter;
    std::u16string threshold;
    std::u16string messageStart;
    AlertEditorField focus;
  };
  const Case cases[] = {
      {"empty text", u"", false, false, u"",
       u"Enter the text, regular expression or field condition to watch for.", AlertEditorField::watchFor},
      {"bad regex", u"(unclosed", true, false, u"", u"The pattern is not valid: ",
       AlertEditorField::watchFor},
      {"no counter", u"x", false, true, u"90", u"Choose the performance counter to watch.",
       AlertEditorField::chooseCounter},
  };
  for (const Case& c : cases) {
    AlertEditorForm form = loadAlertEditorForm(textAlert(u"x"), kFileContext);
    // Each case replaces these four values in a form that would otherwise be accepted, so the
    // refusal comes from the case itself. The last one has a usable text and threshold, which
    // leaves the missing counter as the only thing to refuse.
    form.watchFor = c.watchFor;
    form.regex = c.regex;
    form.counterChecked = c.counter;
    form.threshold = c.threshold;
    const AlertEditorOutcome outcome = applyAlertEditorForm(form, textAlert(u"x"), kFileContext);
    ASSERT_FALSE(outcome.definition) << c.what;
    // Only the start is compared, because the message for a bad pattern goes on with the matcher's
    // own words.
    EXPECT_EQ(outcome.refusal.message.rfind(c.messageStart, 0), 0u)
        << c.what << ": " << utf16ToUtf8(outcome.refusal.message);
    EXPECT_EQ(outcome.refusal.focus, c.focus) << c.what;
  }
  // A pattern the matcher refuses says why after the fixed start.
  AlertEditorForm form = loadAlertEditorForm(textAlert(u"x"), kFileContext);
  form.watchFor = u"(unclosed";
  form.regex = true;
  // Compares lengths, so the reason has to be there but its wording is not fixed.
  EXPECT_GT(applyAlertEditorForm(form, textAlert(u"x"), kFileContext).refusal.message.size(),
            std::u16string(u"The pattern is not valid: ").size());
}

TEST(AlertEditorForm, ThresholdsReadInTheCountersUnit) {
  struct Case {
    std::u16string text;
    MetricUnit unit;
    std::optional<double> value;
  };
  // The counter's unit decides what a text may say. A unit of the same kind is converted, so 250
  // ms for a counter in seconds gives 0.25 and 4 GiB gives 4,294,967,296 bytes. A unit of another
  // kind is refused instead of dropped: 90 MB is no percentage, and 5 % is no plain count.
  const Case cases[] = {
      {u"90", MetricUnit::Percent, 90},
      {u"90 %", MetricUnit::Percent, 90},
      {u"4 GiB", MetricUnit::Bytes, 4.0 * 1024 * 1024 * 1024},
      {u"1.5 MiB/s", MetricUnit::BytesPerSecond, 1.5 * 1024 * 1024},
      {u"250 ms", MetricUnit::Seconds, 0.25},
      {u"1,024", MetricUnit::Count, 1024},
      {u"12.0 /s", MetricUnit::PerSecond, 12},
      {u"ninety", MetricUnit::Percent, std::nullopt},
      {u"90 MB", MetricUnit::Percent, std::nullopt},
      {u"", MetricUnit::Count, std::nullopt},
      {u"5 %", MetricUnit::Count, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<double> value = parseMetricUnit(c.text, c.unit);
    // Stops the test when just one side has a value, so the comparison below never reads an empty
    // optional.
    ASSERT_EQ(value.has_value(), c.value.has_value()) << utf16ToUtf8(c.text);
    if (value) {
      EXPECT_DOUBLE_EQ(*value, *c.value) << utf16ToUtf8(c.text);
    }
  }
  AlertEditorForm form = loadAlertEditorForm(metricAlert(MetricAggregate::latest, 0, 5'000), {});
  form.threshold = u"very";
  const AlertEditorOutcome outcome =
      applyAlertEditorForm(form, metricAlert(MetricAggregate::latest, 0, 5'000), {});
  // The brackets hold the unit of the counter, so the user sees what the number is measured in.
  EXPECT_EQ(outcome.refusal.message, u"Enter the threshold as a number (%).");
  EXPECT_EQ(outcome.refusal.focus, AlertEditorField::threshold);
}

// A bare number is in the counter's own unit: 1,000 for "Available KBytes" is 1,000 KB, compared with the
// samples kept in bytes; a number with a unit reads as that unit.
TEST(AlertEditorForm, ABareThresholdOfAKilobyteCounterIsInKilobytes) {
  const MetricDefinition kbytes = makeMetricDefinition(u"Memory", u"Available KBytes", u"", u"");
  const MetricDefinition mbytes = makeMetricDefinition(u"Memory", u"Available MBytes", u"", u"");
  const MetricDefinition bytes = makeMetricDefinition(u"Memory", u"Available Bytes", u"", u"");
  // The counter's name sets the scale of a bare number: 1,000 times 1,024 is 1,024,000 for KBytes,
  // 2 times 1,048,576 is 2,097,152 for MBytes, and for Bytes the number stays as it is. A unit in
  // the text takes the place of that scale, so 1 GiB is 1,073,741,824 and is not multiplied by
  // 1,024 again.
  EXPECT_EQ(parseMetricThreshold(u"1,000", kbytes), 1'024'000.0);
  EXPECT_EQ(parseMetricThreshold(u"2", mbytes), 2.0 * 1024 * 1024);
  EXPECT_EQ(parseMetricThreshold(u"1,000", bytes), 1'000.0);
  EXPECT_EQ(parseMetricThreshold(u"1 GiB", kbytes), 1024.0 * 1024 * 1024);

  const AlertDefinition alert = metricAlert(MetricAggregate::latest, 0, 5'000);
  AlertEditorForm form = loadAlertEditorForm(alert, {});
  // The original alert watches a percentage. The threshold must be read with the counter now in
  // the form, or 1000 would be stored without its scale.
  form.counter = kbytes;
  form.threshold = u"1000";
  const PredicateNode node = applied(form, alert, {}).condition.predicate.children.front();
  EXPECT_DOUBLE_EQ(node.metricValue, 1'024'000.0);
}

TEST(AlertEditorForm, AMetricAlertKeepsItsAggregateAndItsWindowWhenForIsZero) {
  const AlertDefinition alert = metricAlert(MetricAggregate::avg, 60'000, 0);
  AlertEditorForm form = loadAlertEditorForm(alert, {});
  EXPECT_TRUE(form.counterChecked);
  EXPECT_FALSE(form.textAllowed);
  // The threshold 90 is shown with a decimal and its unit. The test leaves this text alone, so the
  // 90 checked after saving also shows that the form can read what it wrote.
  EXPECT_EQ(form.threshold, u"90.0 %");
  EXPECT_EQ(form.seconds, u"60");
  // With no "for" time the box shows the window, 60,000 ms as 60. A 0 typed there sets the "for"
  // time to 0 and must leave the window alone, as an average needs a span to be taken over.
  form.seconds = u"0";
  const PredicateNode node = applied(form, alert, {}).condition.predicate.children.front();
  EXPECT_EQ(node.aggregate, MetricAggregate::avg);
  EXPECT_EQ(node.windowMs, 60'000u);
  EXPECT_EQ(node.forMs, 0u);
  EXPECT_EQ(node.metricOp, CompareOp::ge);
  EXPECT_DOUBLE_EQ(node.metricValue, 90);

  form.seconds = u"30";
  form.name.clear();
  // The form still holds what was loaded from the avg alert, but is applied to a different
  // original. Only the name is of interest here.
  const AlertDefinition latest = applied(form, metricAlert(MetricAggregate::latest, 0, 1'000), {});
  EXPECT_EQ(latest.name, u"CPU") << "an empty name takes the counter's";
}

TEST(AlertEditorForm, EmptyNamesAndNumberBoxesTakeTheirDefaultsAndBounds) {
  AlertEditorForm form = loadAlertEditorForm(textAlert(u"disk full"), kFileContext);
  form.name.clear();
  // The interval is typed in seconds and held between one second and one day: 0 becomes 1,000 ms
  // and 999999 becomes 86,400,000 ms. The cooldown has no such lower bound, so its 0 stays 0.
  form.interval = u"0";
  form.cooldown = u"0";
  AlertDefinition saved = applied(form, textAlert(u"disk full"));
  // Without a name, a text alert is called after the text it watches for.
  EXPECT_EQ(saved.name, u"disk full");
  EXPECT_EQ(saved.intervalMs, 1'000u);
  EXPECT_EQ(saved.cooldownMs, 0u);
  form.interval = u"999999";
  form.cooldown = u"x";
  saved = applied(form, textAlert(u"disk full"));
  EXPECT_EQ(saved.intervalMs, 86'400'000u);
  EXPECT_EQ(saved.cooldownMs, 0u) << "a box without a number reads as 0";
  // A number too large for 64 bits stops at the highest value. If it wrapped round, a huge entry
  // could turn into a small one and slip under an upper bound.
  EXPECT_EQ(boxNumber(u"99999999999999999999999"), std::numeric_limits<std::uint64_t>::max());
}

TEST(AlertEditorForm, EvidenceTheDialogDoesNotShowSurvivesAfterTheShownItems) {
  AlertDefinition alert = textAlert(u"disk full");
  CaptureItem otherFile;
  otherFile.path = u"/var/log/other.log";
  otherFile.recordsBefore = 3;
  CaptureItem firstEvents;
  firstEvents.kind = CaptureKind::eventLog;
  firstEvents.path = u"Application";
  firstEvents.levels = 0x0E;
  // 120,000 ms on each side is what the form shows as 2, as this box counts in minutes.
  firstEvents.beforeMs = firstEvents.afterMs = 120'000;
  CaptureItem secondEvents = firstEvents;
  secondEvents.path = u"Security";
  // The trigger's own item stands third, so it cannot be found by taking the first one. Saving
  // puts the shown items first, the trigger's records and then the first event log item, and after
  // them the rest in their old order: the other file, then the second event log item.
  alert.capture = {otherFile, firstEvents, alert.capture.front(), secondEvents};
  AlertEditorForm form = loadAlertEditorForm(alert, kFileContext);
  EXPECT_TRUE(form.events);
  EXPECT_EQ(form.channel, u"Application");
  EXPECT_EQ(form.levels, 2);
  EXPECT_EQ(form.eventsBefore, u"2");
  // Belongs to the trigger's file only: its item is saved with 4, while the other file keeps its
  // 3.
  form.recordsBefore = u"4";
  const AlertDefinition saved = applied(form, alert);
  ASSERT_EQ(saved.capture.size(), 4u);
  EXPECT_EQ(saved.capture[0].recordsBefore, 4u);
  EXPECT_EQ(saved.capture[1], firstEvents);
  EXPECT_EQ(saved.capture[2], otherFile);
  EXPECT_EQ(saved.capture[3], secondEvents);

  // With a counter the trigger's own records are not kept, whatever the boxes hold.
  form.counterChecked = true;
  form.counter = percentCounter();
  form.threshold = u"50";
  const AlertDefinition counter = applied(form, alert);
  EXPECT_EQ(counter.capture.size(), 3u);
  EXPECT_EQ(counter.capture.front().kind, CaptureKind::eventLog);
}

TEST(AlertEditorForm, AConditionFromASearchIsKeptWhileTheRestChanges) {
  AlertDefinition alert = textAlert(u"disk full");
  // A second node makes the condition more than the form's single text condition can hold. The
  // form then shows it as a description, and saving must put the whole condition back rather than
  // rebuild it from the text controls.
  alert.condition.predicate.children.push_back(PredicateNode::textNode(u"var", false));
  AlertEditorForm form = loadAlertEditorForm(alert, kFileContext);
  EXPECT_TRUE(form.keptCondition);
  EXPECT_EQ(
      form.keptConditionText.rfind(u"Condition (kept as it is - it came from a search or an AI client): ", 0),
      0u);
  form.name = u"Renamed";
  // With both boxes at 0 the item for the trigger's file is removed altogether, not saved with
  // zeros, so no capture is left.
  form.recordsBefore = u"0";
  form.recordsAfter = u"0";
  const AlertDefinition saved = applied(form, alert);
  EXPECT_EQ(saved.condition, alert.condition);
  EXPECT_EQ(saved.name, u"Renamed");
  EXPECT_TRUE(saved.capture.empty());
}

TEST(AlertEditorForm, WholeRecordReadsTheRecordAndTheSummaryDescribesTheEvidence) {
  AlertEditorForm form = loadAlertEditorForm(textAlert(u"disk full"), kFileContext);
  form.wholeRecord = true;
  EXPECT_EQ(applied(form, textAlert(u"disk full")).condition.predicate.children.front().scope,
            TextScope::record);
  // The summary is made from the form as it stands, so it follows each change below without the
  // form being applied first.
  EXPECT_EQ(evidenceSummary(form, kFileContext), u"Keeps: 10 records before and 10 after in app.log");
  form.recordsBefore = form.recordsAfter = u"0";
  EXPECT_EQ(evidenceSummary(form, kFileContext), u"Keeps the trigger only.");
  // The name "This PC" comes from the context's list of metric sets. The five minutes are what the
  // form holds for an alert that had no metric evidence when it was loaded.
  form.metrics = true;
  EXPECT_EQ(evidenceSummary(form, kFileContext), u"Keeps: Metric Set This PC 5 min before and 5 min after");
}

}  // namespace
}  // namespace qv::app
