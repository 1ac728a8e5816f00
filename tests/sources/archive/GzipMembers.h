#pragma once
// Gzip members made by zlib, for files gzipped in pieces as some writers split their output.

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <string_view>

#include "support/inflate/ZlibDeflate.h"

namespace qv::test {

// One gzip member of `data`.
inline std::string gzipMember(std::string_view data) {
  return zlibDeflate(data, 6, 15 + 16);
}

}  // namespace qv::test
