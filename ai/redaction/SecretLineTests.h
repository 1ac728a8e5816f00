#pragma once
// Quick tests that a line cannot hold a match of one of the costlier built-in patterns, so that their
// regular expressions run only on the few lines that might. A test looks for what every match of its
// pattern must contain and says "may match" whenever it is unsure: it never turns away a line the
// pattern would match. A record's text of several lines is tested as a line is.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qv {

// Where the names end that the line's ':' and '=' may close, as "<name>\b["']?\s*[:=]" reads them (before
// the spaces, a quote and a backslash escaping it inside a JSON string): what every test of an assignment
// reads, found once for all the tests a line meets.
struct LineMarks {
  std::vector<std::size_t> nameEnds;
  // Which of the units the tests need to see at all the line holds (by the bits of kMarkedUnits), and
  // whether it holds any unit outside ASCII: found in the same pass, so that a test whose units are
  // missing answers without a search of its own.
  std::uint32_t units = 0;
  bool beyondAscii = false;
  bool holds(char16_t unit) const;
};
void findLineMarks(std::u16string_view line, LineMarks& marks);
// The name ends alone, for the tests that read nothing else (the value rule's own): the units are not
// looked for, and every one counts as held.
void findNameEnds(std::u16string_view line, LineMarks& marks);

// False only when no match of the pattern can lie in `line`; `marks` are the line's own (findLineMarks).
using SecretLineTest = bool (*)(std::u16string_view line, const LineMarks& marks);

// The test of the built-in value rule's own pattern. That rule also reads the structure of every text,
// which no line test can turn away, so its matcher runs this test before its pattern alone.
SecretLineTest assignmentPatternLineTest();

// The test of the built-in pattern with exactly this text and case; nullptr for any other pattern.
SecretLineTest secretLineTestFor(std::u16string_view pattern, bool matchCase);

}  // namespace qv
