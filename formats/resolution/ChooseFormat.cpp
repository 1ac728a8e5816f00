/*
 * Gathers the configuration that applies to a file and passes it with the samples to
 * describeFormatChoice, which makes the decision.
 */
#include "formats/resolution/ChooseFormat.h"

#include "formats/folderconfig/LocalConfigStore.h"
#include "formats/resolution/FormatChoice.h"

namespace qv {

DetectedFormat chooseFormatForFile(std::u16string_view path, std::u16string_view head,
                                   std::u16string_view tail, const std::optional<FormatReference>& viewAs,
                                   const ICustomProfiles* customFormats, LocalConfigStore* configStore,
                                   const std::optional<FormatReference>& previousInSeries,
                                   DetectionDepth detection) {
  FormatChoiceRequest request{std::u16string(path), head,     tail, viewAs, customFormats, {},
                              previousInSeries,     detection};
  std::vector<LocalConfigStamp> stamps;
  if (configStore) {
    LocalConfigChain chain = configStore->configsForFile(path);
    // The store's full path replaces the given one before the choice, since configuration rules
    // and profile claims are matched against request.path.
    request.path = std::move(chain.fullPath);
    request.folderConfigs = std::move(chain.entries);
    stamps = std::move(chain.stamps);
  }
  DetectedFormat result = describeFormatChoice(request);
  // describeFormatChoice builds a fresh result and knows nothing of the stamps, so they are
  // attached afterwards.
  result.configStamps = std::move(stamps);
  return result;
}

}  // namespace qv
