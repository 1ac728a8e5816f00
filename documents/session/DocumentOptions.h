#pragma once
// The parameters a document is opened with, and the part of them that readers without a session use.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "formats/catalogue/FormatReference.h"
#include "sources/archive/ArchiveKind.h"

namespace qv {

class CustomFormatStore;
class LocalConfigStore;

struct DocumentOptions {
  std::uint8_t encoding = 0;
  std::uint16_t formatKind = 0;
  bool formatExplicit = false;
  std::uint8_t formatExtra = 0;
  std::u16string customFormatName;
  std::shared_ptr<CustomFormatStore> customFormats;
  std::shared_ptr<LocalConfigStore> folderConfiguration;
  char16_t customDelimiter = u';';
  bool customHeader = true;
  std::u16string customPattern;
  bool followOriginal = false;
  std::array<std::uint8_t, 16> rotation{};
  std::uint64_t blockSize = 65536;
  std::uint64_t blockCount = 64;
  std::uint64_t lineLimit = 16384;
  std::uint64_t maxLineLength = 1048576;
  std::uint64_t fullIndexLimit = 17179869184ull;
  std::uint64_t timeIndexLimit = 268435456ull;
  std::uint64_t growthSamples = 65536;
  std::uint32_t tabWidth = 4;
  std::uint64_t alertsFromStartLimit = 67108864ull;
  std::optional<FormatReference> requestedFormat;
  // The previous file's format in a rotating series, used where the content tells nothing yet.
  std::optional<FormatReference> seriesFormat;
  std::optional<CompressedMemberRef> archiveMember;
};

struct ScanReadOptions {
  std::uint8_t encoding = 0;
  std::shared_ptr<CustomFormatStore> customFormats;
  char16_t customDelimiter = u';';
  bool customHeader = true;
  std::u16string customPattern;
  std::uint64_t lineLimit = 16384;
};

}  // namespace qv
