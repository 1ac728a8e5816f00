/*
 * Checks the line numbers and line offsets a document session gives against independent counts.
 * Random text is written in several encodings and line-end styles, opened as a session and indexed
 * in the background; then both directions, position to line and line to position, are compared
 * with a plain one-pass count. Further tests use files above and exactly at the size limit that
 * decides whether the tail index begins at the start of the data. Line numbers are asked for only
 * after the harness has seen the index finish.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "SessionTestSupport.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// The order of the first three values matters: makeSample casts them to 0, 1 and 2 to choose the
// line end.
enum class Ends { Lf, CrLf, Cr, Mixed };
enum class Bytes { Utf8, Utf8Bom, Utf16LeBom, Utf16BeBom, Cp1252 };

// A generated file together with what is needed to read it back: dataStart is the length of the
// byte order mark, and unit is the number of bytes in a code unit, 1 or 2.
struct Sample {
  std::string bytes;
  std::uint64_t dataStart = 0;
  std::uint32_t unit = 1;
  bool bigEndian = false;
};

void putUnit(Sample& s, char16_t u) {
  if (s.unit == 1) {
    s.bytes.push_back(static_cast<char>(u));
  } else if (s.bigEndian) {
    s.bytes.push_back(static_cast<char>(u >> 8));
    s.bytes.push_back(static_cast<char>(u & 0xFF));
  } else {
    s.bytes.push_back(static_cast<char>(u & 0xFF));
    s.bytes.push_back(static_cast<char>(u >> 8));
  }
}

void putText(Sample& s, Bytes kind, std::u16string_view text) {
  if (kind == Bytes::Utf8 || kind == Bytes::Utf8Bom) {
    s.bytes += toUtf8(text);
  } else if (kind == Bytes::Cp1252) {
    // Only é is mapped beyond ASCII; any other such character would become '?', which is why
    // makeSample removes the two Chinese characters first.
    for (char16_t u : text) s.bytes.push_back(static_cast<char>(u == u'é' ? 0xE9 : u < 0x80 ? u : '?'));
  } else {
    for (char16_t u : text) putUnit(s, u);
  }
}

// Random lines with the chosen line ends, some empty, some with characters beyond ASCII.
Sample makeSample(Bytes kind, Ends ends, std::size_t approxBytes, std::mt19937& random) {
  Sample s;
  if (kind == Bytes::Utf8Bom) s.bytes = "\xEF\xBB\xBF";
  if (kind == Bytes::Utf16LeBom) s.bytes = "\xFF\xFE";
  if (kind == Bytes::Utf16BeBom) s.bytes = "\xFE\xFF";
  s.unit = kind == Bytes::Utf16LeBom || kind == Bytes::Utf16BeBom ? 2 : 1;
  s.bigEndian = kind == Bytes::Utf16BeBom;
  // Taken while bytes holds nothing but the mark, so it is 3 for UTF-8 with a mark, 2 for UTF-16
  // and 0 for the rest.
  s.dataStart = s.bytes.size();
  static const std::u16string_view kWords[] = {u"INFO", u"request", u"café", u"漢字", u"done", u"x=1", u""};
  // Zero words is a possible draw and gives an empty line.
  std::uniform_int_distribution<int> words(0, 12), pick(0, 6), endPick(0, 2);
  while (s.bytes.size() < approxBytes) {
    std::u16string line;
    for (int w = words(random); w > 0; --w) {
      line += kWords[pick(random)];
      line += u' ';
    }
    if (kind == Bytes::Cp1252) std::erase(line, u'漢'), std::erase(line, u'字');
    putText(s, kind, line);
    // With mixed ends, a line ended by "\r" may be followed by an empty line ended by "\n". The
    // two then form a single "\r\n", so the number of rounds is not the number of lines, and the
    // reference has to count from the bytes.
    const int style = ends == Ends::Mixed ? endPick(random) : static_cast<int>(ends);
    putText(s, kind, style == 0 ? u"\n" : style == 1 ? u"\r\n" : u"\r");
  }
  // About half the samples end without a line end, so both ways a file can finish come up.
  if (random() % 2 == 0) putText(s, kind, u"last line without an end");
  return s;
}

char16_t unitOf(const Sample& s, std::uint64_t offset) {
  // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended: 0xE9 must become
  // 0x00E9, not 0xFFE9.
  if (s.unit == 1) return static_cast<unsigned char>(s.bytes[offset]);
  const auto a = static_cast<unsigned char>(s.bytes[offset]),
             b = static_cast<unsigned char>(s.bytes[offset + 1]);
  return s.bigEndian ? static_cast<char16_t>(a << 8 | b) : static_cast<char16_t>(b << 8 | a);
}

// The plain reference, one pass: for every unit offset, 1 + the line ends completed before it.
std::vector<std::uint64_t> referenceLines(const Sample& s) {
  std::vector<std::uint64_t> lines;
  std::uint64_t ends = 0;
  // The bound includes the size itself, so the end of the data gets an entry too. For "a\r\nb" the
  // result is 1, 1, 1, 2, 2: five entries for four bytes.
  for (std::uint64_t at = s.dataStart; at <= s.bytes.size(); at += s.unit) {
    lines.push_back(ends + 1);
    if (at + s.unit > s.bytes.size()) break;
    const char16_t u = unitOf(s, at);
    if (u == u'\n') ++ends;
    // A "\r" counts only when no "\n" follows; in a pair the "\n" is counted instead, so both
    // units of the pair still belong to the line they end.
    if (u == u'\r' && !(at + s.unit < s.bytes.size() && unitOf(s, at + s.unit) == u'\n')) ++ends;
  }
  return lines;
}

TEST(DocumentSessionIndexTest, LineNumbersAgreeWithAPlainCountForEveryEncodingAndLineEnd) {
  test::TempFolder folder;
  test::SessionHarness harness;
  // One generator with a fixed seed runs through all the combinations, so a failure comes up again
  // on the next run.
  std::mt19937 random(20261214);
  const Bytes kinds[] = {Bytes::Utf8, Bytes::Utf8Bom, Bytes::Utf16LeBom, Bytes::Utf16BeBom, Bytes::Cp1252};
  const Ends styles[] = {Ends::Lf, Ends::CrLf, Ends::Cr, Ends::Mixed};
  for (Bytes kind : kinds) {
    for (Ends ends : styles) {
      SCOPED_TRACE(testing::Message()
                   << "encoding " << static_cast<int>(kind) << " ends " << static_cast<int>(ends));
      const Sample sample = makeSample(kind, ends, 200'000, random);
      const std::string path = folder.write("log.txt", sample.bytes);
      DocumentOptions options;
      // Windows-1252 text carries no mark, so the encoding is given in the options instead of
      // being left to detection.
      if (kind == Bytes::Cp1252) options.encoding = static_cast<std::uint8_t>(EncodingChoice::Windows1252);
      auto session =
          createDocumentSession(1, utf8ToUtf16(path), options, harness.executor(), harness.callback());
      ASSERT_TRUE(session);
      DocumentSession& doc = **session;
      ASSERT_EQ(doc.scanner().dataStart(), sample.dataStart);
      ASSERT_TRUE(harness.waitForIndex(doc));

      const std::vector<std::uint64_t> reference = referenceLines(sample);
      std::vector<std::uint64_t> positions = {sample.dataStart, sample.bytes.size()};
      std::uniform_int_distribution<std::uint64_t> anywhere(sample.dataStart, sample.bytes.size() - 1);
      // Rounds down to the start of a unit. With UTF-16 the data starts at 2, so an odd draw such
      // as 7 becomes 6 and no draw falls below the start.
      for (int i = 0; i < 300; ++i) positions.push_back(anywhere(random) / sample.unit * sample.unit);
      for (std::uint64_t position : positions) {
        auto line = doc.lineNumberAt(position);
        ASSERT_TRUE(line) << "position " << position;
        ASSERT_EQ(*line, reference[(position - sample.dataStart) / sample.unit]) << "position " << position;
      }
      // The start of every line is where its number first appears; a line that starts at the data end is
      // not there yet.
      std::vector<std::uint64_t> starts = {0};
      for (std::size_t i = 0; i < reference.size(); ++i) {
        // The dummy at index 0 makes starts[n] the offset of line n. For "a\r\nb" without a mark
        // it becomes 0, 0, 3.
        if (reference[i] == starts.size()) starts.push_back(sample.dataStart + i * sample.unit);
      }
      std::vector<std::uint64_t> numbers = {1, starts.size() - 1};
      std::uniform_int_distribution<std::uint64_t> anyLine(1, starts.size() - 1);
      for (int i = 0; i < 100; ++i) numbers.push_back(anyLine(random));
      for (std::uint64_t number : numbers) {
        auto offset = doc.offsetOfLine(number);
        ASSERT_TRUE(offset) << "line " << number;
        // This happens when the sample ends with a line end: the reference already counts the next
        // line, but no byte of it exists.
        if (starts[number] == sample.bytes.size()) {
          EXPECT_FALSE(*offset) << "line " << number;
        } else {
          ASSERT_EQ(*offset, starts[number]) << "line " << number;
        }
      }
      // Numbers outside the file are not errors: the call succeeds and the optional inside is
      // empty.
      EXPECT_FALSE(*doc.offsetOfLine(0));
      EXPECT_FALSE(*doc.offsetOfLine(starts.size()));
      // The next round writes log.txt again, so the session is torn down before its file is
      // replaced.
      doc.teardown();
    }
  }
}

// Above 64 MiB the tail starts at the last line; everything before waits for the head index, which a
// full-index limit of 0 builds only on request.
TEST(DocumentSessionIndexTest, LargeFileNumbersLinesOnlyOnceTheRequestedHeadIsBuilt) {
  test::TempFolder folder;
  test::SessionHarness harness;
  const std::string line = "2026-12-14 11:40:00 INFO a line of a large log file\n";  // 52 bytes
  const std::string bytes = test::logPastTailFromStartLimit(line);
  const std::string path = folder.write("big.log", bytes);
  DocumentOptions options;
  options.fullIndexLimit = 0;
  auto session = createDocumentSession(1, utf8ToUtf16(path), options, harness.executor(), harness.callback());
  ASSERT_TRUE(session);
  DocumentSession& doc = **session;
  ASSERT_TRUE(harness.waitForIndex(doc));
  const LineIndexState state = doc.lineIndexState();
  // The last line is 9 bytes long and has no full log line after it, so the tail index begins 9
  // bytes before the end.
  EXPECT_EQ(state.tailStart, bytes.size() - 9);
  EXPECT_FALSE(state.headWanted);
  // Even a position inside the indexed tail has no number yet, because the count of the lines
  // before the tail is unknown.
  EXPECT_FALSE(doc.lineNumberAt(bytes.size() - 1));
  EXPECT_FALSE(doc.lineNumberAt(0));
  EXPECT_FALSE(*doc.offsetOfLine(1001));

  doc.requestFullIndex();
  ASSERT_TRUE(harness.waitForIndex(doc));
  // Without the 9 bytes of the last line the file is a whole number of 52-byte lines, so the last
  // line has the number lines + 1.
  const std::uint64_t lines = (bytes.size() - 9) / line.size();
  EXPECT_EQ(doc.lineNumberAt(bytes.size() - 1), lines + 1);
  EXPECT_EQ(doc.lineNumberAt(0), 1u);
  EXPECT_EQ(doc.lineNumberAt(line.size() * 1000 + 5), 1001u);
  // Lines of the head come from the head index, the last line from the tail index after it.
  EXPECT_EQ(*doc.offsetOfLine(1), 0u);
  EXPECT_EQ(*doc.offsetOfLine(1001), line.size() * 1000);
  EXPECT_EQ(*doc.offsetOfLine(lines + 1), bytes.size() - 9);
  EXPECT_FALSE(*doc.offsetOfLine(lines + 2));
  EXPECT_EQ(doc.linesAfter(line.size() * 1000), lines - 1000);
}

TEST(DocumentSessionIndexTest, ExactlySixtyFourMebibytesIndexTheTailFromTheStart) {
  test::TempFolder folder;
  test::SessionHarness harness;
  std::string bytes(DocumentSession::kTailFromStartLimit, 'a');
  for (std::size_t i = 99; i < bytes.size(); i += 100) bytes[i] = '\n';
  const std::string path = folder.write("edge.log", bytes);
  DocumentOptions options;
  options.fullIndexLimit = 0;
  auto session = createDocumentSession(1, utf8ToUtf16(path), options, harness.executor(), harness.callback());
  ASSERT_TRUE(session);
  ASSERT_TRUE(harness.waitForIndex(**session));
  EXPECT_EQ((*session)->lineIndexState().tailStart, 0u);
  // With a limit of 0 no head index is built unasked, so this number has to come from the tail
  // index alone.
  EXPECT_EQ((*session)->lineNumberAt(bytes.size() - 1), bytes.size() / 100 + 1);
}

}  // namespace
}  // namespace qv
