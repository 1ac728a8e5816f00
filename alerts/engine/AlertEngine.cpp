/*
 * Decides which matches become alert events and delivers them. Definitions are turned into rules,
 * and each rule has a trigger state, keyed by alert number, that says whether a batch of matches
 * fires now, is held back or is dropped. File matches, live matches and metric hits share that
 * decision, and what fires is numbered, kept in a bounded history and handed to the actions. Held
 * matches of an aggregate trigger come out only through dueSummaries, so the owner has to call it
 * when the time from nextSummaryDue arrives. Times are in the tick unit that alertMsToTicks
 * produces.
 */
#include "alerts/engine/AlertEngine.h"

#include <algorithm>

#include "alerts/engine/AlertRuleFromDefinition.h"
#include "core/text/find/CaseText.h"

namespace qv {

namespace {

AlertLocation locationOf(const LiveAlertOccurrence& occurrence) {
  AlertLocation location;
  location.docId = occurrence.documentId;
  location.fileGeneration = static_cast<std::uint32_t>(occurrence.generation);
  location.fileIdentity = occurrence.identity;
  location.offset = occurrence.offset;
  // The target field has 32 bits, so a longer length is capped and not wrapped: 5,000,000,000
  // becomes 4,294,967,295.
  location.length = static_cast<std::uint32_t>(std::min<std::uint64_t>(occurrence.length, UINT32_MAX));
  location.time = occurrence.time;
  location.text = occurrence.excerpt;
  location.untested = occurrence.untestedBytes != 0;
  return location;
}

}  // namespace

// A capacity of at least 1 is needed by makeEvent: with 0 its trimming loop would not end and
// would pop from an empty history.
AlertEngine::AlertEngine(const std::vector<std::unique_ptr<IAlertAction>>& actions, std::size_t capacity)
    : actions_(actions), capacity_(std::max<std::size_t>(capacity, 1)) {}

// An alert that is gone, has another version or was switched on or off loses its trigger state and
// starts afresh; the others keep their running intervals and held counts. Rebuilding the rules
// invalidates pointers obtained earlier from findRule and findDefinition.
void AlertEngine::setDefinitions(std::vector<AlertDefinition> definitions) {
  // This comparison needs the old and the new list side by side, so it comes before the move.
  for (const AlertDefinition& held : definitions_) {
    const auto now = std::find_if(definitions.begin(), definitions.end(),
                                  [&](const AlertDefinition& d) { return d.number == held.number; });
    if (now == definitions.end() || now->version != held.version || now->enabled != held.enabled) {
      states_.erase(held.number);
    }
  }
  definitions_ = std::move(definitions);
  rules_.clear();
  for (const AlertDefinition& definition : definitions_)
    rules_.push_back(alertRuleFromDefinition(definition));
}

std::optional<AlertEngine::Firing> AlertEngine::trigger(const AlertRule& rule, const AlertMatch& match,
                                                        std::int64_t now) {
  // Leaving here creates no state for the rule, and keeps the count - 1 of the aggregate case from
  // wrapping around.
  if (match.count == 0) return std::nullopt;
  TriggerState& state = states_[rule.id];
  state.matches += match.count;
  const std::int64_t interval = alertMsToTicks(std::max(rule.intervalMs, kMinAlertIntervalMs));
  switch (static_cast<TriggerKind>(rule.trigger)) {
    // One event per batch, not per match: a batch of 4 gives a single event with count 4.
    case TriggerKind::everyMatch:
      return Firing{match.count, match.count > 1, match.first};
    case TriggerKind::firstMatch:
      // Stays spent until setDefinitions drops the state.
      if (state.firedOnce) return std::nullopt;
      state.firedOnce = true;
      return Firing{1, false, match.first};
    case TriggerKind::oncePerInterval: {
      // A held batch does not move lastFired, so steady matches cannot postpone the next event.
      // With 3 matches held back and 2 arriving after the interval, the event counts 5.
      if (state.hasFired && now - state.lastFired < interval) {
        state.suppressed += match.count;
        return std::nullopt;
      }
      const std::uint64_t count = match.count + state.suppressed;
      state.suppressed = 0;
      state.lastFired = now;
      state.hasFired = true;
      return Firing{count, count > 1, match.first};
    }
    case TriggerKind::aggregate:
      // The first match is reported at once and the rest wait for a summary. A batch of 5 fires
      // with count 1 and leaves 4 pending; a further batch of 3 before the summary makes 7.
      if (state.summaryOpen) {
        if (state.pending == 0) state.pendingLocation = match.first;
        state.pending += match.count;
        return std::nullopt;
      }
      state.summaryOpen = true;
      state.summaryDue = now + interval;
      // Kept in the state so that dueSummaries can set the next due time without looking up the
      // rule.
      state.summaryIntervalMs = rule.intervalMs;
      state.pending = match.count - 1;
      // The first match has just been reported, so the summary points at the last one of this
      // batch, if there is another.
      state.pendingLocation = match.count >= 2 ? std::optional(match.last) : std::nullopt;
      return Firing{1, false, match.first};
  }
  return std::nullopt;
}

AlertEvent AlertEngine::makeEvent(const AlertRule& rule, const Firing& firing, bool foreground) {
  AlertEvent event;
  event.rule = rule.id;
  event.ruleName = alertRuleDisplayName(rule);
  event.count = firing.count;
  event.aggregated = firing.aggregated;
  event.location = firing.location;
  event.unread = !foreground;
  // A metric hit is labelled with its metric; otherwise the name remembered for the document is
  // used, and the field stays empty if none is known.
  if (firing.location.hit)
    event.file = firing.location.hit->metricName;
  else if (const auto name = fileNames_.find(firing.location.docId); name != fileNames_.end())
    event.file = name->second;
  event.sequence = nextSequence_++;
  while (recent_.size() >= capacity_) recent_.pop_front();
  recent_.push_back(event);
  // The event is in the history, with its sequence number, before any action sees it.
  dispatchToActions(recent_.back(), rule);
  return event;
}

void AlertEngine::dispatchToActions(const AlertEvent& event, const AlertRule& rule) {
  for (const auto& action : actions_) {
    // Kinds are bit flags: a rule with actions 5 runs the actions whose kind is 1 or 4.
    if ((rule.actions & action->kind()) != 0) action->onAlert(event, rule);
  }
}

// Empties the caller's list, including matches whose rule is unknown or disabled.
std::vector<AlertEvent> AlertEngine::onMatches(std::u16string_view fileName, std::vector<AlertMatch>& matches,
                                               std::int64_t now, bool foreground) {
  std::vector<AlertEvent> events;
  for (const AlertMatch& match : matches) {
    const AlertRule* rule = findRule(match.rule);
    if (rule == nullptr || !rule->enabled) continue;
    // Remembered even if nothing fires now, because a later summary has only the document id to
    // find the name by.
    fileNames_[match.first.docId] = std::u16string(fileName);
    // A copy: the actions may change the engine's rules (an alert edited from a notification).
    const AlertRule fired = *rule;
    // A record the alert could not test is an event of its own whatever the trigger: no match was
    // decided, so neither does it take a trigger's first match or interval.
    if (match.first.untested) {
      events.push_back(makeEvent(fired, Firing{match.count, false, match.first}, foreground));
    } else if (const auto firing = trigger(fired, match, now)) {
      events.push_back(makeEvent(fired, *firing, foreground));
    }
  }
  matches.clear();
  return events;
}

std::vector<AlertEvent> AlertEngine::onLiveMatches(std::u16string_view fileName,
                                                   std::vector<LiveAlertMatch> matches, std::int64_t now,
                                                   bool foreground) {
  std::vector<AlertMatch> converted;
  converted.reserve(matches.size());
  for (const LiveAlertMatch& match : matches) {
    converted.push_back({match.alertId, match.count, locationOf(match.first), locationOf(match.last)});
  }
  return onMatches(fileName, converted, now, foreground);
}

std::vector<AlertEvent> AlertEngine::onMetricHit(std::uint32_t number,
                                                 std::shared_ptr<const AlertMetricHit> hit, std::int64_t now,
                                                 bool foreground) {
  const AlertRule* rule = findRule(number);
  if (rule == nullptr || !rule->enabled || !hit) return {};
  AlertMatch match;
  match.rule = number;
  match.count = 1;
  match.first.time = now;
  match.first.text = hit->text;
  // The text is read before the pointer is moved away, and last is copied once first is complete.
  match.first.hit = std::move(hit);
  match.last = match.first;
  const AlertRule fired = *rule;
  std::vector<AlertEvent> events;
  if (const auto firing = trigger(fired, match, now)) events.push_back(makeEvent(fired, *firing, foreground));
  return events;
}

// Works in two passes because actions run inside makeEvent and may change the definitions, which
// can erase entries of the state map while it is being walked.
std::vector<AlertEvent> AlertEngine::dueSummaries(std::int64_t now, bool foreground) {
  std::vector<std::pair<std::uint32_t, Firing>> firings;
  for (auto& [number, state] : states_) {
    if (!state.summaryOpen || state.summaryDue > now) continue;
    if (state.pending > 0) {
      firings.emplace_back(number,
                           Firing{state.pending, true, state.pendingLocation.value_or(AlertLocation{})});
      // Counted from now and not from the missed due time, so a late call gives one summary and
      // not a series. The window stays open for the next one.
      state.summaryDue = now + alertMsToTicks(std::max(state.summaryIntervalMs, kMinAlertIntervalMs));
      state.pending = 0;
      state.pendingLocation.reset();
    } else {
      // An interval without matches closes the window, so the next match is reported at once
      // again.
      state.summaryOpen = false;
    }
  }
  std::vector<AlertEvent> events;
  for (const auto& [number, firing] : firings) {
    // An action for an earlier summary may have removed this alert; its summary is then dropped.
    if (const AlertRule* rule = findRule(number)) {
      const AlertRule fired = *rule;
      events.push_back(makeEvent(fired, firing, foreground));
    }
  }
  return events;
}

std::optional<std::int64_t> AlertEngine::nextSummaryDue() const {
  std::optional<std::int64_t> earliest;
  for (const auto& [number, state] : states_) {
    // Windows with nothing pending count too, since they also need a dueSummaries call to be
    // closed.
    if (state.summaryOpen && (!earliest || state.summaryDue < *earliest)) earliest = state.summaryDue;
  }
  return earliest;
}

// The pointer lasts only until the rules are rebuilt, so callers that run actions copy the rule
// first.
const AlertRule* AlertEngine::findRule(std::uint32_t number) const {
  const auto found =
      std::find_if(rules_.begin(), rules_.end(), [&](const AlertRule& r) { return r.id == number; });
  return found == rules_.end() ? nullptr : &*found;
}

const AlertDefinition* AlertEngine::findDefinition(std::uint32_t number) const {
  const auto found = std::find_if(definitions_.begin(), definitions_.end(),
                                  [&](const AlertDefinition& d) { return d.number == number; });
  return found == definitions_.end() ? nullptr : &*found;
}

std::size_t AlertEngine::liveRuleCount() const {
  return static_cast<std::size_t>(
      std::count_if(rules_.begin(), rules_.end(), [](const AlertRule& r) { return r.enabled; }));
}

// Matches the whole path without regard to case, not a folder or prefix, and returns copies that
// outlast a rebuild of the rules.
std::vector<AlertRule> AlertEngine::rulesForPath(std::u16string_view path) const {
  const std::u16string lowered = toLowerCopy(path);
  std::vector<AlertRule> out;
  for (const AlertRule& rule : rules_) {
    if (rule.enabled && toLowerCopy(rule.path) == lowered) out.push_back(rule);
  }
  return out;
}

}  // namespace qv
