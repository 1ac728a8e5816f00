#include "ai/redaction/SecretMatcher.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

// The secret spans of every match from 0 on, as the line redaction walks them.
std::vector<std::u16string> secretsOf(std::u16string_view pattern, std::u16string_view text, bool matchCase) {
  auto matcher = makeSecretMatcher(pattern, matchCase);
  EXPECT_TRUE(matcher) << toUtf8(pattern);
  if (!matcher) return {};
  (*matcher)->setText(text);
  std::vector<std::u16string> secrets;
  std::size_t p = 0;
  while (p <= text.size()) {
    auto found = (*matcher)->findFrom(p);
    EXPECT_TRUE(found);
    if (!found || !found->found) break;
    secrets.emplace_back(text.substr(found->secretBegin, found->secretEnd - found->secretBegin));
    p = std::max(p + 1, found->end);
  }
  return secrets;
}

TEST(SecretMatcherTest, TheSecretIsTheFirstSecretGroupThatMatchedElseTheWholeMatch) {
  struct Case {
    std::u16string_view pattern;
    std::u16string_view text;
    bool matchCase;
    std::vector<std::u16string> secrets;
  };
  const Case cases[] = {
      {u"Password=(?<secret>\\S+)", u"user=a Password=abc x", true, {u"abc"}},
      {u"Password=(?<secret>\\S+)", u"PASSWORD=abc", true, {}},
      {u"Password=(?<secret>\\S+)", u"PASSWORD=abc", false, {u"abc"}},
      // Alternatives may each name their group "secret": whichever took part is the secret.
      {u"a=(?<secret>\\d+)|b=(?<secret>[a-z]+)", u"a=12 b=xy", true, {u"12", u"xy"}},
      {u"tok[0-9]+", u"tok1 tok22", true, {u"tok1", u"tok22"}},
      // A lookahead alone only ever matches empty text: never a secret.
      {u"(?=a)", u"aaa", true, {}},
      // An empty match is retried one unit further, from where it stood.
      {u"x*", u"bxx", true, {u"xx"}},
      {u"\\u00e9+", u"caf\u00e9\u00e9", true, {u"\u00e9\u00e9"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(secretsOf(c.pattern, c.text, c.matchCase), c.secrets) << toUtf8(c.pattern);
}

TEST(SecretMatcherTest, AStartInsideASurrogatePairMovesPastIt) {
  auto matcher = makeSecretMatcher(u".", true);
  ASSERT_TRUE(matcher);
  (*matcher)->setText(u"\U0001F600a");
  auto found = (*matcher)->findFrom(1);
  ASSERT_TRUE(found);
  ASSERT_TRUE(found->found);
  EXPECT_EQ(found->begin, 2u);
  auto past = (*matcher)->findFrom(99);
  ASSERT_TRUE(past);
  EXPECT_FALSE(past->found);
}

TEST(SecretMatcherTest, PatternsThatCannotBeUsedAreRefusedWithASentence) {
  auto empty = makeSecretMatcher(u"", false);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.problem(), u"Type the regular expression");

  auto broken = makeSecretMatcher(u"(?<secret>abc", false);
  ASSERT_FALSE(broken);
  EXPECT_FALSE(broken.problem().empty());
}

TEST(SecretMatcherTest, ALimitIsAnErrorAndTheMatcherStaysUsable) {
  auto matcher = makeSecretMatcher(u"(a+)+$", true);
  ASSERT_TRUE(matcher);
  (*matcher)->setText(std::u16string(30, u'a') + u"b");
  auto failed = (*matcher)->findFrom(0);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, ErrorKind::LimitExceeded);
  EXPECT_STREQ(failed.error().context, "Regex complexity limit exceeded on a line - simplify the pattern");

  (*matcher)->setText(u"baa");
  auto found = (*matcher)->findFrom(0);
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->found);
  EXPECT_EQ(found->begin, 1u);
}

}  // namespace
}  // namespace qv
