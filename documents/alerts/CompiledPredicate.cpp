#include "documents/alerts/CompiledPredicate.h"

#include <algorithm>

#include "core/base/Format.h"

namespace qv {

namespace {

constexpr const char* kInvalidPredicate = "invalid search predicate";

int costOf(const CompiledPredicate::Node& node) {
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
    default:
      return 5;
  }
}

class Compiler {
 public:
  Compiler(const LocalToUtc& localToUtc, std::u16string* failure)
      : localToUtc_(localToUtc), failure_(failure) {}

  std::optional<CompiledPredicate::Node> compile(const PredicateNode& node) {
    CompiledPredicate::Node out;
    out.kind = node.kind;
    out.negated = node.negated;
    switch (node.kind) {
      case PredicateKind::all:
      case PredicateKind::any:
        for (const PredicateNode& child : node.children) {
          auto compiled = compile(child);
          if (!compiled) return std::nullopt;
          out.children.push_back(std::move(*compiled));
        }
        std::stable_sort(out.children.begin(), out.children.end(),
                         [](const auto& a, const auto& b) { return costOf(a) < costOf(b); });
        return out;
      case PredicateKind::text:
      case PredicateKind::regex:
        return textCondition(node, std::move(out));
      case PredicateKind::field:
        ++number_;
        ++fields_;
        out.condition = node.field;
        out.matchCase = node.matchCase;
        return out;
      case PredicateKind::time:
        return timeCondition(node, std::move(out));
      case PredicateKind::source:
        ++number_;
        out.sourceIndex = node.source;
        return out;
      case PredicateKind::metric:
        return fail(u"a metric condition is evaluated over metric samples, not over log records");
      case PredicateKind::number:
        return fail(u"a number condition is not evaluated on live lines");
    }
    return fail(u"invalid");
  }

  std::uint64_t fields() const { return fields_; }
  std::uint64_t times() const { return times_; }

 private:
  std::optional<CompiledPredicate::Node> textCondition(const PredicateNode& node,
                                                       CompiledPredicate::Node out) {
    ++number_;
    std::u16string message;
    auto matcher = makeTextMatcher(node.text, node.kind == PredicateKind::regex, node.matchCase, &message);
    if (!matcher) return failNumbered(message.empty() ? u"invalid" : message);
    out.matcher = std::move(*matcher);
    out.literal = node.text;
    out.matchCase = node.matchCase;
    out.recordScope = node.scope == TextScope::record;
    return out;
  }

  std::optional<CompiledPredicate::Node> timeCondition(const PredicateNode& node,
                                                       CompiledPredicate::Node out) {
    ++number_;
    ++times_;
    if (node.last) return failNumbered(u"a relative time range is resolved when the search starts");
    out.window.fromLocal = node.from;
    out.window.toLocal = node.to;
    if (localToUtc_) {
      if (node.from) out.window.fromUtc = localToUtc_(*node.from);
      if (node.to) out.window.toUtc = localToUtc_(*node.to);
    }
    return out;
  }

  std::nullopt_t fail(std::u16string_view text) {
    ++number_;
    return failNumbered(text);
  }

  std::nullopt_t failNumbered(std::u16string_view text) {
    if (failure_ != nullptr) *failure_ = format(u"Condition {}: {}", number_, text);
    return std::nullopt;
  }

  const LocalToUtc& localToUtc_;
  std::u16string* failure_;
  std::uint64_t number_ = 0;
  std::uint64_t fields_ = 0;
  std::uint64_t times_ = 0;
};

// The condition a lone chain of one-child all groups leads to: its literal is required of every line
// the predicate accepts. A line-scope text or regex condition that is not negated gives one; a group of
// several children, a negated condition, a record-scope condition (the literal may stand on another
// line of the record) and every other kind give none.
std::optional<RequiredLiteral> deriveLeadingLiteral(const CompiledPredicate::Node* node) {
  while (node->kind == PredicateKind::all && !node->negated && node->children.size() == 1)
    node = &node->children[0];
  if (node->negated || node->recordScope) return std::nullopt;
  if (node->kind == PredicateKind::text) return requiredLiteralOfText(node->literal, node->matchCase);
  if (node->kind == PredicateKind::regex) return requiredLiteralOfRegex(node->literal, node->matchCase);
  return std::nullopt;
}

Truth negate(Truth truth) {
  switch (truth) {
    case Truth::True:
      return Truth::False;
    case Truth::False:
      return Truth::True;
    case Truth::Unknown:
      return Truth::Unknown;
  }
  return truth;
}

enum class TimeTest : std::uint8_t { before, inside, after, undated };

TimeTest testTimeWindow(const TimeWindow& window, const RecordTime& time) {
  std::optional<std::int64_t> from;
  std::optional<std::int64_t> to;
  switch (time.kind) {
    case TimeKind::instant:
      from = window.fromUtc;
      to = window.toUtc;
      break;
    case TimeKind::local:
      from = window.fromLocal;
      to = window.toLocal;
      break;
    case TimeKind::none:
    case TimeKind::timeOfDay:
      return window.fromLocal || window.toLocal ? TimeTest::undated : TimeTest::inside;
  }
  if (from && time.ticks < *from) return TimeTest::before;
  if (to && time.ticks >= *to) return TimeTest::after;
  return TimeTest::inside;
}

class Evaluation {
 public:
  Evaluation(const PredicateCandidate& candidate, PredicateDecision& decision)
      : candidate_(candidate), decision_(decision) {}

  Truth node(const CompiledPredicate::Node& node) {
    const Truth truth = plain(node);
    return node.negated ? negate(truth) : truth;
  }

 private:
  Truth plain(const CompiledPredicate::Node& node) {
    switch (node.kind) {
      case PredicateKind::all:
      case PredicateKind::any: {
        // An all group ends at its first false child, an any group at its first true one.
        const Truth decisive = node.kind == PredicateKind::all ? Truth::False : Truth::True;
        bool unknown = false;
        for (const auto& child : node.children) {
          const Truth truth = this->node(child);
          if (truth == decisive) return decisive;
          unknown = unknown || truth == Truth::Unknown;
        }
        if (unknown) return Truth::Unknown;
        return decisive == Truth::False ? Truth::True : Truth::False;
      }
      case PredicateKind::text:
      case PredicateKind::regex:
        return text(node);
      case PredicateKind::field:
        return field(node);
      case PredicateKind::time: {
        const TimeTest test = testTimeWindow(node.window, candidate_.time);
        if (test == TimeTest::undated) decision_.undated = true;
        return test == TimeTest::inside ? Truth::True : Truth::False;
      }
      case PredicateKind::source:
        return node.sourceIndex < 32 && (candidate_.sources >> node.sourceIndex & 1u) != 0 ? Truth::True
                                                                                           : Truth::False;
      default:
        return Truth::False;
    }
  }

  Truth text(const CompiledPredicate::Node& node) {
    const bool wholeRecord = node.recordScope && !candidate_.recordText.empty();
    auto match = node.matcher->find(wholeRecord ? candidate_.recordText : candidate_.line, 0);
    if (!match) return Truth::Unknown;
    if (!match->found) return Truth::False;
    if (!wholeRecord && !node.negated && !decision_.lineMatched) {
      decision_.lineMatched = true;
      decision_.matchBegin = match->begin;
      decision_.matchEnd = match->end;
    }
    return Truth::True;
  }

  Truth field(const CompiledPredicate::Node& node) {
    if (!parsedFetched_) {
      parsed_ = candidate_.parse ? candidate_.parse() : nullptr;
      parsedFetched_ = true;
    }
    if (parsed_ == nullptr) return Truth::False;
    const RecordField* field = parsed_->fieldByName(node.condition.field);
    ConditionSubject subject;
    if (field != nullptr) {
      subject.present = true;
      subject.value = field->value;
      subject.isNull = field->type == ValueType::Null;
      if (field->hasNumber) subject.number = field->number;
      subject.meaning = field->note;
    }
    return fieldConditionHolds(node.condition, subject, node.matchCase) ? Truth::True : Truth::False;
  }

  const PredicateCandidate& candidate_;
  PredicateDecision& decision_;
  const ParsedRecord* parsed_ = nullptr;
  bool parsedFetched_ = false;
};

}  // namespace

Result<CompiledPredicate> CompiledPredicate::compile(const PredicateNode& root, const LocalToUtc& localToUtc,
                                                     std::u16string* failure) {
  Compiler compiler(localToUtc, failure);
  auto node = compiler.compile(root);
  if (!node) return makeError(ErrorKind::InvalidArgument, kInvalidPredicate);
  CompiledPredicate predicate;
  predicate.fieldCount_ = compiler.fields();
  predicate.timeCount_ = compiler.times();
  predicate.root_ = std::make_shared<const Node>(std::move(*node));
  predicate.leadingLiteral_ = deriveLeadingLiteral(predicate.root_.get());
  return predicate;
}

PredicateDecision CompiledPredicate::evaluate(const PredicateCandidate& candidate) const {
  PredicateDecision decision;
  if (!root_) return decision;
  decision.truth = Evaluation(candidate, decision).node(*root_);
  if (decision.truth != Truth::True) decision.lineMatched = false;
  return decision;
}

}  // namespace qv
