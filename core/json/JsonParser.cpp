#include "core/json/JsonParser.h"

#include <limits>
#include <vector>

#include "core/json/JsonEscape.h"
#include "core/text/find/CharClass.h"
#include "core/text/utf/Utf.h"

namespace qv {

namespace {

// A fault of the parser. The context is "parseJson: " and the message for people, which
// jsonParseMessage gives back.
struct Fault {
  ErrorKind kind;
  const char* context;
};

constexpr std::string_view kContextPrefix = "parseJson: ";

constexpr Fault kTooLarge{ErrorKind::LimitExceeded, "parseJson: Record too large to inspect"};
constexpr Fault kTrailingData{ErrorKind::InvalidData, "parseJson: Unexpected data after JSON value"};
constexpr Fault kTooDeep{ErrorKind::LimitExceeded, "parseJson: Nesting too deep"};
constexpr Fault kTooManyValues{ErrorKind::LimitExceeded, "parseJson: Too many values"};
constexpr Fault kUnexpectedEnd{ErrorKind::InvalidData, "parseJson: Unexpected end of JSON"};
constexpr Fault kUnexpectedCharacter{ErrorKind::InvalidData, "parseJson: Unexpected character"};
constexpr Fault kExpectedString{ErrorKind::InvalidData, "parseJson: Expected string"};
constexpr Fault kExpectedColon{ErrorKind::InvalidData, "parseJson: Expected ':'"};
constexpr Fault kExpectedObjectSeparator{ErrorKind::InvalidData, "parseJson: Expected ',' or '}'"};
constexpr Fault kExpectedArraySeparator{ErrorKind::InvalidData, "parseJson: Expected ',' or ']'"};
constexpr Fault kControlCharacter{ErrorKind::InvalidData, "parseJson: Control character in string"};
constexpr Fault kUnterminatedString{ErrorKind::InvalidData, "parseJson: Unterminated string"};
constexpr Fault kBadUnicodeEscape{ErrorKind::InvalidData, "parseJson: Bad \\u escape"};
constexpr Fault kBadEscape{ErrorKind::InvalidData, "parseJson: Bad escape sequence"};
constexpr Fault kInvalidNumber{ErrorKind::InvalidData, "parseJson: Invalid number"};

// Where a parse stopped and why.
struct Failure {
  const Fault* fault;
  std::uint64_t offset;
};

// Node offsets are 32-bit, so no text may be longer whatever a caller allows.
constexpr std::uint64_t kLongestParsableText = std::numeric_limits<std::uint32_t>::max();

// Nodes a parse no longer needs, kept for the next one with their texts' and children's buffers, so that
// parsing line after line of varying shape allocates nothing once warm. Each spare is a single node: its
// children are spares of their own. Bounded, so that one large text does not pin its memory.
class SpareNodes {
 public:
  // Moves `children[from...]` and everything below them in, as far as the bounds allow, and drops the
  // rest from `children`.
  void takeFrom(std::vector<JsonNode>& children, std::size_t from) {
    const std::size_t first = nodes_.size();
    for (std::size_t i = from; i < children.size(); ++i) keep(children[i]);
    // Newly kept nodes hand on their own children; `nodes_` may grow while it is walked.
    for (std::size_t i = first; i < nodes_.size(); ++i) {
      for (std::size_t c = 0; c < nodes_[i].children.size(); ++c) keep(nodes_[i].children[c]);
      nodes_[i].children.clear();
    }
    children.erase(children.begin() + static_cast<std::ptrdiff_t>(from), children.end());
  }

  // A fresh `Null` node at the end of `children`, a kept one where there is one.
  JsonNode& appendTo(std::vector<JsonNode>& children) {
    if (nodes_.empty()) return children.emplace_back();
    units_ -= unitsOf(nodes_.back());
    JsonNode& node = children.emplace_back(std::move(nodes_.back()));
    nodes_.pop_back();
    node.reset();
    return node;
  }

 private:
  static constexpr std::size_t kMaxNodes = 4'096;
  static constexpr std::size_t kMaxUnits = 262'144;  // texts and child slots, in UTF-16 units

  static std::size_t unitsOf(const JsonNode& node) {
    return node.key.capacity() + node.text.capacity() +
           node.children.capacity() * (sizeof(JsonNode) / sizeof(char16_t));
  }

  // A node that does not fit is left where it is, to be destroyed with its subtree.
  void keep(JsonNode& node) {
    const std::size_t units = unitsOf(node);
    if (nodes_.size() == kMaxNodes || units > kMaxUnits - units_) return;
    units_ += units;
    nodes_.push_back(std::move(node));
  }

  std::vector<JsonNode> nodes_;
  std::size_t units_ = 0;
};

// An open container: the node being filled and how many of its children this parse has used.
struct Frame {
  JsonNode* node;
  std::size_t used;
  std::uint64_t depth;
};

// Containers are kept on an explicit stack, so nesting costs heap, not call stack: a text nested
// deeper than the limit is refused without ever recursing.
class Parser {
 public:
  Parser(std::u16string_view text, const JsonLimits& limits, std::vector<Frame>& open, SpareNodes& spares)
      : text_(text), limits_(limits), open_(open), spares_(spares) {}

  std::optional<Failure> run(JsonNode& root);

 private:
  enum class Step { Value, Member, Element, AfterValue };

  std::optional<Failure> fail(const Fault& fault) const { return Failure{&fault, pos_}; }
  bool atEnd() const { return pos_ >= text_.size(); }
  bool at(char16_t c) const { return pos_ < text_.size() && text_[pos_] == c; }
  void skipBlanks() {
    while (pos_ < text_.size() && isJsonSpace(text_[pos_])) ++pos_;
  }
  std::uint32_t offset() const { return static_cast<std::uint32_t>(pos_); }

  JsonNode& nextChild(Frame& frame);
  void close(Frame& frame);
  std::optional<Failure> readValue(JsonNode& node, std::uint64_t depth, Step& next);
  std::optional<Failure> readMember(Frame& frame, JsonNode*& target);
  std::optional<Failure> readString(std::u16string& out);
  std::optional<Failure> readNumber(JsonNode& node);
  std::optional<Failure> readLiteral(JsonNode& node);
  std::optional<Failure> afterValue(Step& next);

  std::u16string_view text_;
  const JsonLimits& limits_;
  std::vector<Frame>& open_;
  SpareNodes& spares_;
  std::size_t pos_ = 0;
  std::uint64_t values_ = 0;
};

std::optional<Failure> Parser::run(JsonNode& root) {
  if (text_.size() > limits_.maxLength || text_.size() > kLongestParsableText) {
    return Failure{&kTooLarge, 0};
  }
  root.reset();
  open_.clear();
  skipBlanks();

  JsonNode* target = &root;
  std::uint64_t depth = 0;
  Step step = Step::Value;
  for (;;) {
    std::optional<Failure> failure;
    switch (step) {
      case Step::Value:
        failure = readValue(*target, depth, step);
        break;
      case Step::Member:
        failure = readMember(open_.back(), target);
        depth = open_.back().depth + 1;
        step = Step::Value;
        break;
      case Step::Element:
        target = &nextChild(open_.back());
        depth = open_.back().depth + 1;
        step = Step::Value;
        break;
      case Step::AfterValue:
        if (open_.empty()) {
          skipBlanks();
          if (!atEnd()) return fail(kTrailingData);
          return std::nullopt;
        }
        failure = afterValue(step);
        break;
    }
    if (failure) return failure;
  }
}

// A member or element met again is reset and filled in place, so that its text and children keep
// their allocations from the earlier parse.
JsonNode& Parser::nextChild(Frame& frame) {
  auto& children = frame.node->children;
  if (frame.used < children.size()) {
    JsonNode& child = children[frame.used++];
    child.reset();
    return child;
  }
  ++frame.used;
  return spares_.appendTo(children);
}

void Parser::close(Frame& frame) {
  auto& children = frame.node->children;
  if (frame.used < children.size()) spares_.takeFrom(children, frame.used);
  frame.node->valueEnd = offset();
}

std::optional<Failure> Parser::readValue(JsonNode& node, std::uint64_t depth, Step& next) {
  if (depth > limits_.maxDepth) return fail(kTooDeep);
  if (++values_ > limits_.maxValues) return fail(kTooManyValues);
  skipBlanks();
  if (atEnd()) return fail(kUnexpectedEnd);
  node.valueStart = offset();

  const char16_t c = text_[pos_];
  if (c == u'{' || c == u'[') {
    const bool isObject = c == u'{';
    node.kind = isObject ? JsonKind::Object : JsonKind::Array;
    ++pos_;
    skipBlanks();
    if (at(isObject ? u'}' : u']')) {
      ++pos_;
      spares_.takeFrom(node.children, 0);
      node.valueEnd = offset();
      next = Step::AfterValue;
    } else {
      open_.push_back({&node, 0, depth});
      next = isObject ? Step::Member : Step::Element;
    }
    return std::nullopt;
  }

  std::optional<Failure> failure;
  if (c == u'"') {
    node.kind = JsonKind::String;
    ++pos_;
    failure = readString(node.text);
  } else if (c == u'-' || isAsciiDigit(c)) {
    failure = readNumber(node);
  } else {
    failure = readLiteral(node);
  }
  if (failure) return failure;
  spares_.takeFrom(node.children, 0);
  node.valueEnd = offset();
  next = Step::AfterValue;
  return std::nullopt;
}

std::optional<Failure> Parser::readMember(Frame& frame, JsonNode*& target) {
  skipBlanks();
  JsonNode& child = nextChild(frame);
  target = &child;
  child.keyStart = offset();
  if (!at(u'"')) return fail(kExpectedString);
  ++pos_;
  if (auto failure = readString(child.key)) return failure;
  child.keyEnd = offset();
  child.hasKey = true;
  skipBlanks();
  if (!at(u':')) return fail(kExpectedColon);
  ++pos_;
  return std::nullopt;
}

std::optional<Failure> Parser::afterValue(Step& next) {
  Frame& frame = open_.back();
  const bool isObject = frame.node->kind == JsonKind::Object;
  skipBlanks();
  if (at(u',')) {
    ++pos_;
    next = isObject ? Step::Member : Step::Element;
    return std::nullopt;
  }
  if (at(isObject ? u'}' : u']')) {
    ++pos_;
    close(frame);
    open_.pop_back();
    next = Step::AfterValue;
    return std::nullopt;
  }
  return fail(isObject ? kExpectedObjectSeparator : kExpectedArraySeparator);
}

// After the opening quote. Escape failures point at their backslash.
std::optional<Failure> Parser::readString(std::u16string& out) {
  out.clear();
  const std::size_t size = text_.size();
  for (;;) {
    const std::size_t runStart = pos_;
    while (pos_ < size) {
      const char16_t c = text_[pos_];
      if (c == u'"' || c == u'\\' || c < 0x20) break;
      ++pos_;
    }
    out.append(text_.data() + runStart, pos_ - runStart);
    if (pos_ == size) return fail(kUnterminatedString);

    const char16_t c = text_[pos_];
    if (c == u'"') {
      ++pos_;
      return std::nullopt;
    }
    if (c < 0x20) return fail(kControlCharacter);
    if (pos_ + 1 == size) {
      pos_ = size;
      return fail(kUnterminatedString);
    }
    const char16_t letter = text_[pos_ + 1];
    if (const std::optional<char16_t> value = json::shortEscapeValue(letter)) {
      out.push_back(*value);
    } else if (letter == u'u') {
      if (size - pos_ < 6) return fail(kBadUnicodeEscape);
      unsigned unit = 0;
      for (std::size_t i = 2; i < 6; ++i) {
        const int digit = hexDigitValue(text_[pos_ + i]);
        if (digit < 0) return fail(kBadUnicodeEscape);
        unit = unit * 16 + static_cast<unsigned>(digit);
      }
      // Stored as it is: surrogate halves are neither paired nor checked.
      out.push_back(static_cast<char16_t>(unit));
      pos_ += 6;
      continue;
    } else {
      return fail(kBadEscape);
    }
    pos_ += 2;
  }
}

// The spelling is kept as written; leading zeros are accepted.
std::optional<Failure> Parser::readNumber(JsonNode& node) {
  const std::size_t start = pos_;
  const auto digits = [this] {
    if (atEnd() || !isAsciiDigit(text_[pos_])) return false;
    while (pos_ < text_.size() && isAsciiDigit(text_[pos_])) ++pos_;
    return true;
  };
  if (at(u'-')) ++pos_;
  if (!digits()) return fail(kInvalidNumber);
  if (at(u'.')) {
    ++pos_;
    if (!digits()) return fail(kInvalidNumber);
  }
  if (at(u'e') || at(u'E')) {
    ++pos_;
    if (at(u'+') || at(u'-')) ++pos_;
    if (!digits()) return fail(kInvalidNumber);
  }
  node.kind = JsonKind::Number;
  node.text.assign(text_.data() + start, pos_ - start);
  return std::nullopt;
}

std::optional<Failure> Parser::readLiteral(JsonNode& node) {
  static constexpr struct {
    std::u16string_view spelling;
    JsonKind kind;
  } kLiterals[] = {{u"true", JsonKind::Boolean}, {u"false", JsonKind::Boolean}, {u"null", JsonKind::Null}};
  const std::u16string_view rest = text_.substr(pos_);
  for (const auto& literal : kLiterals) {
    if (rest.starts_with(literal.spelling)) {
      node.kind = literal.kind;
      node.text.assign(literal.spelling);
      pos_ += literal.spelling.size();
      return std::nullopt;
    }
  }
  return fail(kUnexpectedCharacter);
}

}  // namespace

Status parseJsonInto(std::u16string_view text, const JsonLimits& limits, JsonNode& root,
                     std::uint64_t* stoppedAt) {
  // The stack of open containers is kept per thread, so that parsing line after line allocates nothing
  // for it in the steady state.
  thread_local std::vector<Frame> open;
  thread_local SpareNodes spares;
  Parser parser(text, limits, open, spares);
  const auto failure = parser.run(root);
  open.clear();
  if (!failure) return ok();
  if (stoppedAt) *stoppedAt = failure->offset;
  return makeError(failure->fault->kind, failure->fault->context);
}

std::u16string jsonParseMessage(const Error& error) {
  if (error.context == nullptr) return {};
  const std::string_view context(error.context);
  if (!context.starts_with(kContextPrefix)) return {};
  return asciiToUtf16(context.substr(kContextPrefix.size()));
}

JsonParseResult parseJson(std::u16string_view text, const JsonLimits& limits) {
  JsonParseResult result;
  JsonNode root;
  std::uint64_t stoppedAt = 0;
  if (auto parsed = parseJsonInto(text, limits, root, &stoppedAt); !parsed) {
    result.error.assign(jsonParseMessage(parsed.error()));
    result.errorOffset = stoppedAt;
  } else {
    result.node = std::move(root);
  }
  return result;
}

}  // namespace qv
