#include "ipc/leftovers/ProcessLeftovers.h"

#include <limits>

#include "core/files/FileHelpers.h"
#include "core/files/StaleTemporaries.h"
#include "core/system/FileFacts.h"
#include "core/system/ProcessIds.h"
#include "core/text/find/CharClass.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

constexpr std::size_t kProcessIdDigits = 8;

}  // namespace

bool isProcessRunning(std::uint32_t processId) {
  return sys::processExists(processId);
}

bool isProcessOfNameRunning(std::u16string_view name) {
  std::uint32_t processId = 0;
  for (std::size_t i = 0; i < std::min(name.size(), kProcessIdDigits) && isHexDigit(name[i]); ++i)
    processId = processId << 4 | static_cast<std::uint32_t>(hexDigitValue(name[i]));
  if (processId == sys::currentProcessId()) return false;
  return isProcessRunning(processId);
}

std::uint32_t processIdOfTemporaryName(std::u16string_view fileName, std::u16string_view targetName) {
  std::uint64_t processId = 0;
  if (!isTemporaryNameOf(utf16ToUtf8(fileName), utf16ToUtf8(targetName), processId)) return 0;
  if (processId > std::numeric_limits<std::uint32_t>::max()) return 0;
  return static_cast<std::uint32_t>(processId);
}

bool isChildOfFolder(std::u16string_view folder, std::u16string_view path) {
  const std::size_t slash = path.rfind(u'/');
  return path.substr(0, slash == std::u16string_view::npos ? 0 : slash) == folder;
}

bool deleteFileByHandle(std::u16string_view path) {
  auto facts = sys::factsOfPath(path, false, "deleteFileByHandle");
  if (!facts || facts->isDirectory()) return false;
  return deleteFileChecked(path).hasValue();
}

}  // namespace qv
