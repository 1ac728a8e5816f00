#pragma once
// A source's content ready to be read again: a byte source of its own and how to read it.

#include <cstdint>
#include <memory>

#include "formats/profile/FormatContext.h"
#include "sources/file/ByteSource.h"
#include "sources/text/TextEncoding.h"

namespace qv::scan {

struct RefineReader {
  std::unique_ptr<ByteSource> source;
  TextEncoding encoding;
  std::uint64_t dataEnd = 0;
  std::uint64_t lineLimit = 16'384;
  std::shared_ptr<const FormatContext> format;
};

}  // namespace qv::scan
