#pragma once
// A file a rotation left, as the document's live alerts read it after the rotation: the renamed file
// through a descriptor of its own (it reads on after a rename, a compression or a deletion), or the
// bytes kept before a copy-and-truncate took them. An incident of an alert that fired there reads it.

#include <cstdint>
#include <memory>

#include "core/files/FileIdentity.h"
#include "formats/profile/FormatContext.h"
#include "sources/file/ByteSource.h"
#include "sources/file/FileSource.h"
#include "sources/text/TextEncoding.h"

namespace qv {

struct HeldGeneration {
  std::uint64_t generation = 0;
  FileIdentity identity;
  TextEncoding encoding;
  std::shared_ptr<const FormatContext> format;
  std::shared_ptr<FileSource> file;  // renamed away: its own descriptor
  std::shared_ptr<ByteSource> kept;  // truncated: the bytes of [keptStart, keptEnd)
  std::uint64_t keptStart = 0;
  std::uint64_t keptEnd = 0;
};

}  // namespace qv
