/*
 * Reads options by name from the parsed arguments and turns their text into typed values. An
 * absent option is a success holding an empty optional, so a caller tests for the refusal first
 * and for the value second; readInto does both for the handlers. The built-in format reader is a
 * stricter layer over the general one. The custom id reader takes a positional instead, so it has
 * no "not given" result.
 */
#include "cli/parse/OptionValues.h"

#include "core/base/Format.h"
#include "core/settings/SettingValues.h"
#include "core/text/find/CaseText.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"

namespace qv::cli {

OptionValue<std::uint64_t> numberOption(const ParsedArgs& args, std::u16string_view name,
                                        std::uint64_t minimum, std::uint64_t maximum) {
  const auto text = args.value(name);
  if (!text) return std::optional<std::uint64_t>();
  const auto number = parseDecimalU64(*text);
  // Both bounds are inclusive. The empty result is tested first because the comparisons
  // dereference it.
  if (!number || *number < minimum || *number > maximum) {
    // The namespace is written out because a plain Refusal in qv::cli is the handlers' own type,
    // while Checked carries this one.
    return qv::Refusal(
        format(u"--{} expects a number from {} to {}, got '{}'", name, minimum, maximum, *text));
  }
  return std::optional<std::uint64_t>(*number);
}

OptionValue<std::uint64_t> byteCountOption(const ParsedArgs& args, std::u16string_view name) {
  const auto text = args.value(name);
  if (!text) return std::optional<std::uint64_t>();
  const auto bytes = parseByteSize(*text);
  if (!bytes)
    return qv::Refusal(
        format(u"--{} expects a byte count such as 1048576, 64KB or 8GB, got '{}'", name, *text));
  return std::optional<std::uint64_t>(*bytes);
}

OptionValue<std::uint8_t> encodingOption(const ParsedArgs& args, std::u16string_view name) {
  const auto text = args.value(name);
  if (!text) return std::optional<std::uint8_t>();
  // Lower-cased for the lookup only; the refusal quotes the text as typed.
  const auto encoding = parseEncodingName(toLowerAscii(*text));
  if (!encoding) {
    return qv::Refusal(format(
        u"unknown encoding '{}' (auto, utf-8, utf-16le, utf-16be, ansi, oem, windows-1250, windows-1252)",
        *text));
  }
  return std::optional<std::uint8_t>(*encoding);
}

OptionValue<FormatReference> formatOption(const ParsedArgs& args, std::u16string_view name) {
  const auto text = args.value(name);
  if (!text) return std::optional<FormatReference>();
  const std::u16string lowered = toLowerCopy(*text);
  // The full parser goes first, and the tests after it only choose the most helpful message for a
  // text it did not accept.
  if (auto reference = parseFormatReference(lowered))
    return std::optional<FormatReference>(std::move(*reference));
  if (lowered == u"custom") {
    return qv::Refusal(format(
        u"a custom format is named by its id: --{} custom:<id> (see \"varnek formats custom list\")", name));
  }
  constexpr std::u16string_view kCustomPrefix = u"custom:";
  // Reached when the prefix is right but the id is not. The message quotes just the id: a refused
  // "custom:9x" is reported as '9x'.
  if (lowered.starts_with(kCustomPrefix)) {
    return qv::Refusal(format(
        u"'{}' is not a valid custom format id (3-64 characters: a-z, 0-9, '.', '_', '-'; a letter first)",
        lowered.substr(kCustomPrefix.size())));
  }
  return qv::Refusal(format(u"unknown record format '{}'; run \"varnek formats list\"", *text));
}

OptionValue<FormatReference> builtInFormatOption(const ParsedArgs& args, std::u16string_view name) {
  auto read = formatOption(args, name);
  // valueOf gives nothing for a refusal as well as for an absent option, so both skip this test
  // and are returned unchanged.
  if (const auto value = valueOf(read); value && value->kind == kFormatCustom) {
    return qv::Refusal(u"custom formats are not available for --" + std::u16string(name) + u" yet");
  }
  return read;
}

Checked<std::u16string> customFormatIdArgument(const ParsedArgs& args) {
  const std::u16string typed = args.positional(0);
  // Checked and returned in lower case, so ids differing only in case are one id; the typed form
  // is kept for the message.
  std::u16string id = toLowerCopy(typed);
  if (!isValidFormatId(id)) {
    return qv::Refusal(format(
        u"'{}' is not a custom format id (3-64 characters: a-z, 0-9, '.', '_', '-'; a letter first)", typed));
  }
  return id;
}

}  // namespace qv::cli
