#pragma once
// Quick tests that a line cannot hold a match of one of the costlier built-in patterns, so that their
// regular expressions run only on the few lines that might. A test looks for what every match of its
// pattern must contain and says "may match" whenever it is unsure: it never turns away a line the
// pattern would match.

#include <string_view>

namespace qv {

// False only when no match of the pattern can lie in `line`.
using SecretLineTest = bool (*)(std::u16string_view line);

// The test of the built-in value rule's own pattern. That rule also reads the structure of every text,
// which no line test can turn away, so its matcher runs this test before its pattern alone.
SecretLineTest assignmentPatternLineTest();

// The test of the built-in pattern with exactly this text and case; nullptr for any other pattern.
SecretLineTest secretLineTestFor(std::u16string_view pattern, bool matchCase);

}  // namespace qv
