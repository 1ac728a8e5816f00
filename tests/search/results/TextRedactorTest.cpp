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
  // A text cut inside "secret" loses what the cut left of it.
  void redactCutEnd(std::u16string& text) override {
    cutEnds.push_back(text);
    for (std::size_t n = 5; n > 0; --n)
      if (text.size() >= n && text.compare(text.size() - n, n, u"secret", 0, n) == 0) {
        text.replace(text.size() - n, n, u"[C]");
        return;
      }
  }
  void clearBlock() override { inBlock = false; }

  bool inBlock = false;
  std::vector<std::u16string> cutEnds;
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
      // An excerpt cut at its end, marked by an ellipsis.
      {u"a secret and a sec\u2026", u"a [R] and a [C]\u2026"},
      {u"a sec", u"a sec"},
  };
  for (const auto& entry : cases) {
    MarkingRedactor redactor;
    std::u16string text(entry.text);
    redactText(redactor, text);
    EXPECT_EQ(text, entry.redacted);
    for (const std::u16string& line : redactor.seen) EXPECT_EQ(line.find(u'\r'), std::u16string::npos);
    EXPECT_FALSE(redactor.inBlock);  // no block runs on into the next text
  }
  MarkingRedactor cut;
  std::u16string excerpt = u"one\ntwo se\u2026";
  redactText(cut, excerpt);
  EXPECT_EQ(cut.cutEnds, (std::vector<std::u16string>{u"one\ntwo se"}));
  EXPECT_EQ(excerpt, u"one\ntwo [C]\u2026");
  MarkingRedactor untouched;
  std::u16string empty;
  redactText(untouched, empty);
  EXPECT_TRUE(untouched.seen.empty());
}

}  // namespace
}  // namespace qv
