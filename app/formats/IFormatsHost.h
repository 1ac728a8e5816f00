#pragma once
// The window as the format menu sees it: the custom formats and the workspace, the studio and the folder
// configuration the commands open, and the views, status strip and Inspector that show a document's
// format.

#include <cstdint>
#include <string>

class QMenu;
class QPoint;
class QWidget;

namespace qv {
class CustomFormatStore;
class Workspace;
}  // namespace qv

namespace qv::app {

class IFormatsHost {
 public:
  virtual ~IFormatsHost() = default;

  virtual QWidget& window() = 0;
  // Null before the window is created and after it is destroyed.
  virtual Workspace* workspace() const = 0;
  virtual bool safeMode() const = 0;
  // Reads the custom formats folder again (with `onlyWhenChanged`, only when it changed) and hands the
  // new set to the open documents.
  virtual void reloadCustomFormats(bool onlyWhenChanged) = 0;
  virtual void refreshViewsOfDocument(std::uint32_t documentId) = 0;
  // Runs a popup of command items at a screen point and dispatches the one chosen.
  virtual void trackCommandMenu(QMenu& menu, QPoint screen) = 0;
};

}  // namespace qv::app
