/*
 * Collects what the file system records about one path as label and value rows, and shows those
 * rows in a modal dialog. filePropertyRows does the reading and showFileProperties only lays out
 * its result, so an empty list is the one sign of a file that cannot be read. A separate check
 * tells whether a file manager can be reached at all.
 */
#include "app/filecommands/FileProperties.h"

#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"
#include "os/integration/FileManagerBus.h"
#include "os/integration/ShellOpen.h"
#include "ui/base/QtText.h"
#include "ui/theme/PrepareDialog.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

// Before the theme's scaling, which is applied where the labels are made.
constexpr int kValueMinimumWidth = 360;

std::u16string timeText(const QDateTime& time) {
  // Some file systems keep no creation time, for example, and Qt then gives an invalid QDateTime.
  if (!time.isValid()) return u"not recorded by the file system";
  return ui::fromQString(time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

std::u16string typeText(const QFileInfo& info) {
  // The link test comes first because isDir and isFile follow a link and would describe its
  // target.
  if (info.isSymLink()) return u"Symbolic link to " + ui::fromQString(info.symLinkTarget());
  if (info.isDir()) return u"Folder";
  if (info.isFile()) return u"Regular file";
  return u"Special file (device, pipe or socket)";
}

// "-rw-r--r-- (644)": the owner's, the group's and everyone's rights.
std::u16string permissionText(QFile::Permissions rights) {
  // In the order of kLetters and from the highest octal bit to the lowest; both the letters and
  // the number depend on it.
  constexpr QFile::Permission kBits[] = {QFile::ReadOwner, QFile::WriteOwner, QFile::ExeOwner,
                                         QFile::ReadGroup, QFile::WriteGroup, QFile::ExeGroup,
                                         QFile::ReadOther, QFile::WriteOther, QFile::ExeOther};
  constexpr char16_t kLetters[] = u"rwxrwxrwx";
  std::u16string letters = u"-";
  unsigned octal = 0;
  for (std::size_t i = 0; i < std::size(kBits); ++i) {
    const bool set = rights.testFlag(kBits[i]);
    letters += set ? kLetters[i] : u'-';
    // Each right shifts in one binary digit: rw-r--r-- gives 110100100, which is 644 in octal.
    octal = octal * 2 + (set ? 1 : 0);
  }
  return format(u"{} ({:o})", letters, octal);
}

std::u16string accountText(const QString& name, unsigned id) {
  // An id without an account name is shown as the bare number, otherwise as "root (0)".
  return name.isEmpty() ? format(u"{}", id) : format(u"{} ({})", ui::fromQString(name), id);
}

}  // namespace

std::vector<FilePropertyRow> filePropertyRows(const std::u16string& path) {
  QFileInfo info(ui::toQString(path));
  // A link is described as itself: its own times and owner, and where it points.
  info.setCaching(false);
  // exists() follows a link and is false when the target is gone; the second test keeps such a
  // link in the dialog.
  if (!info.exists() && !info.isSymLink()) return {};
  std::vector<FilePropertyRow> rows;
  rows.push_back({u"Name", ui::fromQString(info.fileName())});
  rows.push_back({u"Folder", ui::fromQString(info.absolutePath())});
  rows.push_back({u"Type", typeText(info)});
  // A folder gets no Size row, so the number of rows varies and later rows have no fixed position.
  if (!info.isDir()) {
    const auto bytes = static_cast<std::uint64_t>(info.size());
    rows.push_back({u"Size", format(u"{} ({} bytes)", formatByteSize(bytes), formatThousands(bytes))});
  }
  rows.push_back({u"Created", timeText(info.birthTime())});
  rows.push_back({u"Modified", timeText(info.lastModified())});
  rows.push_back({u"Accessed", timeText(info.lastRead())});
  rows.push_back({u"Status changed", timeText(info.metadataChangeTime())});
  rows.push_back({u"Owner", accountText(info.owner(), info.ownerId())});
  rows.push_back({u"Group", accountText(info.group(), info.groupId())});
  rows.push_back({u"Permissions", permissionText(info.permissions())});
  return rows;
}

bool showFileProperties(QWidget* parent, const std::u16string& path) {
  const std::vector<FilePropertyRow> rows = filePropertyRows(path);
  if (rows.empty()) return false;
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("FileProperties"));
  // Relies on Name being the first row that filePropertyRows adds.
  dialog.setWindowTitle(ui::toQString(rows.front().value + u" Properties"));
  auto* column = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  for (const FilePropertyRow& row : rows) {
    auto* value = new QLabel(ui::toQString(row.value), &dialog);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Keeps a file name that contains markup, such as "<b>", from being rendered as rich text.
    value->setTextFormat(Qt::PlainText);
    // A long path wraps anywhere rather than being cut.
    value->setWordWrap(true);
    value->setMinimumWidth(ui::currentTheme().scale(kValueMinimumWidth));
    form->addRow(ui::toQString(row.label + u":"), value);
  }
  column->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  // Close has the reject role, so the button box emits rejected, not accepted.
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  column->addWidget(buttons);
  ui::prepareDialog(&dialog, true);
  // The value labels accept keyboard focus too, so the first focus is put on Close explicitly.
  buttons->button(QDialogButtonBox::Close)->setFocus();
  dialog.exec();
  // Says that the dialog was shown, not how it was closed.
  return true;
}

Checked<void> containingFolderAvailable() {
  // The session bus is asked only when shellOpenAvailable says no.
  if (shellOpenAvailable() || fileManagerOnBus()) return {};
  return Refusal{
      u"No file manager can be opened: xdg-open is not installed and no file manager answers on the session "
      u"bus"};
}

}  // namespace qv::app
