/*
 * Turns JSON nodes into FieldExtraction values and back into JSON text. Reading uses one
 * ExtractionReader per call: keywords become enum codes by their position in two tables,
 * type-checking helpers copy the other members, and the first fault stores a sentence and travels
 * up as false until the refusal is taken. Absent members keep their defaults, which lets the
 * writer leave out empty texts, zeros and a false flag. Whether a method has the members it needs
 * is not checked here, nor is a pattern compiled.
 */
#include "formats/extraction/FieldExtractionJson.h"

#include <optional>

#include "core/base/Format.h"

namespace qv {

namespace {

// Positions are the codes of ExtractionInput: read() casts an index to the enum and the writer
// indexes with the code, so the order must follow the enum.
constexpr std::u16string_view kInputs[] = {u"field", u"message", u"text"};
// In the order of ExtractionMethod: "pathSegment" stands at 5, the code of PathSegment. A method
// added to the enum needs its keyword at the same position, or the writer would index past the
// end.
constexpr std::u16string_view kMethods[] = {u"whole",     u"regex",       u"after",         u"delimited",
                                            u"substring", u"pathSegment", u"queryParameter"};

// Compares exactly, so "Field" does not find "field". The index is narrowed to a byte, which
// limits a table to 256 names.
template <std::size_t N>
std::optional<std::uint8_t> indexOf(const std::u16string_view (&names)[N], std::u16string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<std::uint8_t>(i);
  }
  return std::nullopt;
}

// Holds a view of the context, whose text must outlive the reader. The sentence is moved out by
// refusal(), so take it once, after a read() that answered false.
class ExtractionReader {
 public:
  explicit ExtractionReader(std::u16string_view context) : context_(context) {}

  // The sentence of the fault that made read() answer false.
  Refusal refusal() { return Refusal{std::move(error_)}; }

  bool read(const JsonNode& object, FieldExtraction& out) {
    if (object.kind != JsonKind::Object) return fail(u"a field extraction must be an object");
    // Defaults for absent members: {"field": "status"} reads as the whole of the field "status".
    std::u16string input = u"field";
    std::u16string method = u"whole";
    if (!text(object, u"input", input) || !text(object, u"extract", method)) return false;
    auto inputCode = indexOf(kInputs, input);
    if (!inputCode) return fail(format(u"unknown input \"{}\"", input));
    auto methodCode = indexOf(kMethods, method);
    if (!methodCode) return fail(format(u"unknown extractor \"{}\"", method));
    out.input = static_cast<ExtractionInput>(*inputCode);
    out.extract = static_cast<ExtractionMethod>(*methodCode);
    // The chain stops at the first helper that fails, so the stored sentence is about the first
    // faulty member in this order.
    if (!text(object, u"field", out.field) || !text(object, u"name", out.name) ||
        !text(object, u"pattern", out.pattern) || !text(object, u"group", out.group) ||
        !text(object, u"text", out.text) || !number(object, u"index", out.index) ||
        !number(object, u"length", out.length)) {
      return false;
    }
    // "name" names the field too, unless it is the query parameter's.
    if (out.field.empty() && out.extract != ExtractionMethod::QueryParameter) out.field = out.name;
    if (const JsonNode* flag = JsonNode::member(object, u"case")) {
      if (flag->kind != JsonKind::Boolean) return fail(u"\"case\" must be true or false");
      out.caseSensitive = flag->text == u"true";
    }
    return normalisations(object, out.normalize);
  }

 private:
  bool fail(std::u16string_view message) {
    error_ = format(u"{}: {}", context_, message);
    return false;
  }

  // An absent member is no fault and leaves `value` as it was. A member that is present must be a
  // string, though it may be empty.
  bool text(const JsonNode& object, std::u16string_view name, std::u16string& value) {
    const JsonNode* member = JsonNode::member(object, name);
    if (!member) return true;
    if (member->kind != JsonKind::String) return fail(format(u"\"{}\" must be a text", name));
    value = member->text;
    return true;
  }

  bool number(const JsonNode& object, std::u16string_view name, std::uint32_t& value) {
    const JsonNode* member = JsonNode::member(object, name);
    if (!member) return true;
    std::uint64_t parsed = 0;
    // Seven digits are enough for the limit of 1,000,000 and keep the sum at or below 9,999,999,
    // so it cannot overflow. "-1", "1.5" and "1e3" fail the digit test; "1000001" passes it and
    // fails the limit.
    bool digits = member->kind == JsonKind::Number && !member->text.empty() && member->text.size() <= 7;
    for (std::size_t i = 0; digits && i < member->text.size(); ++i) {
      char16_t c = member->text[i];
      digits = c >= u'0' && c <= u'9';
      parsed = parsed * 10 + (c - u'0');
    }
    if (!digits || parsed > kMaxExtractionNumber) {
      return fail(format(u"\"{}\" must be a whole number from 0 to {}", name, kMaxExtractionNumber));
    }
    value = static_cast<std::uint32_t>(parsed);
    return true;
  }

  bool normalisations(const JsonNode& object, std::vector<Normalization>& out) {
    const JsonNode* list = JsonNode::member(object, u"normalize");
    if (!list) return true;
    if (list->kind != JsonKind::Array) return fail(u"\"normalize\" must be a list");
    // Checked before a step is read, so a list that is too long is refused for its length even if
    // its steps are faulty too.
    if (list->children.size() > kMaxNormalisations) {
      return fail(format(u"at most {} normalizations are allowed", kMaxNormalisations));
    }
    for (const JsonNode& step : list->children) {
      if (step.kind != JsonKind::Object) return fail(u"a normalization must be an object");
      std::u16string op;
      Normalization normalisation;
      // A missing "op" leaves the keyword empty, and the lookup then refuses it as unknown. "text"
      // is accepted beside every operation.
      if (!text(step, u"op", op) || !text(step, u"text", normalisation.text)) return false;
      auto code = fieldNormalizationFromKeyword(op);
      if (!code) return fail(format(u"unknown normalization \"{}\"", op));
      normalisation.op = *code;
      out.push_back(std::move(normalisation));
    }
    return true;
  }

  std::u16string_view context_;
  std::u16string error_;
};

}  // namespace

Checked<std::vector<FieldExtraction>> readFieldExtractions(const JsonNode& node,
                                                           std::u16string_view context) {
  ExtractionReader reader(context);
  std::vector<FieldExtraction> out;
  // Everything but an array goes to read(), which refuses what is not an object.
  if (node.kind != JsonKind::Array) {
    FieldExtraction extraction;
    if (!reader.read(node, extraction)) return reader.refusal();
    out.push_back(std::move(extraction));
    return out;
  }
  // An empty array gives an empty list, not a refusal, so callers that need a value must check for
  // that. One faulty element refuses the whole array.
  for (const JsonNode& element : node.children) {
    FieldExtraction extraction;
    if (!reader.read(element, extraction)) return reader.refusal();
    out.push_back(std::move(extraction));
  }
  return out;
}

void writeFieldExtraction(JsonWriter& writer, const FieldExtraction& extraction) {
  writer.comma();
  writer.text += u'{';
  // `first` is set after each opening bracket and cleared after each closing one, so that comma()
  // separates siblings but puts nothing before the first.
  writer.first = true;
  writer.member(u"input", kInputs[static_cast<std::size_t>(extraction.input)]);
  writer.memberIfNotEmpty(u"field", extraction.field);
  writer.member(u"extract", kMethods[static_cast<std::size_t>(extraction.extract)]);
  writer.memberIfNotEmpty(u"pattern", extraction.pattern);
  writer.memberIfNotEmpty(u"group", extraction.group);
  if (extraction.caseSensitive) writer.boolMemberText(u"case", true);
  writer.memberIfNotEmpty(u"text", extraction.text);
  writer.memberIfNotEmpty(u"name", extraction.name);
  if (extraction.index != 0) writer.numberMember(u"index", extraction.index);
  if (extraction.length != 0) writer.numberMember(u"length", extraction.length);
  if (!extraction.normalize.empty()) {
    writer.key(u"normalize");
    writer.text += u'[';
    writer.first = true;
    for (const auto& step : extraction.normalize) {
      writer.comma();
      writer.text += u'{';
      writer.first = true;
      writer.member(u"op", fieldNormalizationKeyword(step.op));
      writer.memberIfNotEmpty(u"text", step.text);
      writer.text += u'}';
      writer.first = false;
    }
    writer.text += u']';
  }
  writer.text += u'}';
  writer.first = false;
}

}  // namespace qv
