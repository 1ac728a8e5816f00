#pragma once
// The alert's open document as it was when the alert fired: which file, how it was read, and where.

#include <cstdint>
#include <memory>
#include <string>

#include "core/files/FileIdentity.h"
#include "formats/profile/FormatContext.h"
#include "sources/text/TextEncoding.h"

namespace qv {

struct CaptureFile {
  std::u16string path;
  std::u16string name;
  FileIdentity identity;
  std::uint32_t generation = 0;
  TextEncoding encoding;
  std::shared_ptr<const FormatContext> format;
  std::u16string encodingName;
  std::u16string formatId;
};

}  // namespace qv
