#include "ai/redaction/StructuredSecrets.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

// The scan classes a text's units as name units eight at a time and finds each name as a run of them,
// reading only the runs a separator may follow: a name at every place of the text (across the eight-unit
// steps and the 64-unit words of the classing, and in the units past the last whole step), written in
// ASCII, in full-width forms, with a zero-width space or a letter outside ASCII inside, right after units
// that end a name, and before each kind of separator.
TEST(StructuredSecretsTest, ANameIsFoundWholeAtEveryPlaceOfTheText) {
  struct Case {
    std::u16string_view pair;  // a secret name, its separator and its value "v4lue"
    std::u16string_view before;
  };
  const Case cases[] = {
      {u"db_password=v4lue", u" "},
      {u"x-api.key=v4lue", u" "},
      {u"\uFF50\uFF41\uFF53\uFF53\uFF57\uFF4F\uFF52\uFF44=v4lue", u" "},
      {u"pass\u200Bword=v4lue", u" "},
      {u"m\u00F6t_password=v4lue", u" "},
      {u"token=v4lue", u"("},
      {u"secret=v4lue", u"\u00A0"},
      {u"password=v4lue", u"\u4E2D,"},
      {u"token: v4lue", u" "},
      {u"token = v4lue", u" "},
      {u"token\tv4lue", u" "},
      {u"token   v4lue", u" "},
      {u"--token v4lue", u" "},
      {u"\"token\": \"v4lue\"", u"{"},
      {u"\\\"token\\\"=v4lue", u" "},
      {u"token\u3000=v4lue", u" "},
      {u"token\uFF1Av4lue", u" "},
  };
  for (const Case& c : cases) {
    for (std::size_t at = 0; at < 140; ++at) {
      // Units before that end a name ('/' between words), so the pair's name starts where it is put.
      std::u16string text;
      while (text.size() + c.before.size() < at) text += text.size() % 3 == 2 ? u"/" : u"a";
      text += c.before;
      const std::size_t value = text.size() + c.pair.find(u"v4lue");
      text += c.pair;
      text += u" end";
      const StructuredScan scan = findStructuredSecrets(text);
      ASSERT_EQ(scan.spans.size(), 1u) << toUtf8(text);
      EXPECT_EQ(scan.spans[0].begin, value) << toUtf8(text);
      EXPECT_EQ(scan.spans[0].end, value + 5) << toUtf8(text);
    }
  }
  // A run of name units is one name: "keypass" is no secret's, though "pass" alone is.
  for (std::size_t at = 0; at < 80; ++at) {
    const std::u16string text = std::u16string(at, u' ') + u"keypass=v4lue" + std::u16string(at % 9, u' ');
    EXPECT_TRUE(findStructuredSecrets(text).spans.empty()) << toUtf8(text);
  }
}

}  // namespace
}  // namespace qv
