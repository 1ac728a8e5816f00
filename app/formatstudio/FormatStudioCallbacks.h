#pragma once
// What the main frame offers the Custom Format Studio. Every member may be empty: the studio tests
// each before it calls it and leaves out what depends on it. All are called on the window thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Result.h"
#include "formats/profile/FormatDefinition.h"
#include "formats/samples/FormatSample.h"

class QWidget;

namespace qv::app {

struct FormatStudioCallbacks {
  enum class Association : std::uint8_t { CurrentFile = 0, FolderDefault = 1, FolderRule = 2 };

  std::function<Result<std::u16string>(const FormatDefinition&)> saveDefinition;
  std::function<std::uint64_t(const std::u16string& id)> countOpenFilesUsing;
  std::function<bool(const std::u16string& id)> profileExists;
  std::function<std::optional<FormatSample>()> sampleFromLine;
  std::function<std::optional<FormatSample>()> sampleFromRecord;
  std::function<std::optional<FormatSample>()> sampleFromSelection;
  std::function<void(const std::u16string& text, const std::u16string& description)> copyText;
  std::function<std::optional<std::u16string>()> clipboardText;
  std::function<std::vector<FormatSample>(const std::u16string& id)> loadSamples;
  std::function<Status(const std::u16string& id, const std::vector<FormatSample>& samples)> saveSamples;
  std::function<std::vector<std::u16string>(const std::vector<std::u16string>& fields)> alertsUsingFields;
  std::function<void()> onClosed;
  std::function<std::u16string()> currentFilePath;
  std::function<std::optional<Result<std::u16string>>(Association, const std::u16string& id, QWidget* parent)>
      applyAssociation;
  std::function<bool(const std::u16string& id)> isFavorite;
  std::function<void(const std::u16string& id)> toggleFavorite;
};

}  // namespace qv::app
