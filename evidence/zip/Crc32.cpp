#include "evidence/zip/Crc32.h"

#include <isa-l/crc.h>

namespace qv {

// ISA-L folds the bytes with carry-less multiplies where the CPU has them: a package's members are
// checked as they are written and again as they are read, so this runs over every byte twice.
std::uint32_t crc32Update(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return crc;
  return crc32_gzip_refl(crc, bytes.data(), bytes.size());
}

}  // namespace qv
