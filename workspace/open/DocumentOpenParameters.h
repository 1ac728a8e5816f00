#pragma once
// The one record a document session is opened with: the request's choices, the workspace's settings
// and fixed limits.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/settings/Settings.h"
#include "documents/session/DocumentOptions.h"
#include "formats/catalogue/FormatReference.h"
#include "sources/archive/ArchiveKind.h"
#include "workspace/open/OpenOptions.h"

namespace qv {

struct DocumentOpenParameters {
  std::uint8_t encoding = 0;  // auto
  std::optional<std::uint16_t> formatKind;
  std::u16string formatProfile;  // the custom format's id when the chosen format is a custom one
  std::shared_ptr<CustomFormatStore> customFormats;
  std::shared_ptr<LocalConfigStore> folderConfigurations;
  char16_t customDelimiter = u';';
  bool customHeader = true;
  std::u16string customPattern;
  std::uint8_t rotationPolicy = 0;  // 0 follow the name, 1 follow the original file
  PollMode refresh;
  std::uint64_t blockSize = 65'536;
  std::uint64_t blockCount = 64;
  std::uint64_t lineLimitFloor = 16'384;
  std::uint64_t lineLimit = 1'048'576;
  std::uint64_t autoIndexMaxBytes = 17'179'869'184ull;
  std::uint64_t sessionLimitA = 268'435'456;
  std::uint64_t sessionCapacity = 65'536;
  std::uint32_t tabWidth = 4;
  std::uint64_t sessionLimitB = 67'108'864;
  std::optional<FormatReference> extraFormat;
  std::optional<FormatReference> seriesFormat;
  std::optional<CompressedMemberRef> member;
};

// Default-constructed, then filled from the request and the settings. Never fails.
DocumentOpenParameters makeOpenParameters(const OpenOptions& options, const Settings& settings,
                                          std::shared_ptr<CustomFormatStore> customFormats,
                                          std::shared_ptr<LocalConfigStore> folderConfigurations);

// The session's own options of the same facts. The refresh mode and the extra format are carried by
// the record only: the session takes neither.
DocumentOptions toDocumentOptions(const DocumentOpenParameters& parameters);

}  // namespace qv
