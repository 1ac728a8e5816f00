/*
 * Builds a definition with one source and a group around a single condition. What the old rule has
 * no counterpart for, such as severity and cooldown, keeps the defaults of AlertDefinition.
 */
#include "alerts/checks/LegacyAlertRule.h"

#include "core/base/Format.h"

namespace qv {

namespace {

constexpr std::uint32_t kLegacyContextRecords = 10;

// `structured` wins over `regex` when both are set.
PredicateNode conditionOf(const AlertRule& rule) {
  if (rule.structured) {
    // A pattern that does not read still gives a field condition, which the save check then refuses.
    return PredicateNode::fromCondition(parseFieldCondition(rule.pattern).value_or(FieldCondition{}),
                                        rule.matchCase);
  }
  if (rule.regex) return PredicateNode::regexNode(rule.pattern, rule.matchCase);
  return PredicateNode::textNode(rule.pattern, rule.matchCase);
}

}  // namespace

AlertDefinition alertDefinitionFromRule(const AlertRule& rule) {
  AlertDefinition definition;
  definition.id = format(u"rule-{}", rule.id);
  definition.number = rule.id;
  definition.name = rule.name;
  definition.enabled = rule.enabled;
  SearchSource source;
  source.kind = SourceKind::source;
  source.path = rule.path;
  definition.condition.sources = {std::move(source)};
  definition.condition.predicate = PredicateNode::group({conditionOf(rule)});
  // Values above 3 become 3, so the cast yields a declared TriggerKind.
  definition.triggerKind = static_cast<TriggerKind>(rule.trigger <= 3 ? rule.trigger : 3);
  definition.intervalMs = rule.intervalMs;
  // A new definition already holds notify and tray, which must go before the rule's own flags are
  // read. Flags of 5 (bits 0 and 2) give notify and sound; bits above 3 are ignored.
  definition.actions.clear();
  constexpr AlertActionKind kByFlag[] = {AlertActionKind::notify, AlertActionKind::tray,
                                         AlertActionKind::sound, AlertActionKind::foreground};
  for (std::uint32_t bit = 0; bit < 4; ++bit) {
    if ((rule.actions & (1u << bit)) != 0) definition.actions.push_back(kByFlag[bit]);
  }
  // Any value other than 1 shows the matching text.
  definition.detail = rule.detail == 1 ? NotificationDetail::ruleNameOnly : NotificationDetail::matchingText;
  CaptureItem context;
  context.kind = CaptureKind::file;
  context.recordsBefore = kLegacyContextRecords;
  context.recordsAfter = kLegacyContextRecords;
  definition.capture = {context};
  return definition;
}

}  // namespace qv
