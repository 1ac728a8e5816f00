/*
 * Turns an alert definition into plain control values and turns edited values back into a
 * definition. Loading first sorts the condition into text, metric, new or kept, because the
 * trigger loading relies on those flags, and then spreads the capture items over the controls.
 * Saving starts from a copy of the original, rebuilds the trigger and the evidence, and stops at
 * the first refusal. Items and fields without a control travel through the form, so they come back
 * on saving. The evidence summary builds its items with the same function as saving, so the text
 * shown matches what would be stored.
 */
#include "app/alerteditor/AlertEditorForm.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "alerts/checks/LegacyAlertRule.h"
#include "alerts/definitions/CapturePolicy.h"
#include "app/alerteditor/CaptureDescription.h"
#include "core/base/Format.h"
#include "metrics/definition/MetricNames.h"
#include "metrics/definition/MetricUnits.h"
#include "metrics/units/MetricUnitParse.h"
#include "search/describe/DefinitionDescription.h"
#include "search/describe/DescriptionTexts.h"
#include "search/describe/MetricValueText.h"
#include "search/matchers/TextMatcher.h"

namespace qv::app {
namespace {

constexpr std::int64_t kMsPerMinute = 60'000;
// One day. As milliseconds it is 86,400,000, which fits the 32-bit interval and cooldown fields.
constexpr std::uint64_t kMaxIntervalSeconds = 86'400;
// Minutes beyond this are refused by the capture check anyway; the cap only keeps the product finite.
constexpr std::uint64_t kMaxBoxMinutes = 1'000'000'000;
constexpr std::size_t kMaxFieldText = 4'095;
// Saving limits the list index to 0..3 with this before the cast to TriggerKind.
constexpr int kTriggerKinds = 4;
constexpr int kComparisons = 6;

// The one condition of a root group over one source without a sequence, or null.
const PredicateNode* singleMember(const SearchDefinition& condition) {
  // A sequence, several sources or several conditions cannot be shown in the single trigger
  // controls. The checks also make the callers' front() calls on sources and children valid.
  if (condition.sequence || condition.sources.size() != 1 || !condition.predicate.isGroup() ||
      condition.predicate.children.size() != 1)
    return nullptr;
  // Points into the given condition, so it must not outlive or survive a change of that condition.
  return &condition.predicate.children.front();
}

bool isTextCondition(const SearchDefinition& condition) {
  const PredicateNode* member = singleMember(condition);
  if (member == nullptr) return false;
  const SearchSource& source = condition.sources.front();
  // Event log sources are refused here although they are of the source kind; such a condition ends
  // up as a kept one and is shown as a description.
  if (source.kind != SourceKind::source || source.path.starts_with(u"eventlog://") ||
      source.path.starts_with(u"evtx://"))
    return false;
  return member->kind == PredicateKind::text || member->kind == PredicateKind::regex ||
         member->kind == PredicateKind::field;
}

bool isMetricCondition(const SearchDefinition& condition) {
  const PredicateNode* member = singleMember(condition);
  return member != nullptr && condition.sources.front().kind == SourceKind::metric &&
         member->kind == PredicateKind::metric;
}

std::u16string numberText(std::uint64_t value) {
  return format(u"{}", value);
}

// Cuts without a message, counted in UTF-16 units; text from the boxes that goes into the
// definition passes through here first.
std::u16string limited(std::u16string_view text) {
  return std::u16string(text.substr(0, kMaxFieldText));
}

// Needs textCondition, metricCondition and isNew to be set already: they guarantee the single
// child and source read below.
void loadTrigger(AlertEditorForm& form, const AlertDefinition& definition) {
  const SearchDefinition& condition = definition.condition;
  if (form.textCondition) {
    const PredicateNode& member = condition.predicate.children.front();
    // A field condition is stored in parsed form, so its text is rebuilt for the box; the other
    // two kinds keep what was typed.
    form.watchFor = member.kind == PredicateKind::field ? operatorText(member.field) : member.text;
    form.regex = member.kind == PredicateKind::regex;
    form.fieldCondition = member.kind == PredicateKind::field;
    form.matchCase = member.matchCase;
    form.wholeRecord = member.scope == TextScope::record;
    form.filePath = condition.sources.front().path;
  }
  // A new metric alert is flagged as metric too but has no source or child to read, so its
  // defaults stay.
  if (form.metricCondition && !form.isNew) {
    const PredicateNode& member = condition.predicate.children.front();
    form.counter = condition.sources.front().metric;
    form.comparison = static_cast<int>(member.metricOp);
    form.threshold = formatMetricValue(member.metricValue, form.counter->unit);
    // One box serves both times. With no window and forMs 20,000 it shows 20; parts of a second
    // are dropped.
    form.seconds = numberText(std::max(member.windowMs, member.forMs) / 1'000);
    form.aggregate = member.aggregate;
    // Kept beside the box so that saving can fall back on it when the box holds 0.
    form.windowMs = member.windowMs;
  }
}

void loadEvidence(AlertEditorForm& form, const AlertDefinition& definition,
                  const AlertEditorContext& context) {
  // Preselects the first set so that ticking the metrics box has a choice; without offered sets
  // the index stays -1.
  if (!context.metricSets.empty()) form.metricSet = 0;
  for (const CaptureItem& item : definition.capture) {
    // The first file item without a path of its own goes to the record boxes; a second one, or one
    // naming a path, falls through to otherItems.
    if (item.kind == CaptureKind::file && item.path.empty() && !form.keptFile) {
      form.keptFile = item;
      form.recordsBefore = numberText(item.recordsBefore);
      form.recordsAfter = numberText(item.recordsAfter);
      continue;
    }
    if (item.kind == CaptureKind::eventLog && !form.keptEvents) {
      form.keptEvents = item;
      form.events = true;
      form.channel = item.path;
      const auto* mask = std::find(std::begin(kEventLevelMasks), std::end(kEventLevelMasks), item.levels);
      // The position in the mask table is the list index: 0x06 gives 1 and 0x0E gives 2.
      form.levels =
          mask == std::end(kEventLevelMasks) ? 0 : static_cast<int>(mask - std::begin(kEventLevelMasks));
      // A negative span would become a huge number in the unsigned cast, so it is raised to 0
      // first. 300,000 ms shows as 5.
      form.eventsBefore =
          numberText(static_cast<std::uint64_t>(std::max<std::int64_t>(item.beforeMs, 0)) / kMsPerMinute);
      form.eventsAfter =
          numberText(static_cast<std::uint64_t>(std::max<std::int64_t>(item.afterMs, 0)) / kMsPerMinute);
      continue;
    }
    // The control can express a whole set, so an item with metrics of its own or without a set id
    // is left to otherItems.
    if (item.kind == CaptureKind::metrics && !form.keptMetrics && !item.set.empty() && item.metrics.empty()) {
      const auto set =
          std::find_if(context.metricSets.begin(), context.metricSets.end(),
                       [&item](const AlertEditorMetricSet& offered) { return offered.id == item.set; });
      // A set the list does not offer cannot be shown; it is kept as it is rather than lost on saving.
      if (set != context.metricSets.end()) {
        form.keptMetrics = item;
        form.metrics = true;
        form.metricSet = static_cast<int>(set - context.metricSets.begin());
        form.metricsBefore =
            numberText(static_cast<std::uint64_t>(std::max<std::int64_t>(item.beforeMs, 0)) / kMsPerMinute);
        form.metricsAfter =
            numberText(static_cast<std::uint64_t>(std::max<std::int64_t>(item.afterMs, 0)) / kMsPerMinute);
        continue;
      }
    }
    // Whatever no control took is collected here, and formCaptureItems appends it unchanged.
    form.otherItems.push_back(item);
  }
}

bool hasAction(const AlertDefinition& definition, AlertActionKind kind) {
  return std::find(definition.actions.begin(), definition.actions.end(), kind) != definition.actions.end();
}

std::int64_t minutesMs(std::u16string_view box) {
  // At the cap the product is 60,000,000,000,000 ms, well inside a signed 64-bit value.
  return static_cast<std::int64_t>(std::min(boxNumber(box), kMaxBoxMinutes)) * kMsPerMinute;
}

// Limits the value before narrowing: 4,294,967,296 would otherwise wrap to 0 records.
std::uint32_t boxCount(std::u16string_view box) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(boxNumber(box), std::numeric_limits<std::uint32_t>::max()));
}

// Returns nothing on success. Both refusals come before the first write to edited.
std::optional<AlertEditorRefusal> applyMetricTrigger(const AlertEditorForm& form, AlertDefinition& edited) {
  if (!form.counter)
    return AlertEditorRefusal{u"Choose the performance counter to watch.", AlertEditorField::chooseCounter};
  const std::optional<double> threshold = parseMetricThreshold(limited(form.threshold), *form.counter);
  if (!threshold) {
    const std::u16string_view unit = metricUnitText(form.counter->unit);
    return AlertEditorRefusal{format(u"Enter the threshold as a number{}.",
                                     unit.empty() ? std::u16string() : format(u" ({})", unit)),
                              AlertEditorField::threshold};
  }
  SearchSource source;
  source.kind = SourceKind::metric;
  source.metric = *form.counter;
  PredicateNode node;
  node.kind = PredicateKind::metric;
  node.source = 0;
  // An index outside 0..5, such as -1 for no selection, becomes 0 so that the cast yields a listed
  // operator.
  node.metricOp =
      static_cast<CompareOp>(form.comparison >= 0 && form.comparison < kComparisons ? form.comparison : 0);
  node.metricValue = *threshold;
  // A new alert compares the latest value; a loaded one keeps its aggregate, which also decides
  // what the seconds mean below.
  node.aggregate = form.isNew ? MetricAggregate::latest : form.aggregate;
  // Capped at 31,536,000 seconds, 365 days, so the multiplication cannot overflow.
  const std::uint64_t ms = std::min(boxNumber(form.seconds), kMaxIntervalSeconds * 365) * 1'000;
  // For the latest value the seconds are how long the comparison must hold; for other aggregates
  // they are the window they are computed over.
  if (node.aggregate == MetricAggregate::latest) {
    node.forMs = ms;
  } else {
    // A loaded window of 500 ms with no hold time shows as 0 in the box; reading that 0 back keeps
    // the 500 ms.
    node.windowMs = ms != 0 ? ms : form.windowMs;
  }
  edited.condition = SearchDefinition{};
  edited.condition.sources = {std::move(source)};
  // Wrapped in a group even for one condition, the shape singleMember looks for when the alert is
  // opened again.
  edited.condition.predicate = PredicateNode::group({std::move(node)});
  if (edited.name.empty()) edited.name = counterName(*form.counter);
  return std::nullopt;
}

std::optional<AlertEditorRefusal> applyTextTrigger(const AlertEditorForm& form, AlertDefinition& edited) {
  const std::u16string text = limited(form.watchFor);
  if (text.empty())
    return AlertEditorRefusal{u"Enter the text, regular expression or field condition to watch for.",
                              AlertEditorField::watchFor};
  SearchQuery query;
  query.text = text;
  query.regex = form.regex;
  query.matchCase = form.matchCase;
  query.fieldCondition = form.fieldCondition;
  // The matcher is built just to test the pattern and then dropped; its problem text goes to the
  // user.
  if (auto made = makeTextMatcher(query); !made)
    return AlertEditorRefusal{u"The pattern is not valid: " + made.problem(), AlertEditorField::watchFor};
  AlertRule rule;
  rule.pattern = text;
  rule.regex = form.regex;
  rule.matchCase = form.matchCase;
  rule.structured = form.fieldCondition;
  rule.path = form.filePath;
  // The previous condition's ids stay with it: the store carries them over to the new one on saving.
  edited.condition = alertDefinitionFromRule(rule).condition;
  // The rule is given no scope, so whole-record matching is set on the finished condition. Field
  // conditions skip it.
  if (!form.fieldCondition && form.wholeRecord)
    edited.condition.predicate.children.front().scope = TextScope::record;
  if (edited.name.empty()) edited.name = text;
  return std::nullopt;
}

}  // namespace

std::uint64_t boxNumber(std::u16string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
  std::uint64_t value = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  // Stops at the first other character, so "12 s" gives 12 and "-5" gives 0.
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
    const auto digit = static_cast<std::uint64_t>(text[at] - u'0');
    // Compares before multiplying, so nothing wraps. After 1844674407370955161 a digit 5 still
    // fits exactly, while a 6 gives the maximum, and further digits leave it there.
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  return value;
}

std::u16string counterName(const MetricDefinition& counter) {
  return counter.name.empty() ? metricDisplayName(counter, counter.counter) : counter.name;
}

AlertEditorForm loadAlertEditorForm(const AlertDefinition& definition, const AlertEditorContext& context) {
  AlertEditorForm form;
  form.name = definition.name;
  form.severity = static_cast<int>(definition.severity);
  form.enabled = definition.enabled;
  const SearchDefinition& condition = definition.condition;
  // No sources means a definition not yet filled in; the later flags depend on this.
  form.isNew = condition.sources.empty();
  form.textCondition = isTextCondition(condition);
  // Without a watched file a new alert has no text to watch, so it starts as a metric one.
  form.metricCondition = isMetricCondition(condition) || (form.isNew && context.fileName.empty());
  form.keptCondition = !form.textCondition && !form.metricCondition && !form.isNew;
  if (form.keptCondition)
    form.keptConditionText = u"Condition (kept as it is - it came from a search or an AI client): " +
                             describeDefinition(condition);
  // An existing text condition stays editable even when no file name is given.
  form.textAllowed = !context.fileName.empty() || form.textCondition;
  if (!context.fileName.empty())
    form.fileLabel = context.fileName + u" - new lines from now on, also in the background";
  loadTrigger(form, definition);
  form.counterChecked = form.metricCondition;
  loadEvidence(form, definition, context);
  form.notify = static_cast<int>(definition.triggerKind);
  form.interval = numberText(definition.intervalMs / 1'000);
  form.cooldown = numberText(definition.cooldownMs / 1'000);
  form.notifyAction = hasAction(definition, AlertActionKind::notify);
  form.trayAction = hasAction(definition, AlertActionKind::tray);
  form.soundAction = hasAction(definition, AlertActionKind::sound);
  form.foregroundAction = hasAction(definition, AlertActionKind::foreground);
  form.matchingText = definition.detail == NotificationDetail::matchingText;
  form.activation = definition.activation;
  form.onFire = definition.onFire;
  return form;
}

std::vector<CaptureItem> formCaptureItems(const AlertEditorForm& form, const AlertEditorContext& context) {
  std::vector<CaptureItem> items;
  // A counter trigger has no surrounding records, so the file item is left out, even one that was
  // loaded.
  if (!form.counterChecked) {
    CaptureItem file = form.keptFile.value_or(CaptureItem{});
    file.recordsBefore = boxCount(form.recordsBefore);
    file.recordsAfter = boxCount(form.recordsAfter);
    // The time spans have no box but come along from the loaded item, so either one keeps it alive
    // when both record counts are 0.
    if (file.recordsBefore != 0 || file.recordsAfter != 0 || file.beforeMs != 0 || file.afterMs != 0)
      items.push_back(std::move(file));
  }
  if (form.events) {
    // Starting from the loaded item preserves its fields that no control shows.
    CaptureItem events = form.keptEvents.value_or(CaptureItem{});
    events.kind = CaptureKind::eventLog;
    events.path = limited(form.channel);
    const auto count = static_cast<int>(std::size(kEventLevelMasks));
    events.levels = form.levels >= 0 && form.levels < count ? kEventLevelMasks[form.levels] : 0;
    events.beforeMs = minutesMs(form.eventsBefore);
    events.afterMs = minutesMs(form.eventsAfter);
    items.push_back(std::move(events));
  }
  if (form.metrics) {
    CaptureItem metrics = form.keptMetrics.value_or(CaptureItem{});
    metrics.kind = CaptureKind::metrics;
    const bool chosen = form.metricSet >= 0 && form.metricSet < static_cast<int>(context.metricSets.size());
    // Without a valid choice the set id is left empty, and the item still goes to the capture
    // check.
    metrics.set = chosen ? context.metricSets[static_cast<std::size_t>(form.metricSet)].id : std::u16string();
    metrics.beforeMs = minutesMs(form.metricsBefore);
    metrics.afterMs = minutesMs(form.metricsAfter);
    items.push_back(std::move(metrics));
  }
  items.insert(items.end(), form.otherItems.begin(), form.otherItems.end());
  return items;
}

std::u16string evidenceSummary(const AlertEditorForm& form, const AlertEditorContext& context) {
  const std::vector<CaptureItem> items = formCaptureItems(form, context);
  if (items.empty()) return u"Keeps the trigger only.";
  // The same check refuses on OK, so the user sees the problem while still editing.
  if (const Checked<void> policy = checkCapturePolicy(items); !policy) return u"\u26a0 " + policy.problem();
  return u"Keeps: " + describeCaptureItems(items, context.fileName, [&context](std::u16string_view id) {
           for (const AlertEditorMetricSet& set : context.metricSets)
             if (set.id == id) return set.name;
           // A set that is not offered is described by its id.
           return std::u16string(id);
         });
}

AlertEditorOutcome applyAlertEditorForm(const AlertEditorForm& form, const AlertDefinition& original,
                                        const AlertEditorContext& context) {
  AlertDefinition edited = original;
  edited.name = limited(form.name);
  edited.enabled = form.enabled;
  edited.severity = static_cast<AlertSeverity>(form.severity >= 0 && form.severity <= 3 ? form.severity : 0);
  std::optional<AlertEditorRefusal> refusal;
  // The counter choice is tested first, so choosing a counter replaces even a kept condition.
  if (form.counterChecked)
    refusal = applyMetricTrigger(form, edited);
  else if (form.keptCondition)
    edited.condition = original.condition;
  else
    refusal = applyTextTrigger(form, edited);
  if (refusal) return {std::nullopt, std::move(*refusal)};
  // Mainly for a kept condition: the two trigger functions have already tried to name the alert
  // after its counter or text.
  if (edited.name.empty()) edited.name = describeDefinition(edited.condition);

  edited.capture = formCaptureItems(form, context);
  if (const Checked<void> policy = checkCapturePolicy(edited.capture); !policy)
    return {std::nullopt, {policy.problem(), AlertEditorField::none}};

  edited.triggerKind = static_cast<TriggerKind>(std::clamp(form.notify, 0, kTriggerKinds - 1));
  // An empty box reads as 0 and is raised to 1 second, whereas the cooldown below may be 0.
  edited.intervalMs = static_cast<std::uint32_t>(
      std::clamp<std::uint64_t>(boxNumber(form.interval), 1, kMaxIntervalSeconds) * 1'000);
  edited.cooldownMs =
      static_cast<std::uint32_t>(std::min(boxNumber(form.cooldown), kMaxIntervalSeconds) * 1'000);
  // Rebuilt from the check boxes, so the stored order is fixed whatever order was loaded.
  edited.actions.clear();
  if (form.notifyAction) edited.actions.push_back(AlertActionKind::notify);
  if (form.trayAction) edited.actions.push_back(AlertActionKind::tray);
  if (form.soundAction) edited.actions.push_back(AlertActionKind::sound);
  if (form.foregroundAction) edited.actions.push_back(AlertActionKind::foreground);
  edited.detail = form.matchingText ? NotificationDetail::matchingText : NotificationDetail::ruleNameOnly;
  edited.activation = form.activation;
  edited.onFire = form.onFire;
  return {std::move(edited), {}};
}

}  // namespace qv::app
