/*
 * Cuts one value out of a record or line and brings it to a form that can be compared as a key.
 * compileFieldExtraction checks a definition once and builds its regex. extractReferencedValue
 * then picks the input, narrows it to a view with a take function or the regex, runs the
 * normalisation steps on a per-thread copy and lets the comparison kind settle the final spelling.
 * An empty result counts as no value, and a regex that fails to run is reported apart from one
 * that finds nothing.
 */
#include "formats/extraction/FieldExtraction.h"

#include <unicode/uchar.h>

#include "core/base/Format.h"
#include "core/regex/Regex.h"
#include "core/text/find/CaseText.h"
#include "core/text/find/CharClass.h"
#include "formats/record/ParsedRecord.h"

namespace qv {

namespace {

// The pattern's capture, matched by the dialect's PCRE2 settings.
class RegexCaptureExtractor final : public CaptureExtractor {
 public:
  explicit RegexCaptureExtractor(CaptureRegex regex) : regex_(std::move(regex)) {}
  Result<std::optional<CaptureRange>> extract(std::u16string_view text) override {
    return regex_.extract(text);
  }

 private:
  CaptureRegex regex_;
};

// Where an "after" value stops, besides white space.
bool endsAfterValue(char16_t c) {
  constexpr std::u16string_view kStops = u",;&\"'<>()[]{}|";
  return isBlankChar(c) || kStops.find(c) != std::u16string_view::npos;
}

// With marker "id=", "user ID=42, ok" gives "42". One occurrence is tried, and a blank right
// behind the marker, as in "id= 42", yields an empty text that extractReferencedValue turns into
// no value.
std::optional<std::u16string_view> takeAfter(std::u16string_view value, std::u16string_view marker) {
  const auto at = findIgnoreCase(value, marker);
  if (!at) return std::nullopt;
  std::size_t begin = *at + marker.size();
  std::size_t end = begin;
  while (end < value.size() && !endsAfterValue(value[end])) ++end;
  return value.substr(begin, end - begin);
}

// Parts count from 1, and 0 behaves like 1 because the loop is not entered. For "a,b,c" split at
// "," with index 2, begin moves to 2 and the next separator is at 3, giving "b"; too high an index
// gives none, while adjacent separators give an empty part.
std::optional<std::u16string_view> takeDelimited(std::u16string_view value, std::u16string_view separator,
                                                 std::uint32_t index) {
  if (separator.empty()) return std::nullopt;
  std::size_t begin = 0;
  for (std::uint32_t part = 1; part < index; ++part) {
    std::size_t at = value.find(separator, begin);
    if (at == std::u16string_view::npos) return std::nullopt;
    begin = at + separator.size();
  }
  std::size_t end = value.find(separator, begin);
  if (end == std::u16string_view::npos) end = value.size();
  return value.substr(begin, end - begin);
}

// The index counts units from 0 here, unlike parts and path segments. On "abcdef", index 2 with
// length 3 gives "cde"; length 0, or one past the end, gives "cdef".
std::optional<std::u16string_view> takeSubstring(std::u16string_view value, std::uint32_t index,
                                                 std::uint32_t length) {
  if (index >= value.size()) return std::nullopt;
  // Comparing length with what is left avoids adding index and length, which could wrap in 32
  // bits.
  std::size_t left = value.size() - index;
  return value.substr(index, length == 0 || length > left ? left : length);
}

// Segments count from 1 and a run of slashes separates once: "/a//b?x=1" with index 2 gives "b",
// the query being cut off before the count.
std::optional<std::u16string_view> takePathSegment(std::u16string_view value, std::uint32_t index) {
  std::size_t start = 0;
  std::size_t scheme = value.find(u"://");
  if (scheme != std::u16string_view::npos) {
    // Skips the three units of "://" and then the host up to the next slash; without such a slash
    // there is no path to count in.
    start = value.find(u'/', scheme + 3);
    if (start == std::u16string_view::npos) return std::nullopt;
  }
  std::size_t end = value.find_first_of(u"?#", start);
  std::u16string_view path =
      value.substr(start, (end == std::u16string_view::npos ? value.size() : end) - start);
  std::uint32_t count = 0;
  std::size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && path[i] == u'/') ++i;
    if (i == path.size()) break;
    std::size_t segmentEnd = path.find(u'/', i);
    if (segmentEnd == std::u16string_view::npos) segmentEnd = path.size();
    if (++count == index) return path.substr(i, segmentEnd - i);
    i = segmentEnd;
  }
  if (index == 0 && count == 0) return value;
  return std::nullopt;
}

// The first pair with the name wins: "/p?a=1&ID=7#top" gives "7" for "id". Text without a "?" is
// read as a bare query, and the value is returned as it stands, with percent escapes left in.
std::optional<std::u16string_view> takeQueryParameter(std::u16string_view value, std::u16string_view name) {
  std::size_t question = value.find(u'?');
  std::u16string_view query = question == std::u16string_view::npos ? value : value.substr(question + 1);
  query = query.substr(0, query.find(u'#'));
  while (!query.empty()) {
    std::size_t amp = query.find(u'&');
    std::u16string_view pair = query.substr(0, amp);
    query = amp == std::u16string_view::npos ? std::u16string_view() : query.substr(amp + 1);
    std::size_t equals = pair.find(u'=');
    if (equals != std::u16string_view::npos && equalsIgnoreCase(pair.substr(0, equals), name)) {
      return pair.substr(equals + 1);
    }
  }
  return std::nullopt;
}

std::u16string_view sourceValue(const FieldExtraction& definition, const ExtractionContext& context,
                                bool& found) {
  // A named field that cannot be found is the one case that clears this; the other inputs fall
  // back to some text, possibly empty.
  found = true;
  switch (definition.input) {
    case ExtractionInput::Field: {
      const RecordField* field = context.record ? context.record->fieldByName(definition.field) : nullptr;
      found = field != nullptr;
      return field ? field->value : std::u16string_view();
    }
    case ExtractionInput::Message: {
      const RecordField* field =
          context.record ? context.record->fieldByRole(SemanticRole::Message) : nullptr;
      if (field) return field->value;
      return context.message.empty() ? context.text : context.message;
    }
    case ExtractionInput::Text:
      return context.text;
  }
  return context.text;
}

// One unit in, one unit out: a sharp s stays as it is in upper case instead of growing to two
// letters, so the length is kept.
void mapUnits(std::u16string& text, bool upper) {
  for (char16_t& c : text) c = static_cast<char16_t>(upper ? u_toupper(c) : u_tolower(c));
}

// False when a normalisation leaves no value.
bool applyNormalisations(const std::vector<Normalization>& steps, std::u16string& value) {
  // Steps run in the listed order and each sees the previous result: "id-7" through Upper and then
  // RemovePrefix "ID-" gives "7", but the other way round gives "ID-7", as the prefix is compared
  // by exact case.
  for (const auto& step : steps) {
    switch (step.op) {
      case NormalizeOp::Trim:
        value.assign(trimWhitespace(value));
        break;
      case NormalizeOp::Lower:
        mapUnits(value, false);
        break;
      case NormalizeOp::Upper:
        mapUnits(value, true);
        break;
      case NormalizeOp::RemovePrefix:
        if (!step.text.empty() && std::u16string_view(value).starts_with(step.text)) {
          value.erase(0, step.text.size());
        }
        break;
      case NormalizeOp::Number: {
        auto number = canonicalNumberText(value);
        if (!number) return false;
        value = std::move(*number);
        break;
      }
    }
  }
  return true;
}

}  // namespace

Checked<std::unique_ptr<CaptureExtractor>> makeCaptureExtractor(std::u16string_view pattern,
                                                                std::u16string_view captureName,
                                                                bool caseSensitive) {
  if (pattern.empty()) {
    return Refusal{u"Type the regular expression",
                   makeError(ErrorKind::InvalidArgument, "makeCaptureExtractor: empty")};
  }
  if (captureName.empty()) {
    return Refusal{u"Name the capture that holds the value - (?<id>...)",
                   makeError(ErrorKind::InvalidArgument, "makeCaptureExtractor: no group")};
  }
  const Refusal outOfMemory{u"Out of memory for the regular expression",
                            makeError(ErrorKind::Internal, "makeCaptureExtractor: regex allocation")};
  auto code = compileRegex(pattern, caseSensitive);
  if (!code) {
    // An internal cause is reported as lack of memory; other refusals pass through unchanged.
    if (code.hasCause() && code.refusal().cause->kind == ErrorKind::Internal) return outOfMemory;
    return code.refusal();
  }
  const std::u16string name(captureName);
  const auto group = code->groupNumber(name);
  if (!group) {
    return Refusal{
        format(u"The regular expression has no capture named \"{}\" - write (?<{}>...)", name, name),
        makeError(ErrorKind::InvalidData, "makeCaptureExtractor: unknown group")};
  }
  // The literal is taken from the pattern as written, so it cannot stand for the text once letters
  // may match in the other case; an empty one is passed then.
  std::u16string literal = caseSensitive ? regexLiteralPrefix(pattern) : std::u16string();
  auto regex = CaptureRegex::create(std::move(*code), *group, std::move(literal));
  if (!regex) return outOfMemory;
  return std::unique_ptr<CaptureExtractor>(std::make_unique<RegexCaptureExtractor>(std::move(*regex)));
}

Checked<CompiledFieldExtraction> compileFieldExtraction(const FieldExtraction& extraction) {
  CompiledFieldExtraction compiled;
  if (extraction.extract == ExtractionMethod::Regex) {
    auto extractor = makeCaptureExtractor(extraction.pattern, extraction.group, extraction.caseSensitive);
    if (!extractor) return extractor.refusal();
    compiled.extractor = std::shared_ptr<CaptureExtractor>(std::move(*extractor));
  }
  if (extraction.input == ExtractionInput::Field && extraction.field.empty()) {
    return Refusal{u"name the field to read", makeError(ErrorKind::InvalidArgument, "value mapping")};
  }
  compiled.definition = extraction;
  return compiled;
}

ExtractionResult extractReferencedValue(const CompiledFieldExtraction& extraction, KeyComparison comparison,
                                        const ExtractionContext& context, std::u16string* out) {
  const FieldExtraction& d = extraction.definition;
  bool found = false;
  std::u16string_view source = sourceValue(d, context, found);
  if (!found) return ExtractionResult::NoValue;

  std::optional<std::u16string_view> taken;
  switch (d.extract) {
    case ExtractionMethod::Whole:
      taken = source;
      break;
    case ExtractionMethod::Regex: {
      if (!extraction.extractor) return ExtractionResult::ExtractorFailed;
      auto range = extraction.extractor->extract(source);
      if (!range) return ExtractionResult::ExtractorFailed;
      // The outer result tells whether matching ran, the inner optional whether it captured
      // something; a miss leaves taken unset and ends as NoValue.
      if (*range) taken = source.substr((*range)->begin, (*range)->end - (*range)->begin);
      break;
    }
    case ExtractionMethod::After:
      taken = takeAfter(source, d.text);
      break;
    case ExtractionMethod::Delimited:
      taken = takeDelimited(source, d.text, d.index);
      break;
    case ExtractionMethod::Substring:
      taken = takeSubstring(source, d.index, d.length);
      break;
    case ExtractionMethod::PathSegment:
      taken = takePathSegment(source, d.index);
      break;
    case ExtractionMethod::QueryParameter:
      taken = takeQueryParameter(source, d.name);
      break;
  }
  if (!taken) return ExtractionResult::NoValue;

  thread_local std::u16string value;
  // The copy is needed because the steps edit in place, while taken still views the record's or
  // context's text.
  value.assign(*taken);
  if (!applyNormalisations(d.normalize, value) || value.empty()) return ExtractionResult::NoValue;
  if (comparison == KeyComparison::Number) {
    // Spells equal numbers alike, so that "007" and "7.0" both become "7" and match as text.
    auto number = canonicalNumberText(value);
    if (!number) return ExtractionResult::NoValue;
    value = std::move(*number);
  } else if (comparison == KeyComparison::IgnoreCase) {
    mapUnits(value, true);
  }
  // A null out asks just for the verdict; a given one is left untouched unless Value is returned.
  if (out) out->assign(value);
  return ExtractionResult::Value;
}

// Works on the digits as text and never converts to floating point, so long identifiers lose no
// precision. "-007.50" becomes "-7.5", ".5" becomes "0.5" and "5." becomes "5"; exponents and a
// lone "." give none.
std::optional<std::u16string> canonicalNumberText(std::u16string_view text) {
  text = trimWhitespace(text);
  bool negative = false;
  if (!text.empty() && (text.front() == u'+' || text.front() == u'-')) {
    negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  std::size_t dot = text.find(u'.');
  std::u16string_view whole = text.substr(0, dot);
  std::u16string_view fraction =
      dot == std::u16string_view::npos ? std::u16string_view() : text.substr(dot + 1);
  const bool digitsOnly =
      (whole.empty() || isAsciiDigits(whole)) && (fraction.empty() || isAsciiDigits(fraction));
  if ((whole.empty() && fraction.empty()) || !digitsOnly) return std::nullopt;
  while (whole.size() > 1 && whole.front() == u'0') whole.remove_prefix(1);
  while (!fraction.empty() && fraction.back() == u'0') fraction.remove_suffix(1);
  std::u16string result = whole.empty() ? std::u16string(u"0") : std::u16string(whole);
  if (!fraction.empty()) {
    result += u'.';
    result += fraction;
  }
  // Keeps "-0.0" from differing from "0".
  if (negative && result != u"0") result.insert(0, 1, u'-');
  return result;
}

namespace {
// Positions are cast to and from FieldNormalization, so the order must follow its enumerators.
constexpr std::u16string_view kNormalizationKeywords[] = {u"trim", u"lower", u"upper", u"removePrefix",
                                                          u"number"};
}  // namespace

std::optional<FieldNormalization> fieldNormalizationFromKeyword(std::u16string_view keyword) {
  for (std::size_t i = 0; i < std::size(kNormalizationKeywords); ++i) {
    if (kNormalizationKeywords[i] == keyword) return static_cast<FieldNormalization>(i);
  }
  return std::nullopt;
}

std::u16string_view fieldNormalizationKeyword(FieldNormalization normalization) {
  const auto index = static_cast<std::size_t>(normalization);
  // A value outside the table gives an empty keyword instead of reading past the end.
  return index < std::size(kNormalizationKeywords) ? kNormalizationKeywords[index] : std::u16string_view();
}

}  // namespace qv
