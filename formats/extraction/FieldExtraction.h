#pragma once
// Taking a value out of a record that no format made into a field: the number inside a URL path, the
// text after "requestId=", one part of a colon-separated code, a named capture. Search, aggregation and
// correlation compile an extraction once and apply it to every record.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Checked.h"
#include "core/base/Result.h"
#include "formats/regex/CaptureRegex.h"

namespace qv {

struct ParsedRecord;

enum class ExtractionInput : std::uint8_t { Field = 0, Message = 1, Text = 2 };

enum class ExtractionMethod : std::uint8_t {
  Whole = 0,
  Regex = 1,
  After = 2,
  Delimited = 3,
  Substring = 4,
  PathSegment = 5,
  QueryParameter = 6,
};

enum class NormalizeOp : std::uint8_t { Trim = 0, Lower = 1, Upper = 2, RemovePrefix = 3, Number = 4 };
// The normalisation code of a field extraction, as the keyword lookup names it.
using FieldNormalization = NormalizeOp;

// The code of "trim", "lower", "upper", "removePrefix" or "number", compared exactly (letter case
// counts); none for any other text.
std::optional<FieldNormalization> fieldNormalizationFromKeyword(std::u16string_view keyword);
// The keyword of a code, as the JSON forms write it.
std::u16string_view fieldNormalizationKeyword(FieldNormalization normalization);

struct Normalization {
  NormalizeOp op = NormalizeOp::Trim;
  std::u16string text;  // the prefix of RemovePrefix
};

struct FieldExtraction {
  ExtractionInput input = ExtractionInput::Field;
  std::u16string field;
  ExtractionMethod extract = ExtractionMethod::Whole;
  std::u16string pattern;  // Regex
  std::u16string group;    // Regex: the capture that holds the value
  bool caseSensitive = false;
  std::u16string text;       // After: the marker; Delimited: the separator
  std::u16string name;       // QueryParameter
  std::uint32_t index = 0;   // Delimited and PathSegment from 1; Substring's start from 0
  std::uint32_t length = 0;  // Substring; 0 = to the end
  std::vector<Normalization> normalize;
};

// Finds the range of a value in a text. One extractor serves one thread at a time.
class CaptureExtractor {
 public:
  virtual ~CaptureExtractor() = default;
  // The range, no value when nothing matched, or an error when the engine gave up (limit exceeded for the
  // match, depth and heap limits).
  virtual Result<std::optional<CaptureRange>> extract(std::u16string_view text) = 0;
};

// A PCRE2 extractor of the named capture, or the sentence for people that refuses it.
Checked<std::unique_ptr<CaptureExtractor>> makeCaptureExtractor(std::u16string_view pattern,
                                                                std::u16string_view captureName,
                                                                bool caseSensitive);

struct CompiledFieldExtraction {
  FieldExtraction definition;
  std::shared_ptr<CaptureExtractor> extractor;  // Regex only; shared by copies
};

Checked<CompiledFieldExtraction> compileFieldExtraction(const FieldExtraction& extraction);

enum class KeyComparison : std::uint8_t { Exact = 0, IgnoreCase = 1, Number = 2 };

struct ExtractionContext {
  const ParsedRecord* record = nullptr;
  std::u16string_view message;
  std::u16string_view text;  // the record's text
};

enum class ExtractionResult : std::uint8_t { Value = 0, NoValue = 1, ExtractorFailed = 2 };

// The value shaped for `comparison` ("ignoreCase" upper-cases it, "number" normalises it) in `out`
// when given; without `out` the value is only tested.
ExtractionResult extractReferencedValue(const CompiledFieldExtraction& extraction, KeyComparison comparison,
                                        const ExtractionContext& context, std::u16string* out = nullptr);

// "+007.500" -> "7.5", "-0.00" -> "0", "-.5" -> "-0.5"; no value for anything but a plain decimal number.
std::optional<std::u16string> canonicalNumberText(std::u16string_view text);

}  // namespace qv
