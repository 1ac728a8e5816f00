/*
 * Compiles a tree of search conditions into nodes ready to run, and evaluates them on one
 * candidate at a time. Compiler numbers the nodes, builds their matchers and time windows, and
 * sorts each group so that cheap tests run first. Evaluation walks the tree with three answers,
 * True, False and Unknown, leaves a group once it is settled, and parses the record on first need.
 * explain visits every node instead, through the same condition code, and keeps its failure counts
 * apart from those of the search.
 */
#include "search/predicates/CompiledPredicate.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/regex/Regex.h"
#include "core/text/find/CharClass.h"
#include "formats/record/ParsedRecord.h"
#include "search/prefilter/RecordByteFilter.h"

namespace qv {

namespace {

using Node = CompiledPredicate::Node;

constexpr std::size_t kMaxNumberUnits = 64;
constexpr std::uint32_t kSourceBits = 32;

// What a record cache remembers for one text condition. kAbsentInPart is kept apart from kAbsent
// because a text missing from part of a record may stand in the rest, so the answer is Unknown and
// not False.
enum RecordSlot : std::uint8_t { kAbsent = 0, kFound = 1, kFailed = 2, kAbsentInPart = 3 };

// Cheap tests first, so that all groups fail on a source, time or plain text before a field is parsed
// or a regular expression runs.
int costOf(const Node& node) {
  switch (node.kind) {
    case PredicateKind::source:
      return 0;
    case PredicateKind::time:
      return 1;
    case PredicateKind::text:
      return 2;
    case PredicateKind::field:
      return 3;
    case PredicateKind::regex:
    case PredicateKind::number:
      return 4;
    // Nested groups go last, even one that holds a single source test.
    default:
      return 5;
  }
}

void narrowFrom(std::optional<std::int64_t>& into, const std::optional<std::int64_t>& bound) {
  if (bound && (!into || *bound > *into)) into = bound;
}

void narrowTo(std::optional<std::int64_t>& into, const std::optional<std::int64_t>& bound) {
  if (bound && (!into || *bound < *into)) into = bound;
}

// Intersects the windows bound by bound: 100 to 500 with 300 to 900 leaves 300 to 500. A missing
// bound leaves the other as it is, and windows that do not meet leave a start after their end.
void narrow(TimeWindow& into, const TimeWindow& window) {
  narrowFrom(into.fromLocal, window.fromLocal);
  narrowTo(into.toLocal, window.toLocal);
  narrowFrom(into.fromUtc, window.fromUtc);
  narrowTo(into.toUtc, window.toUtc);
}

class Compiler {
 public:
  Compiler(const LocalToUtc& localToUtc, CompiledPredicate& out) : localToUtc_(localToUtc), out_(out) {}

  std::optional<Node> compile(const PredicateNode& source) {
    Node node;
    node.kind = source.kind;
    // The index counts groups too and is taken before the children are compiled and sorted, so it
    // follows the tree as given: in all(text, any(time, field)) the nodes get 0, 1, 2, 3 and 4.
    // The number below counts conditions alone, from 1: text 1, time 2, field 3.
    node.index = out_.nodeCount++;
    if (source.isGroup()) return group(source, std::move(node));
    if (source.kind == PredicateKind::metric) {
      return fail(u"a metric condition is evaluated over metric samples, not over log records");
    }
    node.number = ++out_.conditionCount;
    switch (source.kind) {
      case PredicateKind::text:
      case PredicateKind::regex:
        return text(source, std::move(node));
      case PredicateKind::field:
        ++out_.recordParseCount;
        node.condition = source.field;
        node.condition.matchCase = source.matchCase;
        node.valueNumber = parseConditionNumber(source.field.value);
        return node;
      case PredicateKind::time:
        return time(source, std::move(node));
      case PredicateKind::source:
        node.sourceIndex = source.source;
        return node;
      case PredicateKind::number:
        return number(source, std::move(node));
      default:
        return fail(u"invalid");
    }
  }

  const std::u16string& failure() const { return failure_; }

 private:
  std::optional<Node> group(const PredicateNode& source, Node node) {
    for (const PredicateNode& child : source.children) {
      auto compiled = compile(child);
      if (!compiled) return std::nullopt;
      node.children.push_back(std::move(*compiled));
    }
    // Being stable, the sort keeps the given order among equals. Since a decision keeps the first
    // line match it meets, this order also settles which match is reported.
    std::stable_sort(node.children.begin(), node.children.end(),
                     [](const Node& a, const Node& b) { return costOf(a) < costOf(b); });
    return node;
  }

  std::optional<Node> text(const PredicateNode& source, Node node) {
    const bool regex = source.kind == PredicateKind::regex;
    SearchQuery query;
    query.text = source.text;
    query.regex = regex;
    query.matchCase = source.matchCase;
    query.wrap = false;
    auto matcher = makeTextMatcher(query);
    if (!matcher)
      return failCondition(node.number, matcher.problem().empty() ? u"invalid" : matcher.problem());
    node.matcher = std::move(*matcher);
    node.recordScope = source.scope == TextScope::record;
    if (node.recordScope) {
      // Slots are dense and count record-scope texts alone; each is a place in
      // PredicateRecordCache::slots.
      node.recordSlot = out_.recordTextCount++;
    } else {
      ++out_.lineTextCount;
    }
    // The literal is a text that must stand in whatever matches. A regular expression without case
    // gets none, and leadingLiteral then answers nothing.
    if (!regex) {
      node.literal = source.text;
      node.literalMatchCase = source.matchCase;
    } else if (source.matchCase) {
      node.literal = regexLiteralPrefix(source.text);  // every match begins with it
      node.literalMatchCase = true;
    }
    return node;
  }

  std::optional<Node> time(const PredicateNode& source, Node node) {
    ++out_.timeCount;
    if (source.last)
      return failCondition(node.number, u"a relative time range is resolved when the search starts");
    node.window.fromLocal = source.from;
    node.window.toLocal = source.to;
    if (localToUtc_) {
      if (source.from) node.window.fromUtc = localToUtc_(*source.from);
      if (source.to) node.window.toUtc = localToUtc_(*source.to);
    }
    return node;
  }

  std::optional<Node> number(const PredicateNode& source, Node node) {
    ++out_.recordParseCount;
    auto compiled = compileFieldExtraction(source.number.extraction);
    if (!compiled)
      return failCondition(node.number, compiled.problem().empty() ? u"invalid" : compiled.problem());
    node.compiledValue = std::make_shared<CompiledFieldExtraction>(std::move(*compiled));
    node.extraction = source.number.extraction;
    node.op = source.number.op;
    node.threshold = source.number.value;
    node.scale = source.number.scale;
    return node;
  }

  std::nullopt_t failCondition(std::uint64_t number, std::u16string_view text) {
    failure_ = format(u"Condition {}: {}", number, text);
    return std::nullopt;
  }

  // A metric condition makes no node: it takes the next condition number for the message only.
  std::nullopt_t fail(std::u16string_view text) { return failCondition(out_.conditionCount + 1, text); }

  const LocalToUtc& localToUtc_;
  CompiledPredicate& out_;
  std::u16string failure_;
};

// The time window of the top-level time conditions: the root's own, or those of an all root's direct
// children.
void computeWindow(CompiledPredicate& predicate) {
  const Node& root = *predicate.root;
  auto take = [&](const Node& node) {
    if (node.kind != PredicateKind::time) return;
    narrow(predicate.window, node.window);
    predicate.hasWindow = true;
  };
  take(root);
  // Below an any, a candidate outside the time range can still match by another branch, so its
  // windows are not taken. Those of a nested all are left out too, which merely makes the window
  // wider than it could be.
  if (root.kind == PredicateKind::all) {
    for (const Node& child : root.children) take(child);
  }
}

}  // namespace

std::optional<double> readExtractedNumber(std::u16string_view text) {
  text = trimWhitespace(text);
  if (text.empty() || text.size() > kMaxNumberUnits) return std::nullopt;
  if (text.front() == u'+') text.remove_prefix(1);
  // Only decimal characters pass, so "nan", "0x10" and "1,000" are no numbers, while "1e3" goes on
  // to the parser.
  const bool plain = std::all_of(text.begin(), text.end(), [](char16_t c) {
    return isAsciiDigit(c) || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E';
  });
  if (!plain) return std::nullopt;
  return parseConditionNumber(text);
}

namespace {

bool compare(CompareOp op, double left, double right) {
  switch (op) {
    case CompareOp::gt:
      return left > right;
    case CompareOp::ge:
      return left >= right;
    case CompareOp::lt:
      return left < right;
    case CompareOp::le:
      return left <= right;
    case CompareOp::eq:
      return left == right;
    case CompareOp::ne:
      return !(left == right);  // also when either side is not a number
  }
  return false;
}

// An Unknown child matters only while nothing has settled the group: all of False and Unknown is
// False, all of True and Unknown is Unknown. With no children, all is True and any is False.
Truth combine(PredicateKind kind, bool anyFalse, bool anyTrue, bool anyUnknown) {
  if (kind == PredicateKind::all) return anyFalse ? Truth::False : anyUnknown ? Truth::Unknown : Truth::True;
  return anyTrue ? Truth::True : anyUnknown ? Truth::Unknown : Truth::False;
}

// One evaluation: the candidate, the decision being filled, the failure counters and the parsed record,
// fetched on first need.
class Evaluation {
 public:
  Evaluation(const PredicateCandidate& candidate, std::vector<std::uint64_t>& failures, bool recordPass)
      : candidate_(candidate), failures_(failures), recordPass_(recordPass) {}

  PredicateDecision decision;

  Truth node(const Node& n) {
    switch (n.kind) {
      case PredicateKind::all:
      case PredicateKind::any:
        return group(n);
      default:
        return condition(n);
    }
  }

  Truth condition(const Node& n) {
    switch (n.kind) {
      case PredicateKind::text:
      case PredicateKind::regex:
        // A record-scope text with no record at hand falls back to the candidate's own texts.
        return n.recordScope && candidate_.record ? recordText(n) : lineText(n);
      case PredicateKind::field:
        return field(n);
      case PredicateKind::time:
        return time(n);
      case PredicateKind::source:
        // sources is a bit set: 5 holds indexes 0 and 2. The bound is tested first because
        // shifting by the full width is undefined.
        return n.sourceIndex < kSourceBits && ((candidate_.sources >> n.sourceIndex) & 1u) != 0
                   ? Truth::True
                   : Truth::False;
      case PredicateKind::number:
        return number(n);
      default:
        return Truth::False;
    }
  }

 private:
  // Ends as soon as the answer is known.
  Truth group(const Node& n) {
    const bool all = n.kind == PredicateKind::all;
    bool unknown = false;
    for (const Node& child : n.children) {
      const Truth truth = node(child);
      // Unknown does not end the loop, as a later child may still settle the group.
      if (truth == (all ? Truth::False : Truth::True)) return truth;
      unknown = unknown || truth == Truth::Unknown;
    }
    return combine(n.kind, false, false, unknown);
  }

  Truth recordText(const Node& n) {
    PredicateRecordCache& record = *candidate_.record;
    if (record.slots.size() <= n.recordSlot)
      record.slots.resize(n.recordSlot + 1, PredicateRecordCache::kNotComputed);
    // Bound after the resize, which may move the storage. Candidates sharing this cache search the
    // record text once, and a failure is counted once.
    std::uint8_t& slot = record.slots[n.recordSlot];
    if (slot == PredicateRecordCache::kNotComputed) {
      auto match = n.matcher->find(record.text, 0);
      if (!match) {
        ++failures_[n.number - 1];
        slot = kFailed;
      } else {
        slot = match->found ? kFound : record.partial ? kAbsentInPart : kAbsent;
      }
    }
    switch (slot) {
      case kFound:
        return Truth::True;
      case kAbsent:
        return Truth::False;
      case kAbsentInPart:
        // Tells this Unknown apart from that of a failed expression.
        decision.recordIncomplete = true;
        return Truth::Unknown;
      default:
        return Truth::Unknown;
    }
  }

  Truth lineText(const Node& n) {
    // In the record pass the line-scope texts are False; a record-scope text that came here for
    // want of a record is still sought.
    if (recordPass_ && !n.recordScope) return Truth::False;
    bool failed = false;
    for (std::size_t i = 0; i < candidate_.texts.size(); ++i) {
      auto match = n.matcher->find(candidate_.texts[i], 0);
      if (!match) {
        ++failures_[n.number - 1];
        failed = true;
        // One failed text does not end the search, since a hit in a later one still gives True.
        continue;
      }
      if (!match->found) continue;
      if (!decision.lineMatched) {
        decision.lineMatched = true;
        decision.lineIndex = i;
        decision.matchBegin = match->begin;
        decision.matchEnd = match->end;
      }
      return Truth::True;
    }
    // Not finding the text proves nothing when a search failed or the candidate is partial.
    return failed || candidate_.partial ? Truth::Unknown : Truth::False;
  }

  Truth field(const Node& n) {
    const ParsedRecord* record = parsed();
    const RecordField* matched = nullptr;
    if (!record || !n.condition.test(*record, &matched, n.valueNumber)) return Truth::False;
    // An empty value has nothing to mark, so the place stays open for a later field condition.
    if (!decision.fieldMatched && matched && matched->valueEnd > matched->valueBegin) {
      decision.fieldMatched = true;
      decision.fieldBegin = matched->valueBegin;
      decision.fieldEnd = matched->valueEnd;
    }
    return Truth::True;
  }

  Truth time(const Node& n) {
    const TimePlace place = testTimeWindow(n.window, candidate_.time);
    // An undated candidate fails the condition like one outside the window, but the decision keeps
    // the difference.
    if (place == TimePlace::undated) decision.undated = true;
    return place == TimePlace::inside ? Truth::True : Truth::False;
  }

  Truth number(const Node& n) {
    ExtractionContext context;
    if (n.extraction.input != ExtractionInput::Text) context.record = parsed();
    // Just the first of the candidate's texts is read for a number, unlike a text condition, which
    // goes through them in turn.
    if (!candidate_.texts.empty()) context.text = candidate_.texts.front();
    std::u16string value;
    switch (extractReferencedValue(*n.compiledValue, KeyComparison::Exact, context, &value)) {
      case ExtractionResult::ExtractorFailed:
        ++failures_[n.number - 1];
        return Truth::Unknown;
      case ExtractionResult::NoValue:
        return candidate_.partial ? Truth::Unknown : Truth::False;
      case ExtractionResult::Value:
        break;
    }
    const std::optional<double> read = readExtractedNumber(value);
    // A value that is no number gives False for every operator, != included.
    if (!read) return Truth::False;
    // The scale applies to the value read: "1500" with a scale of 0.001 is 1.5, which passes > 1.
    return compare(n.op, *read * n.scale, n.threshold) ? Truth::True : Truth::False;
  }

  const ParsedRecord* parsed() {
    if (!fetched_) {
      // Kept apart from record_, since null is a possible answer and must not cause a second
      // parse.
      fetched_ = true;
      record_ = candidate_.parse ? candidate_.parse() : nullptr;
    }
    return record_;
  }

  const PredicateCandidate& candidate_;
  std::vector<std::uint64_t>& failures_;
  bool recordPass_;
  bool fetched_ = false;
  const ParsedRecord* record_ = nullptr;
};

// Every child evaluated (no early end), every verdict stored by the node's index.
Truth explainNode(const Node& n, Evaluation& evaluation, const PredicateCandidate& candidate,
                  std::vector<CompiledPredicate::NodeVerdict>& verdicts) {
  // verdicts has its full size beforehand and does not grow here, so this reference outlasts the
  // recursion.
  CompiledPredicate::NodeVerdict& verdict = verdicts[n.index];
  if (n.kind == PredicateKind::all || n.kind == PredicateKind::any) {
    bool anyFalse = false;
    bool anyTrue = false;
    bool anyUnknown = false;
    for (const Node& child : n.children) {
      const Truth truth = explainNode(child, evaluation, candidate, verdicts);
      anyFalse = anyFalse || truth == Truth::False;
      anyTrue = anyTrue || truth == Truth::True;
      anyUnknown = anyUnknown || truth == Truth::Unknown;
    }
    verdict.truth = combine(n.kind, anyFalse, anyTrue, anyUnknown);
    return verdict.truth;
  }
  // Cleared for each condition, since a decision keeps its first match and would otherwise lend it
  // to the next condition.
  evaluation.decision = {};
  const Truth truth = evaluation.condition(n);
  const PredicateDecision& detail = evaluation.decision;
  verdict.truth = truth;
  if (truth == Truth::True) {
    verdict.lineMatched = detail.lineMatched;
    verdict.matchBegin = detail.matchBegin;
    verdict.matchEnd = detail.matchEnd;
    verdict.fieldMatched = detail.fieldMatched;
    verdict.fieldBegin = detail.fieldBegin;
    verdict.fieldEnd = detail.fieldEnd;
  }
  verdict.undated = detail.undated;
  verdict.recordIncomplete = truth == Truth::Unknown && detail.recordIncomplete;
  verdict.wholeRecord = n.recordScope && candidate.record != nullptr;
  return truth;
}

}  // namespace

Checked<CompiledPredicate> CompiledPredicate::compile(const PredicateNode& root,
                                                      const LocalToUtc& localToUtc) {
  CompiledPredicate predicate;
  Compiler compiler(localToUtc, predicate);
  auto compiled = compiler.compile(root);
  if (!compiled) return Refusal{compiler.failure()};
  predicate.root = std::make_shared<const Node>(std::move(*compiled));
  // Needs the final conditionCount, hence after compiling. Held by pointer, so that evaluate can
  // count into it although it is const.
  predicate.failures = std::make_shared<std::vector<std::uint64_t>>(predicate.conditionCount, 0);
  computeWindow(predicate);
  return predicate;
}

PredicateDecision CompiledPredicate::evaluate(const PredicateCandidate& candidate, bool recordPass) const {
  if (!root) return {};
  // Though const, an evaluation counts failures and uses the matchers' scratch state, so one
  // compiled tree serves one thread at a time.
  Evaluation evaluation(candidate, *failures, recordPass);
  const Truth truth = evaluation.node(*root);
  PredicateDecision decision = evaluation.decision;
  decision.truth = truth;
  // A match found by one condition means nothing when the whole tree is not True; undated and
  // recordIncomplete stay, as they can explain the answer.
  if (truth != Truth::True) {
    decision.lineMatched = false;
    decision.fieldMatched = false;
  }
  return decision;
}

std::vector<CompiledPredicate::NodeVerdict> CompiledPredicate::explain(
    const PredicateCandidate& candidate) const {
  // Filled by node index, so the verdicts follow the tree as given and not the sorted one.
  std::vector<NodeVerdict> verdicts(nodeCount);
  if (!root) return verdicts;
  // Explaining never changes the counters the search reads.
  std::vector<std::uint64_t> privateFailures(conditionCount, 0);
  Evaluation evaluation(candidate, privateFailures, false);
  explainNode(*root, evaluation, candidate, verdicts);
  return verdicts;
}

std::shared_ptr<const RecordByteFilter> CompiledPredicate::byteFilter(const FormatContext& format) const {
  return makeRecordByteFilter(*this, format);
}

std::optional<CompiledPredicate::LeadingLiteral> CompiledPredicate::leadingLiteral() const {
  const Node* node = root.get();
  // An all with a single child demands just what the child does, so all(all(text)) gives the text.
  // With two or more children nothing is answered.
  while (node && node->kind == PredicateKind::all && node->children.size() == 1)
    node = &node->children.front();
  // A record-scope text need not be on the line itself.
  if (!node || node->recordScope || node->literal.empty()) return std::nullopt;
  if (node->kind != PredicateKind::text && node->kind != PredicateKind::regex) return std::nullopt;
  return LeadingLiteral{node->literal, node->literalMatchCase};
}

}  // namespace qv
