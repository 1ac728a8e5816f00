/*
 * Checks a custom format named by an open request against the formats in the data folder and
 * returns an error if its id is unknown or its entry cannot be chosen. Other commands, and an open
 * without a custom format, pass before the folder is read.
 */
#include "cli/commands/OpenFormatCheck.h"

#include "cli/commands/CustomFormatsFolder.h"
#include "core/base/Format.h"
#include "formats/custom/CustomFormatStore.h"

namespace qv::cli {

std::optional<CliError> checkOpenFormat(const ParsedCommandLine& parsed, std::u16string_view dataFolder) {
  const auto* open = std::get_if<OpenRequest>(&parsed.request);
  if (open == nullptr || !open->format || open->format->kind != kFormatCustom) return std::nullopt;
  CustomFormatStore store(customFormatsFolder(dataFolder));
  // A folder that cannot be listed holds no format either.
  (void)store.reload();
  const std::u16string& id = open->format->customId;
  // entry points into store, so store must outlive its last use below.
  const CustomFormatEntry* entry = store.entryById(id);
  if (entry == nullptr) {
    return CliError{format(u"the custom format '{}' does not exist (see \"varnek formats custom list\")", id),
                    u"open", InvalidArguments};
  }
  if (!entry->isChoosable()) {
    return CliError{format(u"the custom format '{}' cannot be used: {}", id, entry->stateText()), u"open",
                    InvalidArguments};
  }
  return std::nullopt;
}

}  // namespace qv::cli
