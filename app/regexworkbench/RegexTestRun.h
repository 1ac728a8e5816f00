#pragma once
// One test of a pattern over a sample with the engine and unit of the place the pattern is for: the
// program's dialect line by line or over a whole record, a protection rule with its preview, or the
// ECMAScript patterns of custom formats. Also the texts the tester shows of a result.

#include <string>
#include <string_view>

#include "app/regexworkbench/RegexWorkbenchTypes.h"

namespace qv::app {

RegexTestResult runTest(const RegexTest& test);

// The status line of a test's outcome; an empty pattern asks for one.
std::u16string regexStatusText(const RegexTest& test, const RegexTestResult& result);
// Whether the status reports a problem (drawn in the error colour).
bool regexStatusIsProblem(const RegexTest& test, const RegexTestResult& result);
// What the note under the matches says of a target.
std::u16string_view regexTargetNote(RegexTestTarget target);
// "line 1, 1-3" within a line, "1:5 - 2:3" across lines (end columns inclusive).
std::u16string regexMatchWhere(const RegexTestMatch& match);
// The groups column: "replaced: ..." for a rule, then "name=value" or "2 (did not take part)".
std::u16string regexMatchGroups(const RegexTestMatch& match, bool rule);
// LF as the two characters "\n", CR dropped, cut to 200 characters followed by "...".
std::u16string regexDisplayText(std::u16string_view text);

}  // namespace qv::app
