#pragma once
// The redaction rules compiled for one source, and the redaction of its lines in order. A private key
// block carries from line to line, so a set belongs to one source and one thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ai/redaction/RedactionRule.h"
#include "ai/redaction/SecretLineTests.h"
#include "ai/redaction/SecretMatcher.h"
#include "ai/redaction/SecretSpans.h"
#include "ai/redaction/StructuredSecretMatcher.h"
#include "core/base/Checked.h"
#include "core/base/Result.h"

namespace qv {

// What one rule did to a source: counted, never what it replaced.
struct RedactionRuleStats {
  std::u16string id;
  std::u16string name;
  std::int32_t version = 1;
  bool builtin = false;
  std::uint64_t replacements = 0;    // replaced spans and lines
  std::uint64_t uncheckedLines = 0;  // lines withheld because the rule's matcher failed on them
};

inline constexpr std::u16string_view kUncheckedLineMarker = u"[REDACTED:unchecked-line]";

struct RedactionSet {
  struct Matcher {
    std::size_t rule = 0;
    std::unique_ptr<SecretMatcher> matcher;
    SecretLineTest mayMatch = nullptr;  // when set, a line it turns away holds no match
  };

  std::vector<RedactionRule> rules;  // the built-in rules, then the user's rules that apply
  std::vector<Matcher> matchers;     // one per rule, in rule order
  std::vector<RedactionRuleStats> statistics;
  std::optional<std::size_t> privateKeyRule;                   // the rule "builtin:private-key"
  std::optional<std::size_t> assignmentRule;                   // the rule "builtin:password-assignment"
  const StructuredSecretMatcher* structuredMatcher = nullptr;  // that rule's matcher, owned by `matchers`
  bool insidePrivateKey = false;
  // The line before ended in a secret's name and its ':' or '=': the value opens this line.
  std::optional<std::size_t> valueOnNextLine;
  // A secret over the lines to come: those indented deeper than this (a YAML block scalar under a secret
  // name), or this many lines (a PuTTY key file's private lines).
  std::optional<std::size_t> blockDeeperThan;
  std::size_t secretLinesLeft = 0;
  // The secrets of the record under way (beginRecord), by their text, with their rules.
  std::vector<std::pair<std::u16string, std::size_t>> recordSecrets;
  bool recordUnchecked = false;

  // Whether a parsed field's name is a secret's (isSecretName), remembered for the few names a
  // source's records repeat: the test folds and splits the name, and ran for every field of every record.
  bool namesSecretField(std::u16string_view name);

  // The secrets of a record of several lines, read as one text, kept until endRecord: each line redacted
  // meanwhile loses them wherever they stand (a value its name left on the line before, a JSON array
  // spread over lines). When a rule cannot finish the text, each of its lines is withheld whole.
  void beginRecord(std::u16string_view text);
  void endRecord();

  // Replaces every secret of `line`; the number of replacements (0 when it is unchanged). A line a rule
  // cannot finish checking becomes "[REDACTED:unchecked-line]" whole.
  std::size_t redactLine(std::u16string& line);

  // Forgets what earlier lines left open (a key block, a value due on the next line, a block scalar,
  // counted private lines): the next line begins a text of its own.
  void clearCarriedState();

  // Takes the state a line that is read but not written leaves for the next one (a private key block it
  // opens or closes, a name at its end whose value opens the next line); replaces and counts nothing.
  // Lines before the first one a member keeps pass here, in order.
  void followLine(std::u16string_view line);

  // For a text cut at its end, after its lines were redacted: replaces the secret the cut left open (a
  // token whose shape the cut hides) from where it begins. The number replaced; a text a rule cannot
  // finish becomes "[REDACTED:unchecked-line]" whole.
  std::size_t redactCutEnd(std::u16string& text);

  // Replaces the spans of `text` (begin, end) by the marker of the assignment rule: values a parser
  // found under a secret's name where no rule can see the name beside them (a CSV column, an event's
  // named data). The number replaced.
  std::size_t redactNamedValues(std::u16string& text,
                                const std::vector<std::pair<std::size_t, std::size_t>>& values);

 private:
  std::size_t redactInsideBlock(std::u16string& line);
  // A line of a secret spread over lines (see blockDeeperThan); none when the line is no such line.
  std::optional<std::size_t> redactSecretLine(std::u16string& line);
  // Moves the state of a secret spread over lines past `line`: true when the line is one of its lines.
  bool stepSecretLines(std::u16string_view line);
  void noteSecretLinesOpened(std::u16string_view line);
  Status collectLineSpans(std::u16string_view line, std::vector<SecretSpan>& spans);
  Result<std::optional<std::size_t>> valueOpensNextLine(std::u16string_view line);
  std::size_t replaceSpans(std::u16string& line, std::vector<SecretSpan> spans);

  LineMarks lineMarks_;  // of the line being checked, read by every rule's line test
  static constexpr std::size_t kRememberedFieldNames = 64;
  std::vector<std::pair<std::u16string, bool>> fieldNameVerdicts_;
};

// The built-in rules followed by the user's enabled rules that apply to the source, each compiled. A rule
// that does not compile refuses the whole set with the sentence that names it.
Checked<RedactionSet> compileRedactionRules(const std::vector<RedactionRule>& userRules,
                                            std::u16string_view formatId, std::u16string_view path);

}  // namespace qv
