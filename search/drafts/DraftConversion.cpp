/*
 * Converts a search definition into a draft of editable texts and such a draft back into a
 * definition. draftOf walks the predicate trees with conditionOfPredicate and writes times, field
 * conditions and delays as text a person could have typed. definitionOf trims and parses those
 * texts again through predicateOfCondition, sharing one DraftConversion that carries the condition
 * number, the path in the tree, the step and the first problem found. Conversion goes on after a
 * problem, but its result is then dropped in favour of the problem. validateDefinition runs only
 * on a draft that converted without one.
 */
#include "search/drafts/DraftConversion.h"

#include "core/base/Format.h"
#include "core/text/find/CharClass.h"
#include "core/text/numbers/DurationText.h"
#include "search/checks/DefinitionChecks.h"
#include "search/definition/DefinitionTexts.h"
#include "search/describe/DefinitionDescription.h"
#include "search/describe/DescriptionTexts.h"
#include "search/drafts/DraftTime.h"

namespace qv {

namespace {

std::u16string_view trimmedBlanks(std::u16string_view text) {
  return trimIf(text, isSpaceOrTab);
}

void trimInPlace(std::u16string& text) {
  text = std::u16string(trimmedBlanks(text));
}

// Keeps the first problem, so the order of conversion decides which one the user sees. It reads
// the numbering and path as they stand, so it must be called while its condition is being
// converted; the message then begins like "Step 2, condition 3: ".
void noteConditionProblem(DraftConversion& conversion, std::u16string_view reason) {
  if (conversion.problem) return;
  DefinitionProblem problem;
  problem.message = format(u"{} {}: {}", conversion.prefix, conversion.conditions, reason);
  problem.path = conversion.path;
  problem.step = conversion.step;
  conversion.problem = std::move(problem);
}

// For the delay fields of a step, not its conditions, which the window flag records. `step` counts
// from 0, while the message texts count from 1.
void noteStepProblem(std::optional<DefinitionProblem>& problem, std::u16string message, std::int32_t step) {
  if (problem) return;
  problem.emplace();
  problem->message = std::move(message);
  problem->step = step;
  problem->window = true;
}

void timeConditionOf(const PredicateNode& node, DraftCondition& condition) {
  if (node.last) {
    // The span goes into the From text because timePredicateOf looks for a relative range there.
    condition.fromText = u"last " + relativeSpanText(*node.last);
    return;
  }
  if (node.from) condition.fromText = shortLocalTime(*node.from);
  if (node.to) condition.toText = shortLocalTime(*node.to);
}

void fieldPredicateOf(DraftConversion& conversion, const DraftCondition& condition, PredicateNode& node) {
  const std::u16string_view text = trimmedBlanks(condition.text);
  if (text.empty()) return noteConditionProblem(conversion, kEmptyFieldConditionReason);
  auto parsed = parseFieldCondition(text);
  if (!parsed) return noteConditionProblem(conversion, kUnreadableFieldConditionReason);
  // Replaces the whole node, so nothing set on it earlier survives. After a problem the node keeps
  // just its kind.
  node = PredicateNode::fromCondition(std::move(*parsed), condition.matchCase);
}

// One bound typed as a time; `label` is "From" or "To".
std::optional<std::int64_t> draftBound(DraftConversion& conversion, std::u16string_view text,
                                       std::u16string_view label) {
  DraftTimeReading reading = parseDraftTime(text, conversion.today);
  // A blank bound is no problem and stays open; only text that cannot be read as a time is
  // reported.
  if (!reading.ticks && !reading.empty)
    noteConditionProblem(conversion, format(u"{}: {}", label, reading.message));
  return reading.ticks;
}

void timePredicateOf(DraftConversion& conversion, const DraftCondition& condition, PredicateNode& node) {
  // Tried before the fixed times, as a relative span in From covers the whole range and leaves no
  // place for a To.
  if (auto last = parseRelativeRange(condition.fromText)) {
    node.last = last;
    if (!trimmedBlanks(condition.toText).empty()) noteConditionProblem(conversion, kRelativeFromWithToReason);
    return;
  }
  node.from = draftBound(conversion, condition.fromText, u"From");
  node.to = draftBound(conversion, condition.toText, u"To");
}

void conditionPredicateOf(DraftConversion& conversion, const DraftCondition& condition, PredicateNode& node) {
  // Counted before the condition is read, so numbers in messages start at 1. Groups do not pass
  // through here and take no number.
  ++conversion.conditions;
  switch (condition.kind) {
    case PredicateKind::text:
    case PredicateKind::regex:
      node.text = condition.text;
      node.matchCase = condition.matchCase;
      node.scope = condition.scope;
      return;
    case PredicateKind::field:
      return fieldPredicateOf(conversion, condition, node);
    case PredicateKind::time:
      return timePredicateOf(conversion, condition, node);
    case PredicateKind::source:
      node.source = condition.source;
      return;
    case PredicateKind::metric:
      // A metric condition in a draft holds only its description, which is not parsed back, so a
      // draft that contains one cannot become a definition.
      return noteConditionProblem(conversion, kMetricConditionReason);
    case PredicateKind::number:
      node.number = NumberCondition{condition.extraction, condition.op, condition.value, condition.scale};
      return;
    case PredicateKind::all:
    case PredicateKind::any:
      return;
  }
}

// Starts the numbering and the path of another tree; a problem already found stays.
PredicateNode convertTree(DraftConversion& conversion, const DraftCondition& root, std::u16string prefix,
                          std::int32_t step) {
  conversion.prefix = std::move(prefix);
  conversion.step = step;
  conversion.conditions = 0;
  conversion.path.clear();
  return predicateOfCondition(conversion, root);
}

SequenceStep sequenceStepOf(DraftConversion& conversion, const DraftStep& draftStep, std::int32_t index) {
  SequenceStep step;
  step.sources = draftStep.sources;
  step.predicate =
      convertTree(conversion, draftStep.condition, format(u"Step {}, condition", index + 1), index);
  // The first step has no step before it to measure a delay from, so its delay texts are ignored.
  if (index == 0) return step;
  step.earliest = parseStepDelay(draftStep.earliestText, u"Earliest", index, conversion.problem);
  // Checked here because parseStepDelay takes blank text as 0 without a problem. That suits
  // Earliest, but Latest has to be given: for index 1 the message asks for the delay after step 1.
  if (trimmedBlanks(draftStep.latestText).empty()) {
    noteStepProblem(conversion.problem,
                    format(u"Step {}: set Latest - the longest delay after step {}", index + 1, index),
                    index);
  }
  step.latest = parseStepDelay(draftStep.latestText, u"Latest", index, conversion.problem);
  return step;
}

// Works on its own copy, so the caller's draft keeps the text as typed.
std::vector<CorrelationPart> trimmedCorrelation(std::vector<CorrelationPart> parts) {
  for (auto& part : parts) {
    trimInPlace(part.name);
    for (auto& mapping : part.mappings) trimInPlace(mapping.field);
  }
  return parts;
}

}  // namespace

SearchDraft draftOf(const SearchDefinition& definition) {
  SearchDraft draft;
  draft.sources = definition.sources;
  if (!definition.sequence) {
    draft.condition = conditionOfPredicate(definition.predicate);
    return draft;
  }
  draft.isSequence = true;
  // In a sequence the definition's top predicate applies to every step, so it goes to everyStep
  // and not to the single condition. definitionOf reverses this.
  draft.everyStep = conditionOfPredicate(definition.predicate);
  const auto& steps = definition.sequence->steps;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    DraftStep step;
    step.sources = steps[i].sources;
    step.condition = conditionOfPredicate(steps[i].predicate);
    // Only later steps get delay texts, matching sequenceStepOf, which reads none for the first.
    if (i > 0) {
      step.earliestText = formatShortDuration(steps[i].earliest);
      step.latestText = formatShortDuration(steps[i].latest);
    }
    draft.steps.push_back(std::move(step));
  }
  draft.correlation = definition.sequence->correlation;
  return draft;
}

// Copies the settings shared by all kinds first, then what the kind needs, and calls itself for
// the children of a group. Kinds that are edited as text get a form that predicateOfCondition can
// parse.
DraftCondition conditionOfPredicate(const PredicateNode& node) {
  DraftCondition condition;
  condition.kind = node.kind;
  condition.matchCase = node.matchCase;
  condition.scope = node.scope;
  condition.source = node.source;
  switch (node.kind) {
    case PredicateKind::all:
    case PredicateKind::any:
      condition.children.reserve(node.children.size());
      for (const auto& child : node.children) condition.children.push_back(conditionOfPredicate(child));
      break;
    case PredicateKind::text:
    case PredicateKind::regex:
      condition.text = node.text;
      break;
    case PredicateKind::field:
      condition.text = operatorText(node.field);
      break;
    case PredicateKind::time:
      timeConditionOf(node, condition);
      break;
    case PredicateKind::number:
      condition.extraction = node.number.extraction;
      condition.op = node.number.op;
      condition.value = node.number.value;
      condition.scale = node.number.scale;
      // This text is for reading only. The way back uses the four fields above, so changing the
      // text alone does not change the condition.
      condition.text = describePredicate(node, nullptr, false);
      break;
    case PredicateKind::metric:
      condition.text = describePredicate(node, nullptr, false);
      break;
    case PredicateKind::source:
      break;
  }
  return condition;
}

// Rebuilds one node and its subtree. Single conditions go to conditionPredicateOf, and groups call
// this again for each child in order, which also fixes the order of numbering.
PredicateNode predicateOfCondition(DraftConversion& conversion, const DraftCondition& condition) {
  PredicateNode node;
  node.kind = condition.kind;
  if (!condition.isGroup()) {
    conditionPredicateOf(conversion, condition, node);
    return node;
  }
  node.children.reserve(condition.children.size());
  for (std::size_t i = 0; i < condition.children.size(); ++i) {
    // The path holds child positions from the root, and a problem copies it as it stands: {1, 0}
    // is the first child of the second child. Each push needs its pop, or later siblings would
    // report a wrong place.
    conversion.path.push_back(static_cast<std::uint16_t>(i));
    node.children.push_back(predicateOfCondition(conversion, condition.children[i]));
    conversion.path.pop_back();
  }
  return node;
}

// Returns 0 both for blank and for unreadable text; only the second leaves a problem, so the
// caller must check `problem` before it trusts a 0.
std::int64_t parseStepDelay(std::u16string_view text, std::u16string_view fieldName, std::int32_t step,
                            std::optional<DefinitionProblem>& problem) {
  if (trimmedBlanks(text).empty()) return 0;
  if (auto ticks = parseDuration(text)) return *ticks;
  noteStepProblem(
      problem,
      format(u"Step {}: {} is not a delay - write 10 s, 1.5 s, 500 ms, 2 min or 1 h", step + 1, fieldName),
      step);
  return 0;
}

std::variant<SearchDefinition, DefinitionProblem> definitionOf(const SearchDraft& draft, std::int64_t today) {
  SearchDefinition definition;
  definition.sources = draft.sources;
  // Trims the copied sources, not the draft's. The sources of sequence steps are taken over as
  // they are.
  for (auto& source : definition.sources) {
    trimInPlace(source.path);
    trimInPlace(source.include);
    trimInPlace(source.exclude);
  }
  DraftConversion conversion;
  conversion.today = today;
  if (!draft.isSequence) {
    // Step -1 marks a condition that belongs to no single step.
    definition.predicate = convertTree(conversion, draft.condition, u"Condition", -1);
  } else {
    // Converted before the steps, so a problem here is reported ahead of one in any step.
    definition.predicate = convertTree(conversion, draft.everyStep, u"Every step, condition", -1);
    SequenceDefinition sequence;
    for (std::size_t i = 0; i < draft.steps.size(); ++i) {
      sequence.steps.push_back(sequenceStepOf(conversion, draft.steps[i], static_cast<std::int32_t>(i)));
    }
    sequence.correlation = trimmedCorrelation(draft.correlation);
    definition.sequence = std::move(sequence);
  }
  // Must come before validation: a failed conversion leaves gaps such as a delay of 0, and
  // validation could then complain about those instead of the text the user typed.
  if (conversion.problem) return std::move(*conversion.problem);
  if (auto problem = validateDefinition(definition)) return std::move(*problem);
  return definition;
}

}  // namespace qv
