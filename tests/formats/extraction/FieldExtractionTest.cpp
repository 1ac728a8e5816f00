/*
 * Checks how a described extraction yields a value. compileFieldExtraction turns the description
 * into a compiled form or a refusal; extractReferencedValue then picks the input from the context,
 * applies the method, the normalizations and the key comparison, and writes the text to an
 * optional output. Its result keeps three outcomes apart: a value, no value, and an extractor that
 * failed. The number text and keyword helpers are tested on their own at the end.
 */
#include "formats/extraction/FieldExtraction.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "formats/record/ParsedRecord.h"

namespace qv {
namespace {

using M = ExtractionMethod;
using N = NormalizeOp;

// One row holds the description, the input and the outcome together.
struct Case {
  std::u16string_view value;
  M method;
  std::u16string_view text;  // marker, separator or parameter name
  // Counted differently by each method: path segments and delimited parts start at 1, but a
  // substring offset starts at 0. For a delimited value 0 also gives the first part; for a path it
  // gives a value only when the path is "/" alone.
  std::uint32_t index;
  // Used by Substring, where 0 means up to the end: from offset 2 of "abcdef", 0 gives "cdef" and
  // 3 gives "cde".
  std::uint32_t length;
  // Applied in order: "T-007" must lose its prefix before Number can read 007 and give "7".
  std::vector<Normalization> normalize;
  // Shapes the resulting text as well: IgnoreCase turns "Abc" into "ABC", and Number turns
  // "0012.50" into "12.5" or, for "12 ms", into no value.
  KeyComparison comparison;
  // Empty when the extraction must give NoValue.
  std::optional<std::u16string_view> expected;
};

TEST(FieldExtractionTest, ExtractsAndNormalisesTextValues) {
  using K = KeyComparison;
  // Empty path segments are skipped and a ? or # ends the path, so "//a///b#c/d" has the segments
  // a and b. A text without ? is searched for parameters from its start. A result that ends up
  // empty, as after trimming blanks, counts as no value.
  const Case kCases[] = {
      {u"scheme://host/api/orders/12?x=1", M::PathSegment, u"", 2, 0, {}, K::Exact, u"orders"},
      {u"scheme://host/api/orders/12?x=1", M::PathSegment, u"", 3, 0, {}, K::Exact, u"12"},
      {u"scheme://host/api/orders/12?x=1", M::PathSegment, u"", 4, 0, {}, K::Exact, {}},
      {u"//a///b#c/d", M::PathSegment, u"", 2, 0, {}, K::Exact, u"b"},
      {u"scheme://host", M::PathSegment, u"", 1, 0, {}, K::Exact, {}},
      {u"/", M::PathSegment, u"", 0, 0, {}, K::Exact, u"/"},
      {u"/a", M::PathSegment, u"", 0, 0, {}, K::Exact, {}},
      {u"a=1&ID=7#top", M::QueryParameter, u"id", 0, 0, {}, K::Exact, u"7"},
      {u"/p?flag&id=&id=3", M::QueryParameter, u"id", 0, 0, {}, K::Exact, {}},  // first pair is empty
      {u"/p?x=1", M::QueryParameter, u"id", 0, 0, {}, K::Exact, {}},
      {u"requestId=ab12, user=x", M::After, u"REQUESTID=", 0, 0, {}, K::Exact, u"ab12"},
      {u"requestId=(ab)", M::After, u"requestid=", 0, 0, {}, K::Exact, {}},  // empty value
      {u"a:b:c:d", M::Delimited, u":", 3, 0, {}, K::Exact, u"c"},
      {u"a:b:c:d", M::Delimited, u":", 0, 0, {}, K::Exact, u"a"},
      {u"a:b:c:d", M::Delimited, u":", 5, 0, {}, K::Exact, {}},
      {u"abcdef", M::Substring, u"", 2, 0, {}, K::Exact, u"cdef"},
      {u"abcdef", M::Substring, u"", 2, 3, {}, K::Exact, u"cde"},
      {u"abcdef", M::Substring, u"", 6, 0, {}, K::Exact, {}},
      {u"T-007", M::Whole, u"", 0, 0, {{N::RemovePrefix, u"T-"}, {N::Number, u""}}, K::Exact, u"7"},
      {u"T-x", M::Whole, u"", 0, 0, {{N::RemovePrefix, u"T-"}, {N::Number, u""}}, K::Exact, {}},
      {u" Abc ", M::Whole, u"", 0, 0, {{N::Trim, u""}}, K::IgnoreCase, u"ABC"},
      {u"ABC", M::Whole, u"", 0, 0, {{N::Lower, u""}}, K::Exact, u"abc"},
      {u"  ", M::Whole, u"", 0, 0, {{N::Trim, u""}}, K::Exact, {}},
      {u"0012.50", M::Whole, u"", 0, 0, {}, K::Number, u"12.5"},
      {u"12 ms", M::Whole, u"", 0, 0, {}, K::Number, {}},
  };
  for (const auto& c : kCases) {
    FieldExtraction d;
    d.input = ExtractionInput::Text;
    d.extract = c.method;
    // The same column fills text and name, so a row can serve the methods that take a marker or
    // separator as well as the one that takes a parameter name.
    d.text = c.text;
    d.name = c.text;
    d.index = c.index;
    d.length = c.length;
    d.normalize = c.normalize;
    auto compiled = compileFieldExtraction(d);
    ASSERT_TRUE(compiled);
    std::u16string out;
    // The context has no record and no message, only the text, which is the input chosen above.
    ExtractionResult result = extractReferencedValue(*compiled, c.comparison, {nullptr, {}, c.value}, &out);
    std::string label = toUtf8(c.value) + " / " + std::to_string(c.index);
    if (c.expected) {
      EXPECT_EQ(result, ExtractionResult::Value) << label;
      EXPECT_EQ(out, *c.expected) << label;
    } else {
      EXPECT_EQ(result, ExtractionResult::NoValue) << label;
    }
  }
}

TEST(FieldExtractionTest, InputsComeFromFieldsMessageOrText) {
  ParsedRecord record;
  std::u16string_view text = u"GET /api/users/42 msg";
  record.addField(text, u"url", 0, 0, 4, 17);
  ExtractionContext context{&record, u"the message", text};
  std::u16string out;

  FieldExtraction byField;
  byField.field = u"URL";  // field names ignore case
  byField.extract = M::PathSegment;
  // The segments are api, users and 42, so the third is the number.
  byField.index = 3;
  EXPECT_EQ(extractReferencedValue(*compileFieldExtraction(byField), KeyComparison::Number, context, &out),
            ExtractionResult::Value);
  EXPECT_EQ(out, u"42");
  byField.field = u"absent";
  // The output may be left out when only the result matters.
  EXPECT_EQ(extractReferencedValue(*compileFieldExtraction(byField), KeyComparison::Exact, context),
            ExtractionResult::NoValue);

  FieldExtraction message;
  message.input = ExtractionInput::Message;
  // The record has no message field yet, so the message of the context is used.
  extractReferencedValue(*compileFieldExtraction(message), KeyComparison::Exact, context, &out);
  EXPECT_EQ(out, u"the message");
  // The context points to the record, so the new field is seen without building another context,
  // and it now goes before the context's message.
  record.addField(text, u"msg", 0, 0, 18, 21);
  extractReferencedValue(*compileFieldExtraction(message), KeyComparison::Exact, context, &out);
  EXPECT_EQ(out, u"msg");
  // With neither a record nor a message, the whole text stands in for the message.
  ExtractionContext bare{nullptr, {}, text};
  extractReferencedValue(*compileFieldExtraction(message), KeyComparison::Exact, bare, &out);
  EXPECT_EQ(out, text);
}

TEST(FieldExtractionTest, RegexCapturesAndTheirFailures) {
  FieldExtraction d;
  d.input = ExtractionInput::Text;
  d.extract = M::Regex;
  d.pattern = u"user=(?<id>\\w+)";
  d.group = u"id";
  auto compiled = compileFieldExtraction(d);
  ASSERT_TRUE(compiled);
  std::u16string out;
  EXPECT_EQ(extractReferencedValue(*compiled, KeyComparison::Exact, {nullptr, {}, u"a USER=Bob b"}, &out),
            ExtractionResult::Value);
  EXPECT_EQ(out, u"Bob");
  // A copy must carry the same extractor as the original.
  CompiledFieldExtraction copy = *compiled;
  EXPECT_EQ(copy.extractor, compiled->extractor);

  d.caseSensitive = true;
  auto exact = compileFieldExtraction(d);
  ASSERT_TRUE(exact);
  EXPECT_EQ(extractReferencedValue(*exact, KeyComparison::Exact, {nullptr, {}, u"a USER=Bob b"}),
            ExtractionResult::NoValue);

  // Nested repeats let a run of n letters be split in 2^(n-1) ways, and the "!" at the end of the
  // text makes every one of them fail.
  d.pattern = u"(?<id>(a+)+)$";
  auto catastrophic = compileFieldExtraction(d);
  ASSERT_TRUE(catastrophic);
  std::u16string hostile = std::u16string(5'000, u'a') + u"!";
  // Giving up is not the same as finding nothing: the search did not finish, so NoValue would be a
  // false answer.
  EXPECT_EQ(extractReferencedValue(*catastrophic, KeyComparison::Exact, {nullptr, {}, hostile}),
            ExtractionResult::ExtractorFailed);
  // Called directly, the extractor tells why it failed, a detail that extractReferencedValue
  // reduces to ExtractorFailed.
  auto direct = makeCaptureExtractor(u"(?<id>(a+)+)$", u"id", true);
  ASSERT_TRUE(direct);
  auto failed = (*direct)->extract(hostile);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, ErrorKind::LimitExceeded);

  struct Refusal {
    std::u16string_view pattern;
    std::u16string_view group;
    std::u16string_view field;
    ErrorKind kind;
    const char* context;
    std::u16string_view message;
  };
  // A missing part is an InvalidArgument; a pattern that compiles but lacks the named capture is
  // InvalidData. The last row has a good pattern and fails only for its empty field name.
  const Refusal kRefusals[] = {
      {u"", u"id", u"f", ErrorKind::InvalidArgument, "makeCaptureExtractor: empty",
       u"Type the regular expression"},
      {u"x", u"", u"f", ErrorKind::InvalidArgument, "makeCaptureExtractor: no group",
       u"Name the capture that holds the value - (?<id>...)"},
      {u"(?<a>x)", u"id", u"f", ErrorKind::InvalidData, "makeCaptureExtractor: unknown group",
       u"The regular expression has no capture named \"id\" - write (?<id>...)"},
      {u"(?<id>x)", u"id", u"", ErrorKind::InvalidArgument, "value mapping", u"name the field to read"},
  };
  for (const auto& r : kRefusals) {
    // The input keeps its default, which reads a field, so the field name is required.
    FieldExtraction bad;
    bad.extract = M::Regex;
    bad.pattern = r.pattern;
    bad.group = r.group;
    bad.field = r.field;
    auto result = compileFieldExtraction(bad);
    ASSERT_FALSE(result) << r.context;
    EXPECT_EQ(result.problem(), r.message) << r.context;
    // The refusal carries what it is, for callers that tell a bad pattern from a failure.
    ASSERT_TRUE(result.hasCause()) << r.context;
    EXPECT_EQ(*result.refusal().cause, makeError(r.kind, r.context));
  }
  FieldExtraction invalid;
  invalid.field = u"f";
  invalid.extract = M::Regex;
  invalid.pattern = u"(?<id>x";
  invalid.group = u"id";
  auto refused = compileFieldExtraction(invalid);
  ASSERT_FALSE(refused);
  const std::u16string& message = refused.problem();
  // Only the beginning is compared, which leaves the position and the reason free.
  EXPECT_TRUE(message.starts_with(u"Invalid regular expression at position ")) << toUtf8(message);
}

TEST(FieldExtractionTest, NumberTextNormalisation) {
  // Numbers of equal value must give equal text to match as keys: "+007.500" loses its sign and
  // outer zeros and becomes "7.5", and "-0.00" becomes "0" without a sign. Exponents are refused
  // here, unlike in parseStrictNumber.
  const std::pair<std::u16string_view, std::optional<std::u16string_view>> kCases[] = {
      {u"+007.500", u"7.5"},
      {u"-0.00", u"0"},
      {u"-.5", u"-0.5"},
      {u" \u00A0-000\t", u"0"},
      {u"12.0", u"12"},
      {u"5.", u"5"},
      {u"1e3", {}},
      {u".", {}},
      {u"", {}},
      {u"1.2.3", {}},
      {u"--1", {}},
  };
  for (const auto& [text, expected] : kCases) {
    auto result = canonicalNumberText(text);
    EXPECT_EQ(result.has_value(), expected.has_value()) << toUtf8(text);
    // When just one side has a value the check above has already failed, and neither may then be
    // read.
    if (result && expected) {
      EXPECT_EQ(*result, *expected) << toUtf8(text);
    }
  }
}

TEST(FieldExtractionTest, NormalizationKeywordsCompareExactly) {
  // Case and blanks count in a keyword, although field names ignore case.
  const struct {
    std::u16string_view keyword;
    std::optional<FieldNormalization> expected;
  } kCases[] = {
      {u"trim", N::Trim},
      {u"lower", N::Lower},
      {u"upper", N::Upper},
      {u"number", N::Number},
      {u"removePrefix", N::RemovePrefix},
      {u"Trim", std::nullopt},
      {u"removeprefix", std::nullopt},
      {u"trim ", std::nullopt},
      {u"", std::nullopt},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(fieldNormalizationFromKeyword(c.keyword), c.expected) << toUtf8(c.keyword);
    if (c.expected) {
      // The way back must give the same keyword, so the two mappings have to be changed together.
      EXPECT_EQ(fieldNormalizationKeyword(*c.expected), c.keyword);
    }
  }
}

}  // namespace
}  // namespace qv
