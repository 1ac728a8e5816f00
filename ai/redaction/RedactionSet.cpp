#include "ai/redaction/RedactionSet.h"

#include <algorithm>
#include <array>

#include "ai/redaction/BuiltinSecretPatterns.h"
#include "ai/redaction/DecodedText.h"
#include "ai/redaction/JsonSecretMembers.h"
#include "ai/redaction/PrivateKeyMarkers.h"
#include "ai/redaction/RuleChecks.h"
#include "ai/redaction/SecretNames.h"
#include "ai/redaction/SecretSpans.h"
#include "ai/redaction/StructuredSecretMatcher.h"
#include "ai/redaction/StructuredSecrets.h"
#include "core/base/Format.h"
#include "core/json/JsonEscape.h"
#include "core/text/find/CharClass.h"
#include "core/text/find/UnitSearch.h"

namespace qv {

namespace {

// Shorter pieces of a record's secrets are left to the rules of their own line: they would hide unrelated
// text.
constexpr std::size_t kMinRecordSecret = 4;

constexpr std::array<char16_t, 1> kLineFeed = {u'\n'};

// A word any rule takes as a value, on a line of its own.
constexpr std::u16string_view kNextLineProbe = u"\nnextlinevalue";

std::optional<SecretSpan> openingValueIn(std::u16string_view line, std::size_t rule) {
  std::size_t begin = 0;
  while (begin < line.size() && isAsciiSpace(line[begin])) ++begin;
  if (begin >= line.size()) return std::nullopt;
  if (line[begin] == u'"' || line[begin] == u'\'') {
    const std::size_t close = line.find(line[begin], begin + 1);
    const std::size_t end = close == std::u16string_view::npos ? line.size() : close;
    if (end <= begin + 1) return std::nullopt;
    return SecretSpan{begin + 1, end, rule};
  }
  std::size_t end = begin;
  while (end < line.size() && !isAsciiSpace(line[end]) &&
         std::u16string_view(u"\"',;&}]<>").find(line[end]) == std::u16string_view::npos)
    ++end;
  if (end == begin) return std::nullopt;
  return SecretSpan{begin, end, rule};
}

// The value as the line's writer meant it: a value quoted with escaped quotes (&quot;value&quot;,
// \"value\") ends at its closing quote, not at the escape's own ';' or backslash.
std::optional<SecretSpan> openingValueOf(std::u16string_view line, std::size_t rule) {
  const DecodedText decoded = decodeEscapes(line);
  if (!decoded.changed()) return openingValueIn(line, rule);
  const std::optional<SecretSpan> value = openingValueIn(decoded.text, rule);
  if (!value) return std::nullopt;
  return SecretSpan{decoded.toTextBegin(value->begin), decoded.toTextEnd(value->end), rule};
}

bool namesSecret(const void*, std::u16string_view name) {
  return isSecretName(name);
}

// The values of JSON members under secret names, those of JSON texts held in strings included (by their
// own text, as the line shows them escaped).
void collectJsonMemberSpans(std::u16string_view line, std::size_t rule, std::vector<SecretSpan>& spans) {
  constexpr std::array<char16_t, 1> kQuote = {u'"'};
  if (firstOfUnits(line, 0, kQuote) == line.size()) return;
  const JsonSecretScan scan = scanJsonSecretMembers(line, namesSecret, nullptr);
  for (const JsonSecretValue& value : scan.values) spans.push_back({value.begin, value.end, rule});
  std::vector<std::u16string> inner = scan.innerTexts;
  for (std::size_t depth = 0; depth < 3 && !inner.empty(); ++depth) {
    std::vector<std::u16string> deeper;
    for (const std::u16string& text : inner) {
      JsonSecretScan held = scanJsonSecretMembers(text, namesSecret, nullptr);
      for (const JsonSecretValue& value : held.values) {
        for (const std::u16string& scalar : value.scalars) {
          // Shorter values would hide unrelated text of the line; the line's own rules see them.
          if (scalar.size() < 3) continue;
          std::u16string shown;
          json::appendEscapedUtf16(shown, scalar, json::kStoredTextEscapes);
          for (const std::u16string& form : {scalar, shown}) {
            for (std::size_t at = line.find(form); at != std::u16string_view::npos;
                 at = line.find(form, at + 1))
              spans.push_back({at, at + form.size(), rule});
          }
        }
      }
      for (std::u16string& next : held.innerTexts) deeper.push_back(std::move(next));
    }
    inner = std::move(deeper);
  }
}

Checked<void> addCompiledRule(RedactionSet& set, const RedactionRule& rule) {
  auto matcher = makeRuleMatcher(rule.id, rule.builtin, rule.pattern, rule.matchCase);
  if (!matcher) {
    return Refusal{format(u"the redaction rule \"{}\" ({}) cannot be used: {}", rule.name, rule.id,
                          matcher.problem().empty() ? u"it does not compile" : matcher.problem())};
  }
  const std::size_t index = set.rules.size();
  if (rule.builtin && ruleShortName(rule.id) == kPrivateKeyShortName) set.privateKeyRule = index;
  if (rule.builtin && ruleShortName(rule.id) == u"password-assignment") {
    set.assignmentRule = index;
    set.structuredMatcher = dynamic_cast<const StructuredSecretMatcher*>(matcher->get());
  }
  set.rules.push_back(rule);
  set.matchers.push_back({index, std::move(*matcher), secretLineTestFor(rule.pattern, rule.matchCase)});
  set.statistics.push_back({rule.id, rule.name, rule.version, rule.builtin, 0, 0});
  return {};
}

}  // namespace

Checked<RedactionSet> compileRedactionRules(const std::vector<RedactionRule>& userRules,
                                            std::u16string_view formatId, std::u16string_view path) {
  RedactionSet set;
  for (const RedactionRule& rule : builtinEvidenceRules()) {
    if (auto added = addCompiledRule(set, rule); !added) return added.refusal();
  }
  for (const RedactionRule& rule : userRules) {
    if (rule.builtin || !rule.enabled || !rule.appliesTo(formatId, path)) continue;
    if (auto added = addCompiledRule(set, rule); !added) return added.refusal();
  }
  return set;
}

void RedactionSet::beginRecord(std::u16string_view text) {
  endRecord();
  if (firstOfUnits(text, 0, kLineFeed) == text.size()) return;
  std::vector<SecretSpan> spans;
  // The line tests hold for a text of several lines too: what they look for is any unit, or a name
  // before a mark with every ASCII space (line ends included) skipped between.
  findLineMarks(text, lineMarks_);
  for (Matcher& entry : matchers) {
    if (entry.mayMatch != nullptr && !entry.mayMatch(text, lineMarks_)) continue;
    if (!collectSecretSpans(*entry.matcher, text, entry.rule, spans)) {
      ++statistics[entry.rule].uncheckedLines;
      recordUnchecked = true;
      return;
    }
  }
  if (assignmentRule) {
    collectJsonMemberSpans(text, *assignmentRule, spans);
    // An array or object is kept by its scalars: its brackets and commas are no secret.
    for (const JsonSecretValue& value : scanJsonSecretMembers(text, namesSecret, nullptr).values) {
      for (const std::u16string& scalar : value.scalars)
        if (scalar.size() >= kMinRecordSecret) recordSecrets.emplace_back(scalar, *assignmentRule);
    }
  }
  for (const SecretSpan& span : spans) {
    const std::u16string_view secret = text.substr(span.begin, span.end - span.begin);
    if (secret.starts_with(u'[') || secret.starts_with(u'{')) continue;
    // Each line of a secret on its own: the lines are redacted one by one.
    for (std::size_t begin = 0; begin <= secret.size();) {
      const std::size_t end = std::min(secret.find(u'\n', begin), secret.size());
      const std::u16string_view piece = trimAsciiSpace(secret.substr(begin, end - begin));
      if (piece.size() >= kMinRecordSecret && !isRedactionMarker(piece))
        recordSecrets.emplace_back(std::u16string(piece), span.rule);
      begin = end + 1;
    }
  }
}

bool RedactionSet::namesSecretField(std::u16string_view name) {
  for (const auto& [known, secret] : fieldNameVerdicts_)
    if (known == name) return secret;
  const bool secret = isSecretName(name);
  // Past the bound (a CSV of many columns, names made of values) each name is tested anew.
  if (fieldNameVerdicts_.size() < kRememberedFieldNames) fieldNameVerdicts_.emplace_back(name, secret);
  return secret;
}

void RedactionSet::endRecord() {
  recordSecrets.clear();
  recordUnchecked = false;
}

std::size_t RedactionSet::redactLine(std::u16string& line) {
  if (recordUnchecked) {
    line.assign(kUncheckedLineMarker);
    return 1;
  }
  if (insidePrivateKey) return redactInsideBlock(line);
  if (const std::optional<std::size_t> replaced = redactSecretLine(line)) return *replaced;
  std::vector<SecretSpan> spans;
  for (const auto& [secret, rule] : recordSecrets) {
    for (std::size_t at = line.find(secret); at != std::u16string::npos; at = line.find(secret, at + 1))
      spans.push_back({at, at + secret.size(), rule});
  }
  if (valueOnNextLine) {
    // The value of an assignment the line before left open: its first word, or its quoted text.
    const std::size_t rule = *valueOnNextLine;
    valueOnNextLine.reset();
    if (const std::optional<SecretSpan> value = openingValueOf(line, rule)) spans.push_back(*value);
  }
  if (Status checked = collectLineSpans(line, spans); !checked) {
    line.assign(kUncheckedLineMarker);
    return 1;
  }
  auto opensNext = valueOpensNextLine(line);
  if (!opensNext) {
    line.assign(kUncheckedLineMarker);
    return 1;
  }
  valueOnNextLine = *opensNext;
  const bool opensBlock = opensPrivateKeyBlock(line);
  noteSecretLinesOpened(line);
  const std::size_t replaced = replaceSpans(line, std::move(spans));
  if (opensBlock) insidePrivateKey = true;
  return replaced;
}

Status RedactionSet::collectLineSpans(std::u16string_view line, std::vector<SecretSpan>& spans) {
  findLineMarks(line, lineMarks_);
  for (Matcher& entry : matchers) {
    if (entry.mayMatch != nullptr && !entry.mayMatch(line, lineMarks_)) continue;
    if (auto collected = collectSecretSpans(*entry.matcher, line, entry.rule, spans); !collected) {
      // Nothing of a line a rule could not finish is written.
      ++statistics[entry.rule].uncheckedLines;
      return collected;
    }
  }
  if (assignmentRule) {
    collectJsonMemberSpans(line, *assignmentRule, spans);
    dropSpansCoveredByOthers(spans, *assignmentRule);
  }
  return {};
}

// A line ending in a secret's name and its mark: the rules find a value when one follows on the next line.
Result<std::optional<std::size_t>> RedactionSet::valueOpensNextLine(std::u16string_view line) {
  const std::u16string_view end = trimAsciiSpace(line);
  if (end.empty() || (end.back() != u'=' && end.back() != u':')) return std::optional<std::size_t>();
  std::u16string probe(line);
  probe.append(kNextLineProbe);
  for (Matcher& entry : matchers) {
    entry.matcher->setText(probe);
    for (std::size_t from = 0; from < probe.size();) {
      auto found = entry.matcher->findFrom(from);
      if (!found) return found.error();
      if (!found->found) break;
      if (found->secretBegin >= line.size() && found->secretEnd > found->secretBegin)
        return std::optional<std::size_t>(entry.rule);
      from = std::max(from + 1, found->end);
    }
  }
  return std::optional<std::size_t>();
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

bool RedactionSet::stepSecretLines(std::u16string_view line) {
  bool inside = false;
  if (secretLinesLeft > 0) {
    --secretLinesLeft;
    inside = true;
  } else if (blockDeeperThan) {
    // A blank line (a "\r" of its own too) lies inside a block scalar whatever its indent.
    inside = trimAsciiSpace(line).empty() || lineIndent(line) > *blockDeeperThan;
    if (!inside) blockDeeperThan.reset();
  }
  // A key block that opens on such a line is a key block all the same: its lines past the counted or
  // indented ones stay hidden.
  if (inside && opensPrivateKeyBlock(line)) insidePrivateKey = true;
  return inside;
}

void RedactionSet::clearCarriedState() {
  insidePrivateKey = false;
  valueOnNextLine.reset();
  blockDeeperThan.reset();
  secretLinesLeft = 0;
}

std::optional<std::size_t> RedactionSet::redactSecretLine(std::u16string& line) {
  if (!stepSecretLines(line)) return std::nullopt;
  if (trimAsciiSpace(line).empty() || !assignmentRule) return 0;
  const std::size_t end = line.size() - (line.back() == u'\r' ? 1 : 0);
  return replaceSpans(line, {{lineIndent(line), end, *assignmentRule}});
}

void RedactionSet::noteSecretLinesOpened(std::u16string_view line) {
  // The line's own redaction has just scanned its structure: the matcher is asked rather than the line
  // scanned again.
  const std::optional<SecretLinesOpened> opened = secretLinesOpenedBy(line, structuredMatcher);
  if (!opened) return;
  blockDeeperThan = opened->deeperThan;
  secretLinesLeft = opened->lineCount;
}

void RedactionSet::followLine(std::u16string_view line) {
  if (insidePrivateKey) {
    if (privateKeyBlockEnd(line)) insidePrivateKey = false;
    return;
  }
  if (stepSecretLines(line)) return;
  noteSecretLinesOpened(line);
  auto opensNext = valueOpensNextLine(line);
  // A line the rules cannot finish leaves nothing known about the next one.
  valueOnNextLine = opensNext ? *opensNext : std::nullopt;
  if (opensPrivateKeyBlock(line)) insidePrivateKey = true;
}

std::size_t RedactionSet::redactCutEnd(std::u16string& text) {
  std::vector<SecretSpan> spans;
  for (Matcher& entry : matchers) {
    if (!collectOpenSecretSpan(*entry.matcher, text, entry.rule, spans)) {
      ++statistics[entry.rule].uncheckedLines;
      text.assign(kUncheckedLineMarker);
      return 1;
    }
  }
  return replaceSpans(text, std::move(spans));
}

std::size_t RedactionSet::redactNamedValues(std::u16string& text,
                                            const std::vector<std::pair<std::size_t, std::size_t>>& values) {
  if (!assignmentRule) return 0;
  std::vector<SecretSpan> spans;
  for (const auto& [begin, end] : values)
    if (begin < end && end <= text.size()) spans.push_back({begin, end, *assignmentRule});
  return replaceSpans(text, std::move(spans));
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
