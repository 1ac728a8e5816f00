#include "app/entry/StartupMessageBox.h"

#include <QApplication>
#include <QMessageBox>

#include <memory>

#include "cli/start/ProgramEntry.h"
#include "ui/base/QtText.h"

namespace qv::app {
namespace {

// Static storage: QApplication keeps references to both for its whole life.
int gBoxArgumentCount = 1;
char gBoxProgramName[] = "varnek";
char* gBoxArguments[] = {gBoxProgramName, nullptr};

}  // namespace

void showStartupMessageBox(std::u16string_view text) {
  if (!startupErrorNeedsBox()) return;
  // The entry reports before any role made the application object.
  std::unique_ptr<QApplication> application;
  if (QApplication::instance() == nullptr)
    application = std::make_unique<QApplication>(gBoxArgumentCount, gBoxArguments);
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Varnek"), ui::toQString(text), QMessageBox::Ok);
  box.exec();
}

int showStartupError(const cli::GlobalOptions& global, const cli::CliError& error) {
  const int code = reportStartupError(global, error);
  showStartupMessageBox(error.message);
  return code;
}

}  // namespace qv::app
