/*
 * Turns the configured pattern text into a compiled regex plus a table of names indexed by group
 * number, and searches text with the result. compileCustomPattern has translate rewrite each
 * "(?<name>" as a plain "(" while recording the names, then passes the rewritten text and the
 * group count to compileProfileRegex. searchPatternPrefix only reads the compiled pattern and
 * creates its own match settings for each call.
 */
#include "formats/regex/CustomPattern.h"

#include <algorithm>

#include "core/regex/RegexMatch.h"
#include "core/text/display/DisplayText.h"
#include "formats/regex/ProfileRegex.h"

namespace qv {
namespace {

constexpr std::size_t kSearchPrefixUnits = 4096;
constexpr std::u16string_view kInvalidPattern = u"Invalid custom pattern";

struct Translation {
  std::u16string pattern;
  // Starts with the entry for the whole match, so a group's number is its index: "(?<a>x)(y)"
  // yields "", "a", "".
  std::vector<std::u16string> names{std::u16string()};
  bool unterminatedName = false;
  bool unsupportedGroup = false;  // look-behind, inline flags and the like: ECMAScript has none
};

// The index just past a character class opened at `open` (ECMAScript: the first unescaped "]" closes it,
// even right after "[" or "[^"); the end of the text when it never closes.
std::size_t classEnd(std::u16string_view text, std::size_t open) {
  std::size_t j = open + 1;
  if (j < text.size() && text[j] == u'^') ++j;
  while (j < text.size() && text[j] != u']') j += text[j] == u'\\' ? 2 : 1;
  // A backslash as the last character makes j overshoot the text, hence the clamp.
  return std::min(j + 1, text.size());
}

Translation translate(std::u16string_view text) {
  Translation t;
  std::size_t i = 0;
  while (i < text.size()) {
    char16_t c = text[i];
    if (c == u'\\') {
      // Copying the escape as a pair keeps "\(" from counting as a group. substr shortens the pair
      // for a lone backslash at the end, which is left for the engine to judge.
      t.pattern.append(text.substr(i, 2));
      i += 2;
      continue;
    }
    if (c == u'[') {
      // Parentheses in a class are plain characters and open no group.
      std::size_t end = classEnd(text, i);
      t.pattern.append(text.substr(i, end - i));
      i = end;
      continue;
    }
    if (c != u'(') {
      t.pattern.push_back(c);
      ++i;
      continue;
    }
    bool query = i + 1 < text.size() && text[i + 1] == u'?';
    if (!query) {
      t.names.emplace_back();
      t.pattern.push_back(u'(');
      ++i;
      continue;
    }
    char16_t kind = i + 2 < text.size() ? text[i + 2] : u'\0';
    char16_t after = i + 3 < text.size() ? text[i + 3] : u'\0';
    // "(?<=" and "(?<!" fail this test and fall through to the check below, where the kind "<"
    // marks them unsupported.
    if (kind == u'<' && after != u'\0' && after != u'=' && after != u'!') {
      std::size_t close = text.find(u'>', i + 3);
      if (close == std::u16string_view::npos) {
        t.unterminatedName = true;
        return t;
      }
      t.names.emplace_back(text.substr(i + 3, close - i - 3));
      t.pattern.push_back(u'(');
      i = close + 1;
      continue;
    }
    if (kind != u':' && kind != u'=' && kind != u'!') t.unsupportedGroup = true;
    // Only the parenthesis is copied here; the "?:" , "?=" or "?!" after it passes through the
    // plain-character branch on the next turns.
    t.pattern.push_back(u'(');
    ++i;
  }
  return t;
}

}  // namespace

Checked<std::shared_ptr<const CompiledPattern>> compileCustomPattern(std::u16string_view pattern) {
  if (pattern.empty()) return Refusal{u"No custom pattern configured (settings: format.customPattern)"};
  Translation t = translate(pattern);
  if (t.unterminatedName) return Refusal{u"Unterminated group name"};
  if (t.unsupportedGroup) return Refusal{std::u16string(kInvalidPattern)};
  // Entry 0 stands for the whole match and is no capturing group, so it is left out of the
  // expected count.
  auto compiled = compileProfileRegex(t.pattern, false, static_cast<int>(t.names.size()) - 1);
  if (!compiled.code) return Refusal{std::u16string(kInvalidPattern)};
  auto result = std::make_shared<CompiledPattern>();
  result->regex = std::move(compiled.code);
  result->groupNames = std::move(t.names);
  return result;
}

bool searchPatternPrefix(const CompiledPattern* pattern, std::u16string_view text) {
  if (!pattern || !pattern->regex) return false;
  auto settings = RegexMatchSettings::create(pattern->regex);
  if (!settings) return false;
  auto found = settings->match(cutToLength(text, kSearchPrefixUnits), 0);
  return found && *found;
}

}  // namespace qv
