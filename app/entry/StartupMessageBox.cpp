#include "app/entry/StartupMessageBox.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>

#include <cstdlib>
#include <memory>

#include "ui/base/QtText.h"

namespace qv::app {
namespace {

// Static storage: QApplication keeps references to both for its whole life.
int gBoxArgumentCount = 1;
char gBoxProgramName[] = "varnek";
char* gBoxArguments[] = {gBoxProgramName, nullptr};

}  // namespace

bool standardStreamUsable(int fd) {
  struct stat facts {};
  if (::fstat(fd, &facts) != 0) return false;
  if (::isatty(fd) != 0) return true;
  return S_ISREG(facts.st_mode) || S_ISFIFO(facts.st_mode);
}

bool displayAvailable() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

void showStartupMessageBox(std::u16string_view text) {
  if (standardStreamUsable(STDERR_FILENO) || standardStreamUsable(STDOUT_FILENO)) return;
  if (!displayAvailable()) return;
  // The entry reports before any role made the application object.
  std::unique_ptr<QApplication> application;
  if (QApplication::instance() == nullptr)
    application = std::make_unique<QApplication>(gBoxArgumentCount, gBoxArguments);
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Varnek"), ui::toQString(text), QMessageBox::Ok);
  box.exec();
}

}  // namespace qv::app
