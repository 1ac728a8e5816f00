#pragma once
// The alert's open document as it was when the alert fired: which file, how it was read, and where. An
// alert that fired on the file a rotation left reads that file as the document held it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/files/FileIdentity.h"
#include "documents/live/HeldGeneration.h"
#include "formats/profile/FormatContext.h"
#include "sources/file/FileSource.h"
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
  // The file the trigger is in, when a rotation left it; `path` is where the log goes on.
  std::optional<HeldGeneration> held;
  // The bytes the alert read, kept by the document: read when the file lost them (a copy-and-truncate)
  // before the capture could.
  std::optional<HeldGeneration> fallback;
  // The document's own descriptor of the file the alert read: read when the name leads to another file
  // by then (rotated before the document looked again).
  std::shared_ptr<FileSource> descriptor;
};

}  // namespace qv
