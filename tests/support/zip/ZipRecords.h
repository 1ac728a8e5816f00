#pragma once
// ZIP archives written record by record with zlib's raw deflate, for the tests of the ZIP locator and
// member inflater: every field where a test can reach it, so that one can be damaged at a time.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/inflate/ZlibDeflate.h"

namespace qv::test {

struct ZipMemberPlan {
  std::string name;
  std::string content;
  int level = 6;            // zlib's level; -1 stores the member
  bool descriptor = false;  // sizes and CRC-32 0 in the local header, a data descriptor after the data
  bool zip64 = false;       // sizes (and the offset) in ZIP64 extra fields
};

// Where each member's records lie in `bytes`.
struct ZipMemberLayout {
  std::size_t local = 0;
  std::size_t data = 0;
  std::size_t compressedSize = 0;
  std::size_t central = 0;
};

struct ZipFile {
  std::string bytes;
  std::vector<ZipMemberLayout> members;
  std::size_t directory = 0;
  std::size_t end = 0;  // the end record
};

inline std::string rawDeflate(std::string_view data, int level) {
  return zlibDeflate(data, level, -15);
}

inline std::uint32_t zipCrc(std::string_view data) {
  return static_cast<std::uint32_t>(
      ::crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

inline void put16(std::string& out, std::uint64_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
inline void put32(std::string& out, std::uint64_t value) {
  put16(out, value & 0xFFFF);
  put16(out, (value >> 16) & 0xFFFF);
}
inline void put64(std::string& out, std::uint64_t value) {
  put32(out, value & 0xFFFF'FFFF);
  put32(out, value >> 32);
}
// Overwrites the little-endian field of `width` bytes at `at`.
inline void setField(std::string& bytes, std::size_t at, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i)
    bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// `zip64End` writes the ZIP64 end record and its locator before the end record, whose fields then
// hold the markers; `comment` follows the end record.
inline ZipFile buildZip(const std::vector<ZipMemberPlan>& plans, bool zip64End = false,
                        const std::string& comment = {}) {
  ZipFile file;
  std::string& out = file.bytes;
  std::vector<std::string> centrals;
  for (const ZipMemberPlan& plan : plans) {
    const bool stored = plan.level < 0;
    const std::string data = stored ? plan.content : rawDeflate(plan.content, plan.level);
    const std::uint32_t crc = zipCrc(plan.content);
    const std::uint16_t flags = 0x0800 | (plan.descriptor ? 0x0008 : 0);
    ZipMemberLayout layout;
    layout.local = out.size();
    put32(out, 0x04034B50);
    put16(out, plan.zip64 ? 45 : 20);
    put16(out, flags);
    put16(out, stored ? 0 : 8);
    put32(out, 0x5A21'6B20);  // a DOS time and date
    const bool zeroed = plan.descriptor;
    put32(out, zeroed ? 0 : crc);
    put32(out, zeroed ? 0 : plan.zip64 ? 0xFFFF'FFFF : data.size());
    put32(out, zeroed ? 0 : plan.zip64 ? 0xFFFF'FFFF : plan.content.size());
    put16(out, plan.name.size());
    put16(out, plan.zip64 ? 20 : 0);
    out += plan.name;
    if (plan.zip64) {
      put16(out, 0x0001);
      put16(out, 16);
      put64(out, zeroed ? 0 : plan.content.size());
      put64(out, zeroed ? 0 : data.size());
    }
    layout.data = out.size();
    layout.compressedSize = data.size();
    out += data;
    if (plan.descriptor) {
      put32(out, 0x08074B50);
      put32(out, crc);
      if (plan.zip64) {
        put64(out, data.size());
        put64(out, plan.content.size());
      } else {
        put32(out, data.size());
        put32(out, plan.content.size());
      }
    }
    std::string central;
    put32(central, 0x02014B50);
    put16(central, 0x031E);
    put16(central, plan.zip64 ? 45 : 20);
    put16(central, flags);
    put16(central, stored ? 0 : 8);
    put32(central, 0x5A21'6B20);
    put32(central, crc);
    put32(central, plan.zip64 ? 0xFFFF'FFFF : data.size());
    put32(central, plan.zip64 ? 0xFFFF'FFFF : plan.content.size());
    put16(central, plan.name.size());
    put16(central, plan.zip64 ? 28 : 0);
    put16(central, 0);  // comment
    put16(central, 0);  // disk
    put16(central, 0);  // internal attributes
    put32(central, 0100644u << 16);
    put32(central, plan.zip64 ? 0xFFFF'FFFF : layout.local);
    central += plan.name;
    if (plan.zip64) {
      put16(central, 0x0001);
      put16(central, 24);
      put64(central, plan.content.size());
      put64(central, data.size());
      put64(central, layout.local);
    }
    centrals.push_back(std::move(central));
    file.members.push_back(layout);
  }
  file.directory = out.size();
  for (std::size_t i = 0; i < centrals.size(); ++i) {
    file.members[i].central = out.size();
    out += centrals[i];
  }
  const std::size_t directorySize = out.size() - file.directory;
  if (zip64End) {
    const std::size_t record = out.size();
    put32(out, 0x06064B50);
    put64(out, 44);
    put16(out, 0x031E);
    put16(out, 45);
    put32(out, 0);
    put32(out, 0);
    put64(out, plans.size());
    put64(out, plans.size());
    put64(out, directorySize);
    put64(out, file.directory);
    put32(out, 0x07064B50);
    put32(out, 0);
    put64(out, record);
    put32(out, 1);
  }
  file.end = out.size();
  put32(out, 0x06054B50);
  put16(out, 0);
  put16(out, 0);
  put16(out, zip64End ? 0xFFFF : plans.size());
  put16(out, zip64End ? 0xFFFF : plans.size());
  put32(out, zip64End ? 0xFFFF'FFFF : directorySize);
  put32(out, zip64End ? 0xFFFF'FFFF : file.directory);
  put16(out, comment.size());
  out += comment;
  return file;
}

}  // namespace qv::test
