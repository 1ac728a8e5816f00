#pragma once
// The window as the Custom Format Studio sees it: the custom formats it saves to, the active tab's caret
// and record it takes samples from, and whether folder configuration is in use.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/formatstudio/FormatStudioCallbacks.h"
#include "core/base/Result.h"

class QWidget;

namespace qv {
class CustomFormatStore;
class Workspace;
struct CurrentRecord;
struct RenderContext;
struct TabView;
}  // namespace qv

namespace qv::app {

class IFormatStudioHost {
 public:
  virtual ~IFormatStudioHost() = default;

  virtual QWidget& window() = 0;
  virtual bool safeMode() const = 0;
  // Null in safe mode.
  virtual CustomFormatStore* customFormatStore() const = 0;
  // Null before the window is created and after it is destroyed.
  virtual Workspace* workspace() const = 0;
  virtual const RenderContext& renderContext() const = 0;
  // Reads the custom formats folder again and hands the new set to the open documents.
  virtual void reloadCustomFormats(bool onlyWhenChanged) = 0;
  // The record under the active view's caret; null without one.
  virtual std::shared_ptr<const CurrentRecord> currentRecord() = 0;
  // The text tab's caret and anchor as the window keeps them, made on first use.
  virtual const TabView& tailStateOf(std::uint32_t viewId) = 0;
  // Folder configuration (.varnek files) is read and written: not in safe mode.
  virtual bool folderConfigInUse() const = 0;
};

}  // namespace qv::app
