/*
 * Turns one alert's definition and its relations into a flat list of text nodes, each pointing at
 * its parent by index. The exported entry point finds the definition, asks the context for its
 * relations once, and then has a builder append one section after another under a single root.
 * Sections with nothing to tell add no nodes, so the tree grows and shrinks with the alert's
 * state. The builder only borrows the context and the relations, and gives its finished list away
 * at the end. Nothing is kept between calls.
 */
#include "app/managealerts/AlertRelationsTree.h"

#include <algorithm>

#include "alerts/activation/ScheduleText.h"
#include "alerts/engine/AlertRuleFromDefinition.h"
#include "core/base/Format.h"

namespace qv::app {
namespace {

constexpr std::int64_t kMsPerSecond = 1'000;
constexpr std::int64_t kMsPerMinute = 60'000;
constexpr std::int64_t kMsPerHour = 3'600'000;

// Entries that did not load are passed over, so a definition that could not be read counts as not
// found. The first match wins, and the pointer leads into `entries`, so it holds only while that
// vector is unchanged.
const AlertDefinition* findRead(const std::vector<AlertDefinitionEntry>& entries, std::u16string_view id) {
  for (const AlertDefinitionEntry& entry : entries)
    if (entry.loaded && entry.definition.id == id) return &entry.definition;
  return nullptr;
}

std::u16string baseActivationText(const Activation& activation) {
  std::u16string text;
  switch (activation.base) {
    case ActivationBase::always:
      text = u"Base activation: Always - it runs whenever it is enabled";
      break;
    case ActivationBase::scheduled:
      text = u"Base activation: Scheduled - " + scheduleText(activation.schedule);
      break;
    case ActivationBase::whenActivated:
      text = u"Base activation: Only when activated - by an alert below (Triggered by) or started by hand";
      break;
  }
  // Appended whatever the base activation is, because the approval is a separate flag of the
  // activation.
  if (activation.heavyApproved) text += u" (Heavy resource class approved)";
  return text;
}

// Whole seconds are shown as seconds and the rest stays in milliseconds, so no fraction is lost:
// 5000 gives "5 s", 1500 gives "1500 ms".
std::u16string intervalText(std::uint32_t ms) {
  return ms % kMsPerSecond == 0 ? format(u"{} s", ms / kMsPerSecond) : format(u"{} ms", ms);
}

// Null when the relations list no lease of that id; callers must be ready for that. The pointer
// leads into `relations.leases`.
const ActivationLease* findLease(const TargetRelations& relations, std::u16string_view id) {
  for (const ActivationLease& lease : relations.leases)
    if (lease.id == id) return &lease;
  return nullptr;
}

// The growing list of nodes. A node is named by its index, which stays right as more are appended,
// where a pointer into the vector would not survive it growing.
class NodeList {
 public:
  // Returns the new node's index, which callers pass as `parent` for its children: the first node
  // gets 0, the next 1. A parent therefore has to be added before its children, which keeps the
  // order the header promises.
  int add(std::u16string text, RelationNodeKind kind, std::u16string id, int parent, bool expanded = false) {
    nodes_.push_back({std::move(text), kind, std::move(id), parent, expanded});
    return static_cast<int>(nodes_.size()) - 1;
  }
  // Moves the nodes out, so it belongs after the last add; indexes handed out earlier mean nothing
  // to this list afterwards.
  std::vector<RelationNode> take() { return std::move(nodes_); }

 private:
  std::vector<RelationNode> nodes_;
};

// Appends the sections, each under the root index it is given. It keeps references to the context
// and the relations, so both must outlive it.
class TreeBuilder {
 public:
  TreeBuilder(const ManageAlertsContext& context, const TargetRelations& relations)
      : context_(context), relations_(relations) {}

  // Without a formatter in the context the raw number is shown, so a time never leaves a gap in
  // the text.
  std::u16string timeText(std::int64_t time) const {
    return context_.formatTime ? context_.formatTime(time) : format(u"{}", time);
  }

  // The incident that the dialog was opened for. It shows only under the alert it was opened on,
  // so choosing another alert in the dialog does not carry the event over to it.
  void addEvent(int root, const AlertDefinition& alert) {
    if (context_.eventHeader.empty() || alert.id != context_.selectAlertId) return;
    // Only a known incident id makes the header and its lines lead to the incident; otherwise they
    // are plain text.
    const RelationNodeKind kind =
        context_.eventIncidentId.empty() ? RelationNodeKind::line : RelationNodeKind::incident;
    const int header = nodes_.add(context_.eventHeader, kind, context_.eventIncidentId, root, true);
    for (const std::u16string& line : context_.eventPath)
      nodes_.add(line, kind, context_.eventIncidentId, header);
  }

  // The header carries the state's label, and its children explain it: first the reasons it is
  // active, then what blocks it, then what it is waiting for.
  void addActivationNow(int root) {
    const ActivationStatus& status = relations_.status;
    const int now = nodes_.add(u"Activation now: " + activationStateLabel(relations_), RelationNodeKind::line,
                               {}, root, true);
    for (const ActivationReason& reason : status.reasons) addReason(now, reason);
    if (!status.blockedReason.empty())
      nodes_.add(u"Blocked: " + status.blockedReason, RelationNodeKind::line, {}, now);
    if (status.zoneUnknown)
      nodes_.add(u"Blocked: the schedule's time zone is not known on this computer - it never starts",
                 RelationNodeKind::line, {}, now);
    // Being disabled is tested first, since it outweighs schedules and activations; the waiting
    // lines below would mislead for an alert that cannot run.
    if (relations_.state == ActivationState::disabled) {
      nodes_.add(u"Disabled: it does not run, whatever activates it (Enable)", RelationNodeKind::line, {},
                 now);
    } else if (!status.active) {
      // A known next window is the most exact answer, so it comes before the dormant texts. An
      // inactive alert with no next window gets a line only when its base is "when activated".
      if (status.nextWindowStart != 0)
        nodes_.add(u"Next scheduled window starts " + timeText(status.nextWindowStart),
                   RelationNodeKind::line, {}, now);
      else if (relations_.activation.base == ActivationBase::whenActivated)
        nodes_.add(
            relations_.triggeredBy.empty()
                ? u"Dormant: nothing activates it yet - another alert's Activation... can, or Start by hand"
                : u"Dormant: waits for an alert under Triggered by to fire",
            RelationNodeKind::line, {}, now);
    }
  }

  void addTriggeredBy(int root) {
    const std::vector<TargetRelation>& sources = relations_.triggeredBy;
    if (sources.empty()) return;
    const bool one = sources.size() == 1;
    // The wording follows the count: one source gives "1 alert can activate it when it fires", two
    // give "2 alerts can activate it when they fire".
    const int header =
        nodes_.add(format(u"Triggered by - {} alert{} can activate it when {} fire{}", sources.size(),
                          one ? u"" : u"s", one ? u"it" : u"they", one ? u"s" : u""),
                   RelationNodeKind::line, {}, root, true);
    for (const TargetRelation& source : sources)
      nodes_.add(format(u"Alert: {} (#{}) - activates it {}{}", source.other.name, source.other.number,
                        leaseDurationText(source.durationMs),
                        source.other.enabled ? u"" : u" (that alert is disabled)"),
                 RelationNodeKind::alert, source.other.id, header);
  }

  void addActivates(int root) {
    const std::vector<TargetRelation>& targets = relations_.activates;
    if (targets.empty()) return;
    const int header = nodes_.add(format(u"When this alert fires - it activates {} target{}", targets.size(),
                                         targets.size() == 1 ? u"" : u"s"),
                                  RelationNodeKind::line, {}, root, true);
    for (const TargetRelation& target : targets) addTarget(header, target);
  }

  void addSessionActivations(int root) {
    const std::vector<ActivationLease>& leases = relations_.leases;
    if (leases.empty()) return;
    const int header = nodes_.add(format(u"Activations of this alert in this session ({})", leases.size()),
                                  RelationNodeKind::line, {}, root);
    // Caps the list but keeps the full count in the header: 25 leases show the first 20 and then
    // "... and 5 earlier". Nothing is sorted here, so "earlier" is right only while the relations
    // list the newest first.
    const std::size_t shown = std::min(leases.size(), kMaxSessionActivations);
    for (std::size_t i = 0; i < shown; ++i) addLease(header, leases[i]);
    if (leases.size() > shown)
      nodes_.add(
          format(u"... and {} earlier (Tools > Conditional Monitoring > History...)", leases.size() - shown),
          RelationNodeKind::line, {}, header);
  }

  NodeList& nodes() { return nodes_; }

 private:
  void addReason(int parent, const ActivationReason& reason) {
    std::u16string text = reason.text;
    RelationNodeKind kind = RelationNodeKind::line;
    std::u16string id;
    // The base activation has no start or end worth telling, so it returns before the times are
    // appended.
    if (reason.kind == ActivationReasonKind::always) {
      nodes_.add(u"Always: its base activation", kind, {}, parent);
      return;
    }
    // The reason's own text is the fallback: it stays when the lease is not found or comes from
    // neither an incident nor the user. Only an incident's lease turns the line into one that
    // leads somewhere.
    if (reason.kind == ActivationReasonKind::lease) {
      if (const ActivationLease* lease = findLease(relations_, reason.leaseId)) {
        if (lease->origin == LeaseOrigin::occurrence) {
          text = format(u"Triggered by alert \"{}\" (#{}) - its incident {}", lease->originAlertName,
                        lease->originAlertNumber, lease->originOccurrenceId);
          kind = RelationNodeKind::incident;
          id = lease->originOccurrenceId;
        } else if (lease->origin == LeaseOrigin::user) {
          text = u"Started by you (Manual activation)";
        }
      }
    }
    // A zero start is left out, while a zero end is spelled out as "until revoked".
    if (reason.since != 0) text += u", since " + timeText(reason.since);
    text += reason.until != 0 ? u", until " + timeText(reason.until) : std::u16string(u", until revoked");
    nodes_.add(std::move(text), kind, std::move(id), parent);
  }

  void addTarget(int parent, const TargetRelation& target) {
    const TargetInfo& info = target.other;
    const bool monitor = info.kind == ActivationTarget::monitor;
    // A deleted target is named by its id, and its kind is `line` because there is nothing left to
    // go to.
    if (!info.exists) {
      nodes_.add(format(u"Missing {} {} (deleted since) - nothing is activated",
                        monitor ? u"monitor" : u"alert", info.id),
                 RelationNodeKind::line, info.id, parent);
      return;
    }
    const std::u16string duration = leaseDurationText(target.durationMs);
    // Asks the context again, this time for the target's own relations, so the label after "now:"
    // is the target's state and not that of the alert shown.
    const std::u16string now =
        context_.relations ? u" - now: " + activationStateLabel(context_.relations(info.kind, info.id)) : u"";
    if (!monitor) {
      nodes_.add(format(u"Alert: {} (#{}) - {}{}", info.name, info.number, duration, now),
                 RelationNodeKind::alert, info.id, parent);
    } else if (info.monitorKind == MonitorKind::source) {
      nodes_.add(format(u"Source monitor: {} - {} - {}{}", info.name, info.path, duration, now),
                 RelationNodeKind::monitor, info.id, parent);
    } else {
      // Falls back to the set's id when the context cannot name sets.
      const std::u16string setName =
          context_.metricSetName ? context_.metricSetName(info.metricSet) : info.metricSet;
      nodes_.add(format(u"Metric Set monitor: {} - {} every {} - {}{}", info.name, setName,
                        intervalText(info.intervalMs), duration, now),
                 RelationNodeKind::monitor, info.id, parent);
    }
  }

  void addLease(int parent, const ActivationLease& lease) {
    // "Active" stands for every state other than the three tested below, so a new lease state
    // would read as active until it gets its own word.
    std::u16string_view word = u"Active";
    if (lease.state == LeaseState::expired) word = u"Ended";
    if (lease.state == LeaseState::revoked) word = u"Stopped";
    if (lease.state == LeaseState::refused) word = u"Refused";
    std::u16string origin;
    switch (lease.origin) {
      case LeaseOrigin::occurrence:
        origin = format(u"by alert \"{}\" (#{}), incident {}", lease.originAlertName, lease.originAlertNumber,
                        lease.originOccurrenceId);
        break;
      case LeaseOrigin::user:
        origin = u"by you";
        break;
      case LeaseOrigin::aiClient:
        origin = u"by an AI client";
        if (!lease.client.empty()) origin += u" (" + lease.client + u")";
        break;
    }
    std::u16string text = format(u"{} - {} {}", timeText(lease.activated), word, origin);
    // A revoked or refused lease tells its reason in place of an end time, as its planned end no
    // longer applies. The others show when they expire, or "until revoked" for zero.
    if (lease.state == LeaseState::revoked || lease.state == LeaseState::refused)
      text += u": " + lease.reason;
    else
      text += lease.expires != 0 ? u", until " + timeText(lease.expires) : std::u16string(u", until revoked");
    // An occurrence without an id has nothing to open, so it stays a plain line.
    const bool fromIncident = lease.origin == LeaseOrigin::occurrence && !lease.originOccurrenceId.empty();
    nodes_.add(std::move(text), fromIncident ? RelationNodeKind::incident : RelationNodeKind::line,
               fromIncident ? lease.originOccurrenceId : std::u16string(), parent);
  }

  const ManageAlertsContext& context_;
  const TargetRelations& relations_;
  NodeList nodes_;
};

}  // namespace

// Zero must be tested first: it divides evenly by an hour and would read "for 0 h". After that the
// largest unit that fits exactly wins: 7,200,000 gives "for 2 h", 5,400,000 gives "for 90 min" and
// 90,000 gives "for 90 s".
std::u16string leaseDurationText(std::int64_t ms) {
  if (ms == 0) return u"until revoked";
  if (ms % kMsPerHour == 0) return format(u"for {} h", ms / kMsPerHour);
  if (ms % kMsPerMinute != 0) return format(u"for {} s", ms / kMsPerSecond);
  return format(u"for {} min", ms / kMsPerMinute);
}

// The ampersand marks the button's access key, G in each text. A plain line leads nowhere and
// falls through to the general text.
std::u16string_view goToText(RelationNodeKind kind) {
  switch (kind) {
    case RelationNodeKind::self:
      return u"&Go: Edit Alert...";
    case RelationNodeKind::alert:
      return u"&Go to Alert";
    case RelationNodeKind::monitor:
      return u"&Go to Monitor...";
    case RelationNodeKind::incident:
      return u"&Go to Incident";
    case RelationNodeKind::line:
      break;
  }
  return u"&Go To";
}

std::vector<RelationNode> buildRelationNodes(const std::vector<AlertDefinitionEntry>& entries,
                                             std::u16string_view selectedId,
                                             const ManageAlertsContext& context) {
  const AlertDefinition* alert = findRead(entries, selectedId);
  if (alert == nullptr || !context.relations) return {};
  // Held in a local declared before the builder, which keeps a reference to it; passing the call's
  // result straight to the builder would leave that reference dangling.
  const TargetRelations relations = context.relations(ActivationTarget::alert, alert->id);
  TreeBuilder builder(context, relations);
  // The only node with parent -1. Its index is the parent of every section below, and the order of
  // these calls is the order the sections appear in.
  const int root = builder.nodes().add(
      format(u"Alert definition: {} (#{}, version {}) - {}{}", alert->name, alert->number, alert->version,
             severityName(alert->severity), alert->enabled ? u"" : u" - disabled"),
      RelationNodeKind::self, alert->id, -1, true);
  builder.addEvent(root, *alert);
  builder.nodes().add(baseActivationText(relations.activation), RelationNodeKind::line, {}, root);
  builder.addActivationNow(root);
  builder.addTriggeredBy(root);
  builder.addActivates(root);
  builder.addSessionActivations(root);
  if (context.forensic)
    builder.nodes().add(
        u"Forensic Mode: activations - \"until revoked\" too - and changes here last for this Varnek session "
        u"only; nothing is saved",
        RelationNodeKind::line, {}, root);
  return builder.nodes().take();
}

}  // namespace qv::app
