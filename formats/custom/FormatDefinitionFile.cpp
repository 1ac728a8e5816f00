#include "formats/custom/FormatDefinitionFile.h"

#include "core/files/FileHelpers.h"
#include "core/text/utf/Utf8Bytes.h"
#include "formats/profile/FormatValidation.h"
#include "formats/profile/ProfileMembers.h"
#include "formats/profile/ProfileReader.h"

namespace qv {

ParsedFormatText parseFormatDefinition(std::string_view utf8) {
  ParsedFormatText result;
  ProfileReadResult read = readFormatProfile(utf8);
  result.diagnostics = std::move(read.diagnostics);
  if (!read.definition) return result;
  // The compiled list starts with the validation's messages again, which the reader already appended.
  const std::size_t validated = validateFormatDefinition(*read.definition).size();
  result.compiled = checkFormatProfile(std::move(*read.definition));
  const FormatDiagnostics& compiledList = result.compiled->diagnostics;
  if (compiledList.size() > validated) {
    result.diagnostics.insert(result.diagnostics.end(),
                              compiledList.begin() + static_cast<std::ptrdiff_t>(validated),
                              compiledList.end());
  }
  return result;
}

ParsedFormatText readFormatDefinitionFile(std::u16string_view path) {
  // The limit holds for the text after a byte order mark; a larger file is the reader's finding.
  Result<std::string> bytes = readFileBytes(path, kMaxProfileTextBytes + kUtf8Bom.size());
  if (!bytes) {
    ParsedFormatText result;
    if (isReadTooLarge(bytes.error()))
      addFormatError(result.diagnostics, u"", std::u16string(kProfileTooLarge));
    else
      result.readError = bytes.error();
    return result;
  }
  return parseFormatDefinition(*bytes);
}

}  // namespace qv
