#include "search/checks/FileMasks.h"

#include "core/base/Format.h"
#include "core/text/find/CharClass.h"
#include "core/text/lists/SplitList.h"

namespace qv {

namespace {

bool isSeparator(char16_t c) {
  return c == u'\\' || c == u'/';
}

}  // namespace

std::vector<std::u16string> splitMaskList(std::u16string_view list) {
  return splitTrimmedList(list, u";,", isSpaceOrTab);
}

bool maskStaysInFolder(std::u16string_view mask) {
  if (mask.find(u':') != std::u16string_view::npos) return false;
  if (mask.starts_with(u"\\\\") || mask.starts_with(u"//")) return false;
  // On Linux an absolute path starts with "/": such a mask names a place outside the folder, as a
  // drive letter would.
  if (mask.starts_with(u'/')) return false;
  std::size_t start = 0;
  while (start <= mask.size()) {
    std::size_t end = start;
    while (end < mask.size() && !isSeparator(mask[end])) ++end;
    if (mask.substr(start, end - start) == u"..") return false;
    start = end + 1;
  }
  return true;
}

Checked<void> checkFileMaskSyntax(std::u16string_view mask) {
  if (mask.find_first_of(u"[]{}") == std::u16string_view::npos) return {};
  return Refusal{
      format(u"the file mask \"{}\" uses [ ] or {{ }} - masks know only * (any characters) and ? (one "
             u"character); character ranges such as [5-8] and {{a,b}} lists are not supported and would "
             u"match no file. Use ? for one character (u_ex2611??.log) or several masks separated by ; "
             u"(u_ex26115*.log;u_ex26116*.log)",
             mask)};
}

}  // namespace qv
