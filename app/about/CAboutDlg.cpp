/*
 * Builds the About box from a build identity and the data paths, and carries out its buttons and
 * link. The two text functions stand apart from the dialog: one gives the single line that Copy
 * Version puts on the clipboard, the other the block shown in the read-only details field. The
 * constructor creates the widgets and connects them to handlers that work on the dialog's own
 * copies of build and paths. Website and folders are opened through shellOpen, and a refusal from
 * it is shown in a message over the dialog.
 */
#include "app/about/CAboutDlg.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtGlobal>

#include "app/about/ProgramIcon.h"
#include "app/help/ShellOpenFailure.h"
#include "core/base/Format.h"
#include "core/files/FileHelpers.h"
#include "core/forensic/ForensicSession.h"
#include "core/help/ProductWebAddress.h"
#include "core/text/utf/Utf.h"
#include "os/integration/ShellOpen.h"
#include "ui/base/QtText.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/dialogs/MessageDlg.h"
#include "ui/theme/PrepareDialog.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

constexpr int kAboutTitlePointsExtra = 6;
// The desktop's icon size at 96 dpi; About shows the program icon at one and a half times it.
constexpr int kSystemIconPixels = 32;

// The muted colour is taken from the theme in force when the label is made and set on a copy of
// the label's palette, so other colours stay as they were. The parent owns the label.
QLabel* secondaryLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, ui::currentTheme().textMuted);
  label->setPalette(palette);
  return label;
}

}  // namespace

std::u16string aboutVersionText(const BuildIdentity& build) {
  return format(u"Varnek {} ({} {}, commit {}; {})", build.version, build.build, build.architecture,
                build.commit, build.toolchain);
}

// Lines are joined with carriage return and line feed. The Qt version comes from qVersion(), which
// names the library loaded at run time, not the one compiled against.
std::u16string buildDetailsText(const BuildIdentity& build, const DataPaths& paths) {
  // The window kit named here is the one this build links, as its licence asks.
  return format(
      u"Build: {} \u00B7 {} \u00B7 commit {}\r\nToolchain: {} \u00B7 Qt {} (LGPL) \u00B7 no telemetry\r\n"
      u"Settings and data: {} ({})",
      build.build, build.architecture, build.commit, build.toolchain, utf8ToUtf16(qVersion()),
      paths.dataFolder, paths.portable ? u"portable" : u"per user");
}

CAboutDlg::CAboutDlg(const BuildIdentity& build, const DataPaths& paths, QWidget* parent)
    : QDialog(parent), build_(build), paths_(paths) {
  setWindowTitle(QStringLiteral("About Varnek"));
  auto* layout = new QVBoxLayout(this);

  icon_ = new QLabel(this);
  // Multiplying before dividing matters in whole numbers: 32 gives 96 / 2 = 48, while 3 / 2 on its
  // own would be 1 and leave the icon at its plain size.
  const int iconSide = ui::currentTheme().scale(kSystemIconPixels) * 3 / 2;
  icon_->setPixmap(programIcon().pixmap(iconSide, iconSide));
  layout->addWidget(icon_);
  auto* name = new QLabel(QStringLiteral("Varnek"), this);
  QFont nameFont = name->font();
  nameFont.setPointSize(nameFont.pointSize() + kAboutTitlePointsExtra);
  nameFont.setBold(true);
  name->setFont(nameFont);
  layout->addWidget(name);
  layout->addWidget(new QLabel(ui::toQString(u"Version " + build.version), this));
  layout->addWidget(secondaryLabel(QStringLiteral("Log investigation workstation for Linux"), this));
  // Without an address no label is made and website_ stays null, which callers of websiteLink()
  // must expect.
  if (const std::u16string address = productWebAddress(kHomeAddress); !address.empty()) {
    website_ = new QLabel(this);
    website_->setTextFormat(Qt::RichText);
    website_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The label is rich text, so the address is escaped before it goes in. The link target is only
    // a placeholder: activating it emits linkActivated, and openWebsite fetches the real address
    // itself.
    website_->setText(
        QStringLiteral("Website: <a href=\"#\">%1</a>").arg(ui::toQString(address).toHtmlEscaped()));
    connect(website_, &QLabel::linkActivated, this, [this] { openWebsite(); });
    layout->addWidget(website_);
  }

  details_ = new QPlainTextEdit(this);
  details_->setReadOnly(true);
  details_->setPlainText(ui::toQString(buildDetailsText(build, paths)));
  layout->addWidget(details_);

  auto* buttons = new QHBoxLayout;
  copyVersion_ = new QPushButton(QStringLiteral("&Copy Version"), this);
  auto* appFolder = new QPushButton(QStringLiteral("Open &Application Folder"), this);
  auto* dataFolder = new QPushButton(QStringLiteral("Open &Settings Folder"), this);
  close_ = new QPushButton(QStringLiteral("Close"), this);
  // Close is the default button and gets the focus below, so Enter dismisses the box and the
  // details field does not take the keyboard first.
  close_->setDefault(true);
  for (QPushButton* button : {copyVersion_, appFolder, dataFolder}) buttons->addWidget(button);
  buttons->addStretch();
  buttons->addWidget(close_);
  layout->addLayout(buttons);

  // The handlers run long after the constructor's arguments may be gone, so they read the members
  // build_ and paths_ instead.
  connect(copyVersion_, &QPushButton::clicked, this,
          [this] { ui::copyTextToClipboard(aboutVersionText(build_), u"the version", true, false); });
  // The program's own folder is opened as it is; only the data folder may be created on the way,
  // as it need not exist yet.
  connect(appFolder, &QPushButton::clicked, this, [this] { openFolder(paths_.executableFolder, false); });
  connect(dataFolder, &QPushButton::clicked, this, [this] { openFolder(paths_.dataFolder, true); });
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
  close_->setFocus();
  ui::prepareDialog(this, true);
}

// Asks for the address again rather than keeping it, so it does not depend on the link label
// having been made.
void CAboutDlg::openWebsite() {
  const std::u16string address = productWebAddress(kHomeAddress);
  if (const Checked<void> opened = shellOpen(address); !opened)
    showShellOpenFailure(this, u"The Varnek website could not be opened", opened.problem(), u"The address",
                         address);
}

// Opens a folder in the desktop's file manager. With `create` set, a missing folder is made first,
// and nothing is opened when that fails.
void CAboutDlg::openFolder(const std::u16string& folder, bool create) {
  // Forensic Mode writes nothing to the data folder, so a missing one stays missing there.
  if (create && !forensicSession().active && !ensureDirectory(folder)) return;
  if (const Checked<void> opened = shellOpen(folder); !opened)
    showShellOpenFailure(this, u"The folder could not be opened", opened.problem(), u"The folder", folder);
}

}  // namespace qv::app
