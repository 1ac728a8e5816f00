#include "search/results/TextRedactor.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

// Replaces "secret" and, inside a block opened by "BEGIN", every whole line; records what it saw.
class MarkingRedactor final : public ILineRedactor {
 public:
  void redactLine(std::u16string& line) override {
    seen.push_back(line);
    if (inBlock) {
      line = u"[BLOCK]";
      return;
    }
    if (line == u"BEGIN") inBlock = true;
    for (std::size_t at = line.find(u"secret"); at != std::u16string::npos; at = line.find(u"secret")) {
      line.replace(at, 6, u"[R]");
    }
  }
  void clearBlock() override { inBlock = false; }

  bool inBlock = false;
  std::vector<std::u16string> seen;
};

TEST(TextRedactorTest, EachLineIsRedactedWithItsCarriageReturnSetAside) {
  const struct {
    std::u16string_view text;
    std::u16string_view redacted;
  } cases[] = {
      {u"", u""},
      {u"a secret", u"a [R]"},
      {u"one secret\r\ntwo\r\n", u"one [R]\r\ntwo\r\n"},
      {u"BEGIN\nkey\nsecret", u"BEGIN\n[BLOCK]\n[BLOCK]"},
  };
  for (const auto& entry : cases) {
    MarkingRedactor redactor;
    std::u16string text(entry.text);
    redactText(redactor, text);
    EXPECT_EQ(text, entry.redacted);
    for (const std::u16string& line : redactor.seen) EXPECT_EQ(line.find(u'\r'), std::u16string::npos);
    EXPECT_FALSE(redactor.inBlock);  // no block runs on into the next text
  }
  MarkingRedactor untouched;
  std::u16string empty;
  redactText(untouched, empty);
  EXPECT_TRUE(untouched.seen.empty());
}

}  // namespace
}  // namespace qv
