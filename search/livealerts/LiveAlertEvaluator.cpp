/*
 * Turns alert conditions into compiled predicates and runs them on one line at a time.
 * makeLiveAlertEvaluator() builds the entries and gathers what they need of a record; prepare()
 * recompiles those whose time windows move with the clock. In evaluate() a line passes a literal
 * search first, then the predicate, and a true decision becomes a marked range for the report
 * callback. Compiling and installing are separate steps, so that a failed compile leaves an entry
 * untouched.
 */
#include "search/livealerts/LiveAlertEvaluator.h"

#include <algorithm>

#include "search/definition/SearchDefinition.h"

namespace qv {

namespace {

// Wraps a copy of the tree in a definition, the form resolveRelativeTimes() takes; the caller's
// tree stays relative and can be resolved again later.
PredicateNode resolvedTree(const PredicateNode& tree, std::int64_t now) {
  SearchDefinition definition;
  definition.predicate = tree;
  return resolveRelativeTimes(std::move(definition), now).predicate;
}

std::shared_ptr<CompiledPredicate> compileEntry(const LiveAlertEvaluator::Entry& entry, std::int64_t now,
                                                const LocalToUtc& localToUtc) {
  auto compiled = CompiledPredicate::compile(
      entry.hasRelativeTime ? resolvedTree(entry.tree, now) : entry.tree, localToUtc);
  if (!compiled) return nullptr;
  return std::make_shared<CompiledPredicate>(std::move(*compiled));
}

// Expects a non-null predicate. The literal is taken from the new predicate, as its views point
// into that object.
void install(LiveAlertEvaluator::Entry& entry, std::shared_ptr<CompiledPredicate> predicate) {
  entry.predicate = std::move(predicate);
  entry.leadingLiteral = entry.predicate->leadingLiteral();
  // Cleared first: a matcher left from the previous predicate would skip lines the new one could
  // match.
  entry.literalMatcher.reset();
  if (!entry.leadingLiteral) return;
  SearchQuery query;
  query.text = entry.leadingLiteral->text;
  query.matchCase = entry.leadingLiteral->matchCase;
  if (auto matcher = makeTextMatcher(query)) entry.literalMatcher = std::move(*matcher);
}

// False only when a search ran and found nothing. With no matcher, or when the search itself
// fails, the line goes on to the predicate, which decides.
bool holdsLiteral(const LiveAlertEvaluator::Entry& entry, std::u16string_view line) {
  if (!entry.literalMatcher) return true;
  auto found = entry.literalMatcher->find(line, 0);
  return !found || found->found;
}

// The text match, else the matched field's value, else the whole line; never empty, so that the hit
// always marks a character of a non-empty line.
LiveAlertHit hitOf(std::uint32_t id, const PredicateDecision& decision, const LiveAlertLine& line) {
  const std::uint64_t size = line.text.size();
  LiveAlertHit hit{id, 0, size};
  // A field's offsets count in the parsed record: they name the line only when the record is the line.
  const bool recordIsLine = line.recordText.empty() || line.recordText == line.text;
  if (decision.lineMatched) {
    hit.begin = decision.matchBegin;
    hit.end = decision.matchEnd;
  } else if (decision.fieldMatched && recordIsLine && decision.fieldEnd <= size) {
    hit.begin = decision.fieldBegin;
    hit.end = decision.fieldEnd;
  }
  // An empty range is widened by one unit, within the line: a match at 3 to 3 in a line of 10
  // becomes 3 to 4.
  if (hit.begin >= hit.end) hit.end = std::min(hit.begin + 1, size);
  return hit;
}

}  // namespace

void LiveAlertEvaluator::evaluate(const LiveAlertLine& line, const LiveAlertReport& report) const {
  const std::u16string_view texts[] = {line.text};
  PredicateRecordCache record;
  for (const Entry& entry : entries) {
    if (!holdsLiteral(entry, line.text)) continue;
    PredicateCandidate candidate;
    candidate.texts = texts;
    if (!line.recordText.empty()) {
      record.reset(line.recordText, false);
      candidate.record = &record;
    }
    const ParsedRecord* parsed = line.parsed;
    // Hands out the record the job has already parsed, null when there is none; nothing is parsed
    // here.
    candidate.parse = [parsed] { return parsed; };
    candidate.time = line.time;
    candidate.sources = entry.sourceMask;
    const PredicateDecision decision = entry.predicate->evaluate(candidate);
    if (decision.truth != Truth::True) continue;
    report(hitOf(entry.id, decision, line));
  }
}

void LiveAlertEvaluator::prepare(std::int64_t now, const LocalToUtc& localToUtc) {
  for (Entry& entry : entries) {
    // Without a relative window the predicate does not depend on `now`, so it stays as compiled.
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
    // Read before install() below, which moves `predicate` away and leaves it null.
    evaluator->needsFields = evaluator->needsFields || predicate->recordParseCount > 0;
    evaluator->needsTime = evaluator->needsTime || predicate->timeCount > 0;
    install(entry, std::move(predicate));
    // Moving the entry keeps the literal's views valid: the predicate they point into stays in
    // place on the heap.
    evaluator->entries.push_back(std::move(entry));
  }
  return evaluator;
}

}  // namespace qv
