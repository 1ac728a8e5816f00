/*
 * Checks how a compiled correlation turns a record's text into a key number that items of
 * different steps can share. Mappings read one value for each part, the parts are compared in
 * their own way, and a new combination gets the next number. The numbering lives in the
 * correlation object, so the order of the calls decides the ids.
 */
#include "search/sequence/CompiledCorrelation.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "support/base/CheckedProblem.h"

namespace qv {
namespace {

// Reads "<name>=<value>" out of a record's text.
FieldExtraction valueAfter(std::u16string_view name) {
  FieldExtraction mapping;
  mapping.input = ExtractionInput::Text;
  mapping.extract = ExtractionMethod::Regex;
  // For the name "id" this gives "id=(?<v>[^ ]*)", which reads "007" from "id=007 user=Ann". The
  // value may be empty, and the name goes in unescaped, so it must hold no regex characters.
  mapping.pattern = std::u16string(name) + u"=(?<v>[^ ]*)";
  mapping.group = u"v";
  return mapping;
}

CorrelationPart correlationPartOf(KeyCompare compare, std::vector<FieldExtraction> mappings,
                                  std::u16string name = {}) {
  return {std::move(name), compare, std::move(mappings)};
}

struct KeyOutcome {
  CompiledCorrelation::KeyAnswer answer;
  std::uint32_t keyId;
};

KeyOutcome keyOfText(CompiledCorrelation& correlation, std::size_t step, std::u16string_view text) {
  ExtractionContext context;
  context.text = text;
  context.message = text;
  // The 99 would show up in a test if keyOf answered key without writing an id. For other answers
  // the helper reports 0.
  std::uint32_t keyId = 99;
  const auto answer = correlation.keyOf(step, context, keyId);
  return {answer, answer == CompiledCorrelation::KeyAnswer::key ? keyId : 0};
}

TEST(CompiledCorrelationTest, KeysAreNumberedByFirstAppearanceInTheComparedForm) {
  auto correlation =
      compileCorrelation({correlationPartOf(KeyCompare::Number, {valueAfter(u"id")}),
                          correlationPartOf(KeyCompare::IgnoreCase, {valueAfter(u"user")}, u"who")});
  ASSERT_TRUE(correlation) << utf16ToUtf8(test::problemOf(correlation));
  EXPECT_EQ(correlation->partNames(), (std::vector<std::u16string>{u"key 1", u"who"}));
  using A = CompiledCorrelation::KeyAnswer;
  struct Case {
    std::size_t step;
    std::u16string_view text;
    A answer;
    std::uint32_t keyId;
  };
  // Rows run in order and build on each other. "007" equals "7" as a number and "Ann" equals "ANN"
  // without case, so both steps get key 1; 8 with ann is new and gets 2, 7 with bob gets 3. A
  // value that is missing, empty or not a number gives no key.
  const Case kCases[] = {
      {0, u"id=007 user=Ann", A::key, 1},    {1, u"id=7 user=ANN", A::key, 1},
      {0, u"id=8 user=ann", A::key, 2},      {1, u"id=7 user=bob", A::key, 3},
      {0, u"id=x7 user=ann", A::noValue, 0}, {0, u"user=ann", A::noValue, 0},
      {0, u"id=7 user=", A::noValue, 0},
  };
  for (const Case& c : kCases) {
    const KeyOutcome outcome = keyOfText(*correlation, c.step, c.text);
    EXPECT_EQ(outcome.answer, c.answer) << utf16ToUtf8(c.text);
    EXPECT_EQ(outcome.keyId, c.keyId) << utf16ToUtf8(c.text);
  }
  EXPECT_EQ(correlation->partValues(1), (std::vector<std::u16string>{u"007", u"Ann"})) << "as first read";
  // 0 stands for no key and only 1 to 3 were given out, so both lookups are empty.
  EXPECT_TRUE(correlation->partValues(0).empty());
  EXPECT_TRUE(correlation->partValues(4).empty());
}

TEST(CompiledCorrelationTest, MappingsApplyToEveryStepOrEachToItsOwn) {
  // With two mappings in a part, step 0 uses the first and step 1 the second, so step 2 has none
  // and gets no value. A part with a single mapping, as in the test above, serves both steps.
  auto perStep =
      compileCorrelation({correlationPartOf(KeyCompare::Exact, {valueAfter(u"req"), valueAfter(u"ref")})});
  ASSERT_TRUE(perStep);
  EXPECT_EQ(keyOfText(*perStep, 0, u"req=a1 ref=zz").keyId, 1u);
  EXPECT_EQ(keyOfText(*perStep, 1, u"req=zz ref=a1").keyId, 1u) << "step 2 reads ref";
  EXPECT_EQ(keyOfText(*perStep, 2, u"req=a1").answer, CompiledCorrelation::KeyAnswer::noValue);

  auto none = compileCorrelation({});
  ASSERT_TRUE(none);
  EXPECT_EQ(keyOfText(*none, 3, u"anything").keyId, 0u) << "without parts items pair by time alone";
}

TEST(CompiledCorrelationTest, AMappingThatDoesNotCompileNamesItsPart) {
  FieldExtraction broken = valueAfter(u"id");
  broken.pattern = u"(?<v>[";
  FieldExtraction field;
  field.field = u"session";
  // The first part is valid, so the 2 in the message shows that the failing part is named, counted
  // from 1.
  const auto refused = compileCorrelation(
      {correlationPartOf(KeyCompare::Exact, {field}), correlationPartOf(KeyCompare::Exact, {broken})});
  EXPECT_FALSE(refused);
  const std::u16string error = test::problemOf(refused);
  EXPECT_TRUE(error.starts_with(u"Correlation key 2: ")) << utf16ToUtf8(error);
  auto named = compileCorrelation({correlationPartOf(KeyCompare::Exact, {field})});
  ASSERT_TRUE(named);
  // An unnamed part that reads a field takes the field's name; the unnamed regex part earlier
  // became "key 1".
  EXPECT_EQ(named->partNames(), std::vector<std::u16string>{u"session"});
}

}  // namespace
}  // namespace qv
