#include "search/regex/RegexWorkbench.h"

#include "core/regex/Regex.h"
#include "core/regex/RegexMatch.h"
#include "core/text/CharClass.h"
#include "core/text/Utf.h"

namespace qv {
namespace {

constexpr std::size_t kMaxVersionUnits = 64;

std::u16string engineVersion() {
  int units = pcre2_config_16(PCRE2_CONFIG_VERSION, nullptr);
  if (units <= 0) return {};
  std::u16string buffer(static_cast<std::size_t>(units), u'\0');
  pcre2_config_16(PCRE2_CONFIG_VERSION, buffer.data());
  std::size_t end = buffer.find_first_of(std::u16string_view(u" \0", 2));
  if (end == std::u16string::npos) end = buffer.size();
  buffer.resize(std::min(end, kMaxVersionUnits));
  return buffer;
}

RegexDialectInfo buildDialectInfo() {
  RegexDialectInfo info{u"varnek-regex-1", u"PCRE2", engineVersion(), u"UTF + UCP", false};
  auto probe = compileRegex(u"a", true);
  info.jit = probe && probe->jit;
  return info;
}

// The number after "at position " in a compile message, 0 when there is none.
std::uint32_t positionInMessage(std::u16string_view message) {
  constexpr std::u16string_view kMarker = u"at position ";
  std::size_t at = message.find(kMarker);
  if (at == std::u16string_view::npos) return 0;
  std::uint32_t value = 0;
  for (std::size_t i = at + kMarker.size(); i < message.size() && message[i] >= u'0' && message[i] <= u'9';
       ++i) {
    value = value * 10 + static_cast<std::uint32_t>(message[i] - u'0');
  }
  return value;
}

std::vector<std::u16string> groupNames(const pcre2_code_16* code, std::uint32_t groupCount) {
  std::vector<std::u16string> names(groupCount);
  std::uint32_t count = 0;
  std::uint32_t entrySize = 0;
  PCRE2_SPTR16 table = nullptr;
  pcre2_pattern_info_16(code, PCRE2_INFO_NAMECOUNT, &count);
  pcre2_pattern_info_16(code, PCRE2_INFO_NAMEENTRYSIZE, &entrySize);
  pcre2_pattern_info_16(code, PCRE2_INFO_NAMETABLE, &table);
  for (std::uint32_t i = 0; i < count && table; ++i) {
    const char16_t* entry =
        reinterpret_cast<const char16_t*>(table) + static_cast<std::size_t>(i) * entrySize;
    std::uint32_t number = entry[0];
    std::u16string_view name(entry + 1, entrySize - 1);
    name = name.substr(0, name.find(u'\0'));
    if (number >= 1 && number <= groupCount) names[number - 1] = std::u16string(name);
  }
  return names;
}

RegexTestMatch takeMatch(const RegexMatchSettings& settings, const std::vector<std::u16string>& names) {
  const PCRE2_SIZE* ovector = settings.ovector();
  RegexTestMatch match{ovector[0], ovector[1], {}};
  match.groups.reserve(names.size());
  for (std::size_t g = 1; g <= names.size(); ++g) {
    RegexTestGroup group{names[g - 1], false, 0, 0};
    if (g < settings.pairCount() && ovector[2 * g] != PCRE2_UNSET) {
      group.set = true;
      group.begin = ovector[2 * g];
      group.end = ovector[2 * g + 1];
    }
    match.groups.push_back(std::move(group));
  }
  return match;
}

}  // namespace

RegexDialectInfo regexDialectInfo() {
  static const RegexDialectInfo info = buildDialectInfo();
  return info;
}

RegexTestResult testRegex(std::u16string_view pattern, bool matchCase, std::u16string_view sample,
                          std::size_t maxMatches, bool duplicateNames) {
  RegexTestResult result;
  std::u16string message;
  auto code = compileRegex(pattern, matchCase, &message, duplicateNames ? PCRE2_DUPNAMES : 0);
  if (!code) {
    result.error = message.empty() ? std::u16string(u"Invalid regular expression") : message;
    result.errorPosition = positionInMessage(result.error);
    return result;
  }
  result.valid = true;
  pcre2_pattern_info_16(code->get(), PCRE2_INFO_CAPTURECOUNT, &result.groupCount);
  std::vector<std::u16string> names = groupNames(code->get(), result.groupCount);

  auto settings = RegexMatchSettings::create(*code);
  if (!settings) {
    result.failure = asciiToUtf16(regexFailureText(PCRE2_ERROR_NOMEMORY));
    return result;
  }
  std::size_t position = 0;
  while (position <= sample.size()) {
    auto found = settings->match(sample, position);
    if (!found) {
      result.failure = asciiToUtf16(found.error().context);
      break;
    }
    if (!*found) break;
    std::size_t begin = settings->ovector()[0];
    std::size_t end = settings->ovector()[1];
    if (end > begin) {
      if (result.matches.size() >= maxMatches) {
        result.truncated = true;
        break;
      }
      result.matches.push_back(takeMatch(*settings, names));
      position = end;
      continue;
    }
    ++result.emptyMatches;
    if (begin >= sample.size()) break;
    bool pair =
        isHighSurrogate(sample[begin]) && begin + 1 < sample.size() && isLowSurrogate(sample[begin + 1]);
    position = begin + (pair ? 2 : 1);
  }
  return result;
}

}  // namespace qv
