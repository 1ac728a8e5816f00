#include "documents/alerts/LiveAlertEvaluator.h"

namespace qv {

namespace {

std::shared_ptr<CompiledPredicate> compileEntry(const LiveAlertEvaluator::Entry& entry, std::int64_t now,
                                                const LocalToUtc& localToUtc) {
  auto compiled = entry.hasRelativeTime
                      ? CompiledPredicate::compile(resolveRelativeTimes(entry.tree, now), localToUtc)
                      : CompiledPredicate::compile(entry.tree, localToUtc);
  if (!compiled) return nullptr;
  return std::make_shared<CompiledPredicate>(std::move(*compiled));
}

void install(LiveAlertEvaluator::Entry& entry, std::shared_ptr<CompiledPredicate> predicate) {
  entry.predicate = std::move(predicate);
  entry.leadingLiteral = entry.predicate->leadingLiteral();
}

}  // namespace

void LiveAlertEvaluator::evaluate(const LiveAlertLine& line, const LiveAlertReport& report) const {
  for (const Entry& entry : entries) {
    if (entry.leadingLiteral != nullptr && !entry.leadingLiteral->containedIn(line.text)) continue;
    PredicateCandidate candidate;
    candidate.line = line.text;
    candidate.recordText = line.recordText;
    const ParsedRecord* parsed = line.parsed;
    candidate.parse = [parsed] { return parsed; };
    candidate.time = line.time;
    candidate.sources = entry.sourceMask;
    const PredicateDecision decision = entry.predicate->evaluate(candidate);
    if (decision.truth != Truth::True) continue;
    LiveAlertHit hit{entry.id, 0, line.text.size()};
    if (decision.lineMatched) {
      hit.begin = decision.matchBegin;
      hit.end = decision.matchEnd;
    }
    report(hit);
  }
}

void LiveAlertEvaluator::prepare(std::int64_t now, const LocalToUtc& localToUtc) {
  for (Entry& entry : entries) {
    if (!entry.hasRelativeTime) continue;
    if (auto predicate = compileEntry(entry, now, localToUtc)) install(entry, std::move(predicate));
  }
}

std::unique_ptr<LiveAlertEvaluator> makeLiveAlertEvaluator(const std::vector<LiveAlertCondition>& conditions,
                                                           std::shared_ptr<const FormatContext> format,
                                                           std::int64_t now, const LocalToUtc& localToUtc) {
  auto evaluator = std::make_unique<LiveAlertEvaluator>();
  evaluator->format = std::move(format);
  for (const LiveAlertCondition& condition : conditions) {
    LiveAlertEvaluator::Entry entry;
    entry.id = condition.alertId;
    entry.tree = condition.predicate;
    entry.flags = condition.flags;
    entry.sourceMask = condition.sourceMask;
    entry.hasRelativeTime = entry.tree.hasRelativeTime();
    auto predicate = compileEntry(entry, now, localToUtc);
    if (!predicate) continue;
    evaluator->needsFields = evaluator->needsFields || predicate->needsFields();
    evaluator->needsTime = evaluator->needsTime || predicate->needsTime();
    install(entry, std::move(predicate));
    evaluator->entries.push_back(std::move(entry));
  }
  return evaluator;
}

}  // namespace qv
