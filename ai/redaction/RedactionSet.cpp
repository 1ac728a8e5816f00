#include "ai/redaction/RedactionSet.h"

#include <algorithm>

#include "ai/redaction/BuiltinSecretPatterns.h"
#include "ai/redaction/PrivateKeyMarkers.h"
#include "ai/redaction/RuleChecks.h"
#include "ai/redaction/SecretSpans.h"
#include "core/base/Format.h"
#include "core/text/CharClass.h"

namespace qv {

namespace {

Status addCompiledRule(RedactionSet& set, const RedactionRule& rule, std::u16string* problem) {
  std::u16string sentence;
  auto matcher = makeSecretMatcher(rule.pattern, rule.matchCase, &sentence);
  if (!matcher) {
    if (problem != nullptr) {
      *problem = format(u"the redaction rule \"{}\" ({}) cannot be used: {}", rule.name, rule.id,
                        sentence.empty() ? u"it does not compile" : sentence);
    }
    return makeError(ErrorKind::InvalidData, "redaction rule");
  }
  const std::size_t index = set.rules.size();
  if (rule.builtin && ruleShortName(rule.id) == kPrivateKeyShortName) set.privateKeyRule = index;
  set.rules.push_back(rule);
  set.matchers.push_back({index, std::move(*matcher), secretLineTestFor(rule.pattern, rule.matchCase)});
  set.statistics.push_back({rule.id, rule.name, rule.version, rule.builtin, 0, 0});
  return {};
}

}  // namespace

Result<RedactionSet> compileRedactionRules(const std::vector<RedactionRule>& userRules,
                                           std::u16string_view formatId, std::u16string_view path,
                                           std::u16string* problem) {
  RedactionSet set;
  for (const RedactionRule& rule : builtinEvidenceRules()) {
    if (auto added = addCompiledRule(set, rule, problem); !added) return added.error();
  }
  for (const RedactionRule& rule : userRules) {
    if (rule.builtin || !rule.enabled || !rule.appliesTo(formatId, path)) continue;
    if (auto added = addCompiledRule(set, rule, problem); !added) return added.error();
  }
  return set;
}

std::size_t RedactionSet::redactLine(std::u16string& line) {
  if (insidePrivateKey) return redactInsideBlock(line);
  std::vector<SecretSpan> spans;
  for (Matcher& entry : matchers) {
    if (entry.mayMatch != nullptr && !entry.mayMatch(line)) continue;
    if (!collectSecretSpans(*entry.matcher, line, entry.rule, spans)) {
      // Nothing of a line a rule could not finish is written.
      line.assign(kUncheckedLineMarker);
      ++statistics[entry.rule].uncheckedLines;
      return 1;
    }
  }
  const bool opensBlock = opensPrivateKeyBlock(line);
  const std::size_t replaced = replaceSpans(line, std::move(spans));
  if (opensBlock) insidePrivateKey = true;
  return replaced;
}

std::size_t RedactionSet::redactInsideBlock(std::u16string& line) {
  const std::optional<std::size_t> closing = privateKeyBlockEnd(line);
  const std::u16string_view covered = std::u16string_view(line).substr(0, closing.value_or(line.size()));
  if (closing) insidePrivateKey = false;
  // Blank lines inside the block stay as they are: there is nothing to hide and the layout survives.
  if (trimAsciiSpace(covered).empty() || !privateKeyRule) return 0;
  line.replace(0, covered.size(), redactionMarker(rules[*privateKeyRule]));
  ++statistics[*privateKeyRule].replacements;
  return 1;
}

std::size_t RedactionSet::replaceSpans(std::u16string& line, std::vector<SecretSpan> spans) {
  const std::vector<SecretSpan> merged = mergeSecretSpans(std::move(spans));
  // From the right, so that the positions still to be replaced stay valid.
  for (auto span = merged.rbegin(); span != merged.rend(); ++span) {
    line.replace(span->begin, span->end - span->begin, redactionMarker(rules[span->rule]));
    ++statistics[span->rule].replacements;
  }
  return merged.size();
}

}  // namespace qv
