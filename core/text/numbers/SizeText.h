#pragma once
// Byte sizes as text for people ("1.50 KB", binary units) and read back from settings and options.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// "1023 B", "1.50 KB", "10.0 KB", "150 MB", up to "PB"; two decimals below 10, one below 100.
std::u16string formatByteSize(std::uint64_t bytes);

// Mebibytes with one decimal, rounded half up: "5.0 MiB", "0.1 MiB" for 100,000 bytes.
std::u16string formatMebibytes(std::uint64_t bytes);

// Digits, optionally "." and more digits, directly followed by an optional unit (any case): b, k/kb/kib,
// m/mb/mib, g/gb/gib, t/tb/tib, in powers of 1,024; a fraction of a byte is dropped ("1.5MB" is 1,572,864).
// A blank, another unit or a product beyond 64 bits gives nothing.
std::optional<std::uint64_t> parseByteSize(std::u16string_view text);

}  // namespace qv
