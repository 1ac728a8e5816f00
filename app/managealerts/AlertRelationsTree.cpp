#include "app/managealerts/AlertRelationsTree.h"

#include <algorithm>

#include "alerts/activation/ScheduleText.h"
#include "alerts/engine/AlertRuleFromDefinition.h"
#include "core/base/Format.h"

namespace qv::app {
namespace {

constexpr std::int64_t kMsPerMinute = 60'000;
constexpr std::int64_t kMsPerHour = 3'600'000;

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
  if (activation.heavyApproved) text += u" (Heavy resource class approved)";
  return text;
}

class NodeList {
 public:
  int add(std::u16string text, RelationNodeKind kind, std::u16string id, int parent, bool expanded = false) {
    nodes_.push_back({std::move(text), kind, std::move(id), parent, expanded});
    return static_cast<int>(nodes_.size()) - 1;
  }
  std::vector<RelationNode> take() { return std::move(nodes_); }

 private:
  std::vector<RelationNode> nodes_;
};

void addTriggeredBy(NodeList& nodes, int root, const std::vector<AlertDefinitionEntry>& entries,
                    const AlertDefinition& alert) {
  std::vector<std::pair<const AlertDefinition*, std::int64_t>> sources;
  for (const AlertDefinitionEntry& entry : entries) {
    if (!entry.loaded || entry.definition.id == alert.id) continue;
    for (const OnFireActivation& item : entry.definition.onFire)
      if (item.target == ActivationTarget::alert && item.id == alert.id)
        sources.emplace_back(&entry.definition, item.durationMs);
  }
  if (sources.empty()) return;
  const bool one = sources.size() == 1;
  const int header =
      nodes.add(format(u"Triggered by - {} alert{} can activate it when {} fire{}", sources.size(),
                       one ? u"" : u"s", one ? u"it" : u"they", one ? u"s" : u""),
                RelationNodeKind::line, {}, root, true);
  for (const auto& [source, durationMs] : sources)
    nodes.add(format(u"Alert: {} (#{}) - activates it {}{}", source->name, source->number,
                     leaseDurationText(durationMs), source->enabled ? u"" : u" (that alert is disabled)"),
              RelationNodeKind::alert, source->id, header);
}

void addActivates(NodeList& nodes, int root, const std::vector<AlertDefinitionEntry>& entries,
                  const AlertDefinition& alert) {
  if (alert.onFire.empty()) return;
  const int header = nodes.add(format(u"When this alert fires - it activates {} target{}",
                                      alert.onFire.size(), alert.onFire.size() == 1 ? u"" : u"s"),
                               RelationNodeKind::line, {}, root, true);
  for (const OnFireActivation& item : alert.onFire) {
    const std::u16string duration = leaseDurationText(item.durationMs);
    if (item.target == ActivationTarget::monitor) {
      nodes.add(format(u"Monitor: {} - {}", item.id, duration), RelationNodeKind::monitor, item.id, header);
    } else if (const AlertDefinition* target = findRead(entries, item.id)) {
      nodes.add(format(u"Alert: {} (#{}) - {}", target->name, target->number, duration),
                RelationNodeKind::alert, item.id, header);
    } else {
      nodes.add(format(u"Missing alert {} (deleted since) - nothing is activated", item.id),
                RelationNodeKind::line, item.id, header);
    }
  }
}

}  // namespace

std::u16string leaseDurationText(std::int64_t ms) {
  if (ms == 0) return u"until revoked";
  if (ms % kMsPerHour == 0) return format(u"for {} h", ms / kMsPerHour);
  if (ms % kMsPerMinute != 0) return format(u"for {} s", ms / 1'000);
  return format(u"for {} min", ms / kMsPerMinute);
}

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
                                             std::u16string_view selectedId, bool forensic) {
  const AlertDefinition* alert = findRead(entries, selectedId);
  if (alert == nullptr) return {};
  NodeList nodes;
  const int root =
      nodes.add(format(u"Alert definition: {} (#{}, version {}) - {}{}", alert->name, alert->number,
                       alert->version, severityName(alert->severity), alert->enabled ? u"" : u" - disabled"),
                RelationNodeKind::self, alert->id, -1, true);
  nodes.add(baseActivationText(alert->activation), RelationNodeKind::line, {}, root);
  if (!alert->enabled)
    nodes.add(u"Disabled: it does not run, whatever activates it (Enable)", RelationNodeKind::line, {}, root);
  addTriggeredBy(nodes, root, entries, *alert);
  addActivates(nodes, root, entries, *alert);
  if (forensic)
    nodes.add(
        u"Forensic Mode: activations - \"until revoked\" too - and changes here last for this Varnek session "
        u"only; nothing is saved",
        RelationNodeKind::line, {}, root);
  return nodes.take();
}

}  // namespace qv::app
