#pragma once
// Values that a secret name marks, found by the structure that pairs them rather than by a list of
// shapes: name and value joined by '=', ':', '=>', ':=', a tab or a run of blanks (with a registry dump's
// type between); JSON, YAML and XML members, an XML element's text or CDATA, attribute pairs that name
// the secret in one attribute and hold it in another (name=/key=/Name= beside value=, an event's
// <Data Name="Password">), CEF label/value pairs, command-line options (--password X, -pX for the
// programs known to take it so, curl -u user:pass, net user NAME PASS), YAML block scalars and the
// private lines of a PuTTY key file. The text is also read with its URL, HTML and JSON escapes undone,
// and what is secret there is found where the text holds it.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace qv {

class StructuredSecretMatcher;

struct StructuredSecret {
  std::size_t begin = 0;  // the value's span, ends exclusive
  std::size_t end = 0;
  bool reachesEnd = false;  // the value runs into the text's end: more text could lengthen it
};

struct StructuredScan {
  std::vector<StructuredSecret> spans;  // sorted by begin, overlapping spans merged
  bool opensBlock =
      false;  // a secret's block scalar opens and runs to the text's end (see secretLinesOpenedBy)
};
StructuredScan findStructuredSecrets(std::u16string_view text);
// Sorts the spans by begin and merges those that overlap.
void sortAndMergeSecrets(std::vector<StructuredSecret>& spans);

// A line that opens a secret spread over the lines after it, for a reader that sees one line at a time.
struct SecretLinesOpened {
  // The lines after it that are indented deeper than this are the value (a YAML block scalar) ...
  std::optional<std::size_t> deeperThan;
  // ... or this many lines are (a PuTTY key file's private lines).
  std::size_t lineCount = 0;
};
// `scanned`: a matcher that may have scanned the same line already (see opensBlockOf), so that the line
// is not scanned again.
std::optional<SecretLinesOpened> secretLinesOpenedBy(std::u16string_view line,
                                                     const StructuredSecretMatcher* scanned = nullptr);

// The text holds a cue the structure scan reads (a secret name's letters, a program of the command-line
// table, a key file's private lines): false is certain, true says "may hold".
bool mayHoldStructuredSecret(std::u16string_view text);

// The blanks and tabs a line starts with.
std::size_t lineIndent(std::u16string_view line);

}  // namespace qv
