#include "ai/redaction/SecretCues.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

// Each cue by the pieces a text holds as names are compared (case and inner separators dropped): pieces
// that share their first letters are told apart, a piece cut short or at the text's end counts as it is.
TEST(SecretCuesTest, EachCueIsFoundByItsOwnPiecesOnly) {
  const std::u16string_view programs[] = {u"mysql", u"sshpass", u"curl", u"net"};
  const SecretCueFinder finder(programs);
  struct Case {
    std::u16string_view text;
    bool names;
    bool commands;
    bool privateLines;
  };
  const Case cases[] = {
      {u"", false, false, false},
      {u"cache miss for user 42", false, false, false},
      {u"sessio seCre si", false, false, false},
      {u"the SESSION opened", true, false, false},
      {u"x-api-KEY", true, false, false},
      {u"pass_word", true, false, false},
      {u"s.e.c.r.e.t", true, false, false},
      {u"ends in sig", true, false, false},
      {u"run mysql -u root", false, true, false},
      {u"ssh-pass -p x", true, true, false},  // "pass" is a name's piece too
      {u"Private-Lines: 4", false, false, true},
      {u"curl token Private", true, true, true},
      {u"ne", false, false, false},
  };
  for (const Case& c : cases) {
    const SecretCues cues = finder.find(c.text);
    EXPECT_EQ(cues.names, c.names) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(cues.commands, c.commands) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(cues.privateLines, c.privateLines) << std::string(c.text.begin(), c.text.end());
  }
}

}  // namespace
}  // namespace qv
