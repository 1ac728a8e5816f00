#pragma once
// The value readers the handlers share: each gives the value, nothing (the option was not given) or
// a refusal message.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cli/parse/ParsedArgs.h"
#include "core/base/Checked.h"
#include "formats/catalogue/FormatReference.h"

namespace qv::cli {

inline constexpr std::uint64_t kUnboundedNumber = 18446744073709551615ull;

template <typename T>
using OptionValue = Checked<std::optional<T>>;  // value or not given, or a refusal

template <typename T>
std::optional<T> valueOf(const OptionValue<T>& read) {
  return read ? *read : std::nullopt;
}

// Stores the value (or nothing) in `target`; the refusal when there is one.
template <typename T>
Checked<void> readInto(std::optional<T>& target, OptionValue<T> read) {
  if (!read) return read.refusal();
  target = std::move(*read);
  return {};
}

OptionValue<std::uint64_t> numberOption(const ParsedArgs& args, std::u16string_view name,
                                        std::uint64_t minimum, std::uint64_t maximum);
OptionValue<std::uint64_t> byteCountOption(const ParsedArgs& args, std::u16string_view name);
OptionValue<std::uint8_t> encodingOption(const ParsedArgs& args, std::u16string_view name);
OptionValue<FormatReference> formatOption(const ParsedArgs& args, std::u16string_view name);
// The format reader, refusing a custom format ("custom formats are not available for --NAME yet").
OptionValue<FormatReference> builtInFormatOption(const ParsedArgs& args, std::u16string_view name);
// The first positional as a lower-case custom format id.
Checked<std::u16string> customFormatIdArgument(const ParsedArgs& args);

}  // namespace qv::cli
