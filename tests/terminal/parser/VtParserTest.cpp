/*
 * Feeds bytes to the parser and checks which handler calls come out, and in what order. A
 * recording handler turns each call into a word, and the words joined by spaces are compared with
 * the expected text. Most cases start from a fresh parser; the last two tests keep one parser over
 * several feeds, because what it remembers between reads is the point there.
 */
#include "terminal/parser/VtParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/support/TerminalFeed.h"

namespace qv {
namespace {

// Writes every call as one word, so that a case reads as the calls it expects.
class Recorder final : public VtHandler {
 public:
  // ASCII is kept as itself and anything above as its code point, so a replacement character is
  // visible as U+FFFD in a failure message.
  void print(char32_t c) override {
    calls.push_back(c < 0x80 ? std::string(1, static_cast<char>(c)) : hex(c));
  }
  void execute(std::uint8_t control) override { calls.push_back("x" + std::to_string(control)); }
  // Writes the parts in the order marker, parameters, intermediates, final byte, whatever the
  // order of the arguments, so the word resembles the sequence that was read.
  void csiDispatch(const VtParams& params, std::uint8_t marker, VtBytes intermediates,
                   std::uint8_t finalByte) override {
    std::string text = "CSI";
    if (marker != 0) text += static_cast<char>(marker);
    for (std::size_t i = 0; i < params.count; ++i) {
      // A colon marks a subparameter and a semicolon a new parameter; `38:2:10` and `38;2;10`
      // would otherwise record alike.
      text += (i == 0 ? "" : params.isSub(i) ? ":" : ";") + std::to_string(params.at(i));
    }
    for (std::size_t i = 0; i < intermediates.count; ++i) text += static_cast<char>(intermediates.data[i]);
    text += static_cast<char>(finalByte);
    calls.push_back(text);
  }
  void escDispatch(VtBytes intermediates, std::uint8_t finalByte) override {
    std::string text = "ESC";
    for (std::size_t i = 0; i < intermediates.count; ++i) text += static_cast<char>(intermediates.data[i]);
    calls.push_back(text + static_cast<char>(finalByte));
  }
  void oscDispatch(VtText text) override {
    std::string out = "OSC[";
    for (std::size_t i = 0; i < text.length; ++i) appendCodePointUtf8(out, text.data[i]);
    calls.push_back(out + "]");
  }
  static std::string hex(char32_t c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
  }
  std::string joined() const {
    std::string out;
    for (const auto& call : calls) out += (out.empty() ? "" : " ") + call;
    return out;
  }
  std::vector<std::string> calls;
};

std::string parse(std::string_view bytes) {
  VtParser parser;
  Recorder recorder;
  test::feedBytes(parser, recorder, bytes);
  return recorder.joined();
}

TEST(VtParser, SequencesAndStrings) {
  // Some literals are split because a hex escape takes every hex digit that follows: "\x18A" would
  // be one escape, not CAN and the letter A. CAN, SUB or a new ESC drops an unfinished CSI, while
  // a line feed inside one is executed at once and the sequence goes on. Inside an OSC string CAN
  // is skipped, and ESC ends and delivers it. An omitted parameter reads as 0, a large one stops
  // at 65535, and the third and later intermediates are dropped.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"\x1B]0;t\x1B[1m", "OSC[0;t] CSI1m"},
      {"\x1B]2;x\x07", "OSC[2;x]"},
      {"\x1B]2;x\x1B\\", "OSC[2;x]"},
      {"\x1BPqabc\x1B\\z", "z"},
      {"\x1B_apc\x07\x1B^pm\x07\x1BXsos\x07", ""},
      {"\x1B[;5H", "CSI0;5H"},
      {"\x1B[5;H", "CSI5;0H"},
      {"\x1B[H", "CSIH"},
      {"\x1B[38:2:10:20:30m", "CSI38:2:10:20:30m"},
      {"\x1B[99999A", "CSI65535A"},
      {"\x1B[1\x18"
       "A",
       "A"},
      {"\x1B[1\x1A"
       "A",
       "A"},
      {"\x1B[1\nA", "x10 CSI1A"},
      {"\x1B[?25h", "CSI?25h"},
      {"\x1B[1?hX", "X"},
      {"\x1B[ q", "CSI q"},
      {"\x1B[!p", "CSI!p"},
      {"\x1B[1 !\"#p", "CSI1 !p"},
      {"\x1B(0", "ESC(0"},
      {"\x1B#8", "ESC#8"},
      {"\x1B"
       "7\x1B"
       "8",
       "ESC7 ESC8"},
      {"\x1B\x7F"
       "a",
       "a"},
      {"\x1B\x08"
       "c",
       "x8 ESCc"},
      {"a\x7F"
       "b",
       "a b"},
      {"\x1B]0;\xC3\xA9\x07", "OSC[0;\xC3\xA9]"},
      {"\x1B]0;a\x18"
       "b\x07",
       "OSC[0;ab]"},
      {"\x1B]0;a\x1B"
       "c",
       "OSC[0;a] ESCc"},
      {"\x1B[1;2\x1B[3m", "CSI3m"},
  };
  for (const auto& [bytes, expected] : cases)
    EXPECT_EQ(parse(bytes), expected) << testing::PrintToString(bytes);
}

TEST(VtParser, Utf8Decoding) {
  // A sequence cut short gives one U+FFFD, and the byte that cut it is then read afresh, so `A`,
  // ESC and CR keep their effect. A complete but forbidden sequence (surrogate, overlong E0 form,
  // past U+10FFFF) gives one for the whole, whereas C0 can never lead and gives one for each of
  // its two bytes.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"\xE2\x82"
       "A",
       "U+FFFD A"},
      {"\xC0\x80", "U+FFFD U+FFFD"},
      {"\xED\xA0\x80", "U+FFFD"},
      {"\xE2\x82\xAC", "U+20AC"},
      {"\xF0\x9F\x98\x80", "U+1F600"},
      {"\xF4\x90\x80\x80", "U+FFFD"},
      {"\xE0\x80\x80", "U+FFFD"},
      {"\xF8\xFF", "U+FFFD U+FFFD"},
      {"\xC3\x1B[m", "U+FFFD CSIm"},
      {"\xC3\r", "U+FFFD x13"},
  };
  for (const auto& [bytes, expected] : cases)
    EXPECT_EQ(parse(bytes), expected) << testing::PrintToString(bytes);
}

TEST(VtParser, LimitsOfParametersAndStrings) {
  std::string many = "\x1B[";
  for (int i = 1; i <= 20; ++i) many += std::to_string(i) + (i < 20 ? ";" : "m");
  EXPECT_EQ(parse(many), "CSI1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16m");

  // Thousands of parameters still end in one dispatch of the first sixteen.
  std::string thousands = "\x1B[";
  for (int i = 0; i < 5000; ++i) thousands += "7;";
  EXPECT_EQ(parse(thousands + "m"), "CSI7;7;7;7;7;7;7;7;7;7;7;7;7;7;7;7m");

  // A string over the limit is discarded whole, not cut. The next line sits exactly on it: "0;"
  // and 4094 letters make 4096 characters, which still arrive.
  EXPECT_EQ(parse("\x1B]0;" + std::string(5000, 'x') + "\x07"), "");
  EXPECT_EQ(parse("\x1B]0;" + std::string(4094, 'x') + "\x07").size(), 4096 + 5);  // "OSC[" + 4096 + "]"
}

TEST(VtParser, SequencesSplitAcrossReadsAreHandledWhole) {
  VtParser parser;
  Recorder recorder;
  const std::string_view bytes = "\x1B[12;3H\xE2\x82\xAC\x1B]2;ab\x07";
  // The 17 bytes are cut at every place, both ends included; a cut of 8 falls after the first byte
  // of the euro sign. Only the recorder is cleared between rounds, so each round also needs the
  // parser to be back in its ground state.
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    recorder.calls.clear();
    test::feedBytes(parser, recorder, bytes.substr(0, cut));
    test::feedBytes(parser, recorder, bytes.substr(cut));
    EXPECT_EQ(recorder.joined(), "CSI12;3H U+20AC OSC[2;ab]") << cut;
  }
}

TEST(VtParser, AnUnterminatedStringOfMegabytesHoldsBoundedText) {
  VtParser parser;
  Recorder recorder;
  test::feedBytes(parser, recorder, "\x1B]0;");
  const std::string block(1 << 20, 'y');
  for (int i = 0; i < 4; ++i) test::feedBytes(parser, recorder, block);
  // After 4 MiB the parser must still be inside the string: leaving it early would print the
  // remaining letters. BEL then ends it without a dispatch, and the text after it prints normally.
  EXPECT_EQ(parser.state(), VtParser::kOscString);
  test::feedBytes(parser, recorder, "\x07ok");
  EXPECT_EQ(recorder.joined(), "o k");
}

}  // namespace
}  // namespace qv
