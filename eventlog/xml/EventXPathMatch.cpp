/*
 * Compiles an XPath query into a tree of nodes and evaluates that tree against the parsed XML of
 * an event. QueryParser reads the text by recursive descent, from or down to single operands, and
 * stops at the first error. Evaluator walks the finished tree: a path selects a set of elements or
 * attributes, and the other nodes reduce values to true or false. The tree holds copies of its
 * texts and is not changed by matching, so one compiled query serves many documents one after
 * another.
 */
#include "eventlog/xml/EventXPathMatch.h"

#include <optional>
#include <vector>

#include "eventlog/history/SystemTimeText.h"
#include "eventlog/xml/EventXmlFields.h"

namespace qv {

// One node of the compiled query; the kind decides which of the fields below are used. Or, And and
// Compare have two operands and Not has one, while a Path keeps its parts in steps.
struct EventXPathMatch::Node {
  enum class Kind { Or, And, Not, Compare, Path, Text, Number };
  struct Step {
    std::u16string name;  // "*" for any element
    bool attribute = false;
    // Conditions in brackets, each tested with the element found by this step as its context.
    std::vector<std::unique_ptr<Node>> predicates;
  };
  Kind kind = Kind::Path;
  std::u16string op;
  std::vector<std::unique_ptr<Node>> operands;
  std::vector<Step> steps;
  // A number keeps its source text too, because comparisons work on texts.
  std::u16string text;
  double number = 0;
};

namespace {

using Node = EventXPathMatch::Node;
// Counts the orExpr calls open at one time, which bounds the parser's recursion. The whole query
// takes one, so 63 nested parentheses, not() calls or predicates still pass.
constexpr std::size_t kMaxQueryNesting = 64;

bool isQueryNameStart(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c > 0x7F;
}

bool isQueryNameUnit(char16_t c) {
  return isQueryNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' || c == u':';
}

// Each grammar method returns a node, or null once fail has stored a sentence. A caller that gets
// null must return null at once, since the position is then of no use.
class QueryParser {
 public:
  explicit QueryParser(std::u16string_view text) : text_(text) {}

  Checked<std::unique_ptr<Node>> run() {
    auto node = orExpr();
    skip();
    // A complete expression may end before the text does, as in "a = b = c", where the second "="
    // is left over.
    if (node && pos_ != text_.size()) fail(u"unexpected text at position " + position());
    if (!error_.empty() || !node) return Refusal{error_};
    return node;
  }

 private:
  std::u16string position() const {
    std::u16string digits;
    // Writes the position counted from 1, putting each lower digit in first and the higher ones
    // before it.
    for (std::size_t n = pos_ + 1; n > 0; n /= 10) digits.insert(digits.begin(), char16_t(u'0' + n % 10));
    return digits;
  }

  std::unique_ptr<Node> fail(std::u16string message) {
    // The first error is kept, as it lies nearest to the cause; callers further up may report
    // their own afterwards.
    if (error_.empty()) error_ = std::move(message);
    return nullptr;
  }

  void skip() {
    while (pos_ < text_.size() &&
           (text_[pos_] == u' ' || text_[pos_] == u'\t' || text_[pos_] == u'\n' || text_[pos_] == u'\r')) {
      ++pos_;
    }
  }

  bool keyword(std::u16string_view word) {
    skip();
    if (!text_.substr(pos_).starts_with(word)) return false;
    const std::size_t after = pos_ + word.size();
    // A word that goes on is a name: "order" must not be read as "or" followed by "der".
    if (after < text_.size() && isQueryNameUnit(text_[after])) return false;
    pos_ = after;
    return true;
  }

  bool punct(char16_t c) {
    skip();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  // Reads a chain of operands joined by one word and groups it from the left: "a or b or c"
  // becomes (a or b) or c. As andExpr is the operand of or, and binds tighter.
  std::unique_ptr<Node> binary(Node::Kind kind, std::u16string_view word,
                               std::unique_ptr<Node> (QueryParser::*next)()) {
    auto left = (this->*next)();
    if (!left) return nullptr;
    while (keyword(word)) {
      auto right = (this->*next)();
      if (!right) return nullptr;
      auto node = std::make_unique<Node>();
      node->kind = kind;
      node->operands.push_back(std::move(left));
      node->operands.push_back(std::move(right));
      left = std::move(node);
    }
    return left;
  }

  std::unique_ptr<Node> orExpr() {
    if (++depth_ > kMaxQueryNesting) return fail(u"the query is nested too deeply");
    auto node = binary(Node::Kind::Or, u"or", &QueryParser::andExpr);
    --depth_;
    return node;
  }
  std::unique_ptr<Node> andExpr() { return binary(Node::Kind::And, u"and", &QueryParser::compare); }

  std::unique_ptr<Node> compare() {
    auto left = operand();
    if (!left) return nullptr;
    skip();
    // The two-character operators must come before "<" and ">". Otherwise "<=" would be taken as
    // "<" and the "=" would be refused as an operand.
    static constexpr std::u16string_view kOps[] = {u"!=", u"<=", u">=", u"=", u"<", u">"};
    for (std::u16string_view op : kOps) {
      if (!text_.substr(pos_).starts_with(op)) continue;
      pos_ += op.size();
      auto right = operand();
      if (!right) return nullptr;
      auto node = std::make_unique<Node>();
      node->kind = Node::Kind::Compare;
      node->op = std::u16string(op);
      node->operands.push_back(std::move(left));
      node->operands.push_back(std::move(right));
      return node;
    }
    // Without an operator the operand stands for itself, as a path that tests for existence does.
    return left;
  }

  std::unique_ptr<Node> operand() {
    skip();
    if (pos_ >= text_.size()) return fail(u"the query ends too early");
    const char16_t c = text_[pos_];
    if (c == u'(') {
      ++pos_;
      auto inner = orExpr();
      if (!inner) return nullptr;
      if (!punct(u')')) return fail(u"a '(' without its ')'");
      return inner;
    }
    if (c == u'\'' || c == u'"') {
      // There is no escape inside a literal; a text holding one kind of quote has to be enclosed
      // in the other.
      const std::size_t close = text_.find(c, pos_ + 1);
      if (close == std::u16string_view::npos) return fail(u"a text without its closing quote");
      auto node = std::make_unique<Node>();
      node->kind = Node::Kind::Text;
      node->text = std::u16string(text_.substr(pos_ + 1, close - pos_ - 1));
      pos_ = close + 1;
      return node;
    }
    if (c >= u'0' && c <= u'9') {
      auto node = std::make_unique<Node>();
      node->kind = Node::Kind::Number;
      const std::size_t begin = pos_;
      while (pos_ < text_.size() && ((text_[pos_] >= u'0' && text_[pos_] <= u'9') || text_[pos_] == u'.'))
        ++pos_;
      node->text = std::u16string(text_.substr(begin, pos_ - begin));
      double value = 0;
      // Zero until the point is seen, then the weight of the last digit read. For "1.5" the value
      // goes from 1 to 1 + 5 * 0.1, and a second point finds the scale set and is refused.
      double scale = 0;
      for (char16_t d : node->text) {
        if (d == u'.') {
          if (scale != 0) return fail(u"a malformed number");
          scale = 1;
        } else if (scale != 0) {
          scale /= 10;
          value += (d - u'0') * scale;
        } else {
          value = value * 10 + (d - u'0');
        }
      }
      node->number = value;
      return node;
    }
    // Has to be tried before path(), which would take "not" for an element name.
    if (keyword(u"not")) {
      if (!punct(u'(')) return fail(u"not needs '('");
      auto inner = orExpr();
      if (!inner) return nullptr;
      if (!punct(u')')) return fail(u"a '(' without its ')'");
      auto node = std::make_unique<Node>();
      node->kind = Node::Kind::Not;
      node->operands.push_back(std::move(inner));
      return node;
    }
    return path();
  }

  // Reads steps separated by "/". An attribute ends the path, since nothing lies below it, and it
  // takes no predicates. A leading "/" or a "//" is refused because each step must begin with a
  // name, "*" or "@".
  std::unique_ptr<Node> path() {
    auto node = std::make_unique<Node>();
    node->kind = Node::Kind::Path;
    do {
      skip();
      Node::Step step;
      if (pos_ < text_.size() && text_[pos_] == u'@') {
        step.attribute = true;
        ++pos_;
      }
      if (pos_ < text_.size() && text_[pos_] == u'*') {
        step.name = u"*";
        ++pos_;
      } else {
        if (pos_ >= text_.size() || !isQueryNameStart(text_[pos_]))
          return fail(u"unsupported query syntax at position " + position());
        const std::size_t begin = pos_;
        while (pos_ < text_.size() && isQueryNameUnit(text_[pos_])) ++pos_;
        step.name = std::u16string(text_.substr(begin, pos_ - begin));
        // Prefixes are dropped, because the evaluator compares local names: "e:System" finds any
        // System element.
        const std::size_t colon = step.name.find(u':');
        if (colon != std::u16string::npos) step.name = step.name.substr(colon + 1);
      }
      // not() was handled in operand(), so a name followed by "(" is a function outside the
      // subset.
      if (punct(u'(')) return fail(u"the function " + step.name + u"() is not supported");
      while (!step.attribute && punct(u'[')) {
        auto predicate = orExpr();
        if (!predicate) return nullptr;
        if (!punct(u']')) return fail(u"a '[' without its ']'");
        step.predicates.push_back(std::move(predicate));
      }
      node->steps.push_back(std::move(step));
    } while (!node->steps.back().attribute && punct(u'/'));
    return node;
  }

  // Must outlive the parser, but not the nodes, which copy what they need.
  std::u16string_view text_;
  std::size_t pos_ = 0;
  std::size_t depth_ = 0;
  std::u16string error_;
};

// A node of the event: an element, or one attribute of it. The document node has no element.
struct Item {
  // UINT32_MAX stands for the document node, the parent of the root element. An attribute item
  // keeps the index of its element as well.
  std::uint32_t element = UINT32_MAX;
  const EventXmlAttribute* attribute = nullptr;
};

// The result of a node. At most one of isSet, isNumber and isText is true; with none of them the
// value is the boolean.
struct Value {
  bool isSet = false;
  std::vector<Item> items;
  bool boolean = false;
  bool isNumber = false;
  bool isText = false;
  double number = 0;
  std::u16string text;
};

// Holds a reference to the document, which must stay unchanged while a test runs because items
// point at its attributes.
class Evaluator {
 public:
  explicit Evaluator(const EventXmlDocument& doc) : doc_(doc) {}

  bool test(const Node& node, Item context) { return truth(eval(node, context)); }

 private:
  // A set is true when it holds anything, even an element with empty text; a number when it is not
  // zero; a text when it is not empty.
  bool truth(const Value& v) const {
    if (v.isSet) return !v.items.empty();
    if (v.isNumber) return v.number != 0;
    if (v.isText) return !v.text.empty();
    return v.boolean;
  }

  std::u16string itemText(Item item) const {
    if (item.attribute != nullptr)
      return decodeXmlText(doc_, item.attribute->valueStart, item.attribute->valueEnd);
    if (item.element == UINT32_MAX) return {};
    return xmlElementText(doc_, doc_.elements[item.element]).text;
  }

  Value eval(const Node& node, Item context) {
    Value v;
    switch (node.kind) {
      case Node::Kind::Or:
        v.boolean = test(*node.operands[0], context) || test(*node.operands[1], context);
        return v;
      case Node::Kind::And:
        v.boolean = test(*node.operands[0], context) && test(*node.operands[1], context);
        return v;
      case Node::Kind::Not:
        v.boolean = !test(*node.operands[0], context);
        return v;
      case Node::Kind::Text:
        v.isText = true;
        v.text = node.text;
        return v;
      case Node::Kind::Number:
        v.isNumber = true;
        v.number = node.number;
        v.text = node.text;
        return v;
      case Node::Kind::Compare:
        v.boolean = compare(eval(*node.operands[0], context), eval(*node.operands[1], context), node.op);
        return v;
      case Node::Kind::Path:
        v.isSet = true;
        v.items = select(node, context);
        return v;
    }
    return v;
  }

  // Walks the steps from the context, replacing the current set by what each step finds below it.
  // An empty set stays empty to the end, so a missing element gives no items rather than an error.
  std::vector<Item> select(const Node& path, Item context) {
    std::vector<Item> current{context};
    for (const Node::Step& step : path.steps) {
      std::vector<Item> next;
      for (Item item : current) {
        if (item.attribute != nullptr) continue;
        if (step.attribute) {
          if (item.element == UINT32_MAX) continue;
          for (const EventXmlAttribute& a : doc_.elements[item.element].attributes) {
            if (step.name == u"*" || a.localName == step.name) next.push_back({item.element, &a});
          }
          continue;
        }
        // The document node has one child, the root at index 0. This is why a query starts with
        // the root's own name or "*": in "*[System]" the star takes the root and System is sought
        // among its children.
        const auto children =
            item.element == UINT32_MAX ? std::vector<std::uint32_t>{0} : doc_.elements[item.element].children;
        // Counts the children that carry the step's name, from 1 and anew under each parent, so
        // "Data[2]" means the second Data child and not the second child.
        std::size_t position = 0;
        for (std::uint32_t child : children) {
          if (step.name != u"*" && doc_.elements[child].localName != step.name) continue;
          ++position;
          if (passes(step, {child, nullptr}, position)) next.push_back({child, nullptr});
        }
      }
      current = std::move(next);
    }
    return current;
  }

  bool passes(const Node::Step& step, Item item, std::size_t position) {
    for (const auto& predicate : step.predicates) {
      const Value v = eval(*predicate, item);
      // A number as predicate is a position; any other value is tested for truth.
      if (v.isNumber ? v.number != static_cast<double>(position) : !truth(v)) return false;
    }
    return true;
  }

  static bool ordered(int order, std::u16string_view op) {
    if (op == u"=") return order == 0;
    if (op == u"!=") return order != 0;
    if (op == u"<") return order < 0;
    if (op == u"<=") return order <= 0;
    if (op == u">") return order > 0;
    // The one operator left is ">=".
    return order >= 0;
  }

  static std::optional<double> numberOf(std::u16string_view text) {
    if (const auto whole = parseEventNumber(text)) return static_cast<double>(*whole);
    return std::nullopt;
  }

  // Compares as numbers when asked to, else as times when both texts are times, else by code
  // units. The choice matters: 10 is greater than 9 as a number, but "10" sorts before "9" as
  // text.
  static bool compareTexts(const std::u16string& a, const std::u16string& b, std::u16string_view op,
                           bool numeric) {
    if (numeric) {
      const auto x = numberOf(a);
      const auto y = numberOf(b);
      // A text that is no number differs from any number and has no order, so "!=" alone holds.
      if (!x || !y) return op == u"!=";
      return ordered(*x < *y ? -1 : (*x > *y ? 1 : 0), op);
    }
    const auto t = parseSystemTime(a);
    const auto u = parseSystemTime(b);
    if (t && u) return ordered(*t < *u ? -1 : (*t > *u ? 1 : 0), op);
    return ordered(a.compare(b) < 0 ? -1 : (a == b ? 0 : 1), op);
  }

  bool compare(const Value& a, const Value& b, std::u16string_view op) {
    // One number literal is enough to have both sides read as numbers.
    const bool numeric = a.isNumber || b.isNumber;
    std::vector<std::u16string> left;
    std::vector<std::u16string> right;
    texts(a, left);
    texts(b, right);
    // One matching pair suffices. With the values a and b, both = 'a' and != 'a' hold; with an
    // empty set no comparison holds, not even "!=".
    for (const auto& x : left) {
      for (const auto& y : right) {
        if (compareTexts(x, y, op, numeric)) return true;
      }
    }
    return false;
  }

  void texts(const Value& v, std::vector<std::u16string>& out) const {
    if (v.isSet) {
      for (Item item : v.items) out.push_back(itemText(item));
    } else if (v.isNumber || v.isText) {
      out.push_back(v.text);
    } else {
      out.push_back(v.boolean ? u"true" : u"false");
    }
  }

  const EventXmlDocument& doc_;
};

}  // namespace

// These are defined here because unique_ptr needs the complete Node to delete it, and the header
// merely declares that type.
EventXPathMatch::EventXPathMatch() = default;
EventXPathMatch::~EventXPathMatch() = default;
EventXPathMatch::EventXPathMatch(EventXPathMatch&&) noexcept = default;
EventXPathMatch& EventXPathMatch::operator=(EventXPathMatch&&) noexcept = default;

Checked<std::unique_ptr<EventXPathMatch>> EventXPathMatch::compile(std::u16string_view xpath) {
  auto match = std::make_unique<EventXPathMatch>();
  std::size_t begin = 0;
  std::size_t end = xpath.size();
  while (begin < end && (xpath[begin] == u' ' || xpath[begin] == u'\t')) ++begin;
  while (end > begin && (xpath[end - 1] == u' ' || xpath[end - 1] == u'\t')) --end;
  const std::u16string_view text = xpath.substr(begin, end - begin);
  // Leaves root_ null, which is the mark for a query that matches all.
  if (text.empty() || text == u"*") return match;
  auto root = QueryParser(text).run();
  if (!root) return root.refusal();
  match->root_ = std::move(*root);
  return match;
}

bool EventXPathMatch::matchesAll() const {
  return root_ == nullptr;
}

bool EventXPathMatch::matches(const EventXmlDocument& document) const {
  if (root_ == nullptr) return true;
  // The evaluator reads element 0 as the root, so there must be one.
  if (document.elements.empty()) return false;
  return Evaluator(document).test(*root_, Item{});
}

}  // namespace qv
