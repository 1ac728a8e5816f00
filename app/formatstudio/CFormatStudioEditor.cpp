// The DEFINITION tree and the editor page of the Custom Format Studio: one labelled row per setting of
// the selected node, each change written into the draft at once.

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSizePolicy>
#include <QTreeWidget>

#include <algorithm>
#include <array>

#include "app/formatstudio/CFormatStudio.h"
#include "app/regexworkbench/CRegexWorkbenchDlg.h"
#include "core/base/Format.h"
#include "core/text/find/CharClass.h"
#include "formats/extraction/FieldCondition.h"
#include "formats/profile/CompiledFormat.h"
#include "formats/profile/DefinitionFields.h"
#include "ui/base/ElidedLabel.h"
#include "ui/base/QtText.h"
#include "ui/theme/TextRole.h"

namespace qv::app {

namespace {

// Indexed by the numeric value of FieldType: buildEditor shows the entry at that value and
// applyRow casts the position of the chosen text back to the enum. The order must therefore follow
// the enum; an entry inserted in the middle would make the same menu text store a different type.
constexpr std::array<std::u16string_view, 7> kFieldTypes = {
    u"text", u"integer", u"decimal", u"boolean", u"timestamp", u"durationMs", u"enum"};
// Position is the numeric value of FramingKind, in both directions: nodeLabel and buildEditor
// index with it, applyRow casts the found position back. The number 3 is also written out as the
// modulus in those two readers, so a new kind needs changes there too.
constexpr std::array<std::u16string_view, 3> kFramingKinds = {
    u"One line = one record", u"Multi-line: a new record at each record start",
    u"Delimited: one record per line, split into columns"};
// Placeholder entries are menu text that never reaches the draft as such: applyRow turns this one
// into SemanticRole::None, and the other two into an empty string. The comparison is on the exact
// text, so the constants are used for both filling and reading.
constexpr std::u16string_view kNoRole = u"(none)";
constexpr std::u16string_view kAnyType = u"(any)";
constexpr std::u16string_view kRoleField = u"(semantic role)";
// The order here is the order of the Delimiter menu. The stored value is found again by comparing
// delimiterCaption of these characters with the chosen text, so their captions have to differ from
// one another.
constexpr std::array<char16_t, 4> kDelimiters = {u',', u';', u'\t', u'|'};
// The positions are spelled out by hand in buildEditor (0 for a double quote, 1 for a single
// quote, 2 for anything else), and applyRow compares with entries 0 and 1. Reordering the texts
// means changing both.
constexpr std::array<std::u16string_view, 3> kQuotes = {u"Double quote (\")", u"Single quote (')",
                                                        u"None - a delimiter always separates"};
// Position is the numeric value of EscapeMode. buildEditor caps the value at 2, so a larger one
// shows as None, and applyRow stores 2 when the text is not in the table.
constexpr std::array<std::u16string_view, 3> kEscapes = {u"Doubled (\"\")", u"Backslash (\\\")", u"None"};
// The five sample buttons send consecutive commands from this number on, in the order of their
// captions: Add Line is 160 and Test All is 164.
constexpr int kFirstSampleButton = 160;

using Node = CFormatStudio::DefinitionNode;
using Kind = CFormatStudio::NodeKind;
using Row = CFormatStudio::RowKind;

// Packs a node into 32 bits for an item's user data: kind in bits 0-7, type index in bits 8-19,
// field index in bits 20-31. The indices are stored plus one, so that -1 (no index) becomes 0;
// type 1 with field 0 is stored as 2 and 1. Twelve bits carry indices from -1 to 4094. rebuildTree
// and relabelTree hold the matching unpacking, which must change together with this.
std::uint32_t packNode(const Node& node) {
  return node.kind | (static_cast<std::uint32_t>(node.typeIndex + 1) & 0xFFF) << 8 |
         (static_cast<std::uint32_t>(node.fieldIndex + 1) & 0xFFF) << 20;
}

Node nodeOf(Kind kind, int typeIndex = -1, int fieldIndex = -1) {
  return Node{static_cast<std::uint8_t>(kind), typeIndex, fieldIndex};
}

std::u16string numberText(std::int64_t value) {
  return format(u"{}", value);
}

// A decimal integer with leading blanks and a sign; trailing text ignored; none without digits.
std::optional<std::int64_t> readInteger(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  // The sign is consumed whether it is plus or minus, and only a minus sets the flag. A sign with
  // no digit after it still gives no value, through the digit count below.
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  std::int64_t value = 0;
  std::size_t digits = 0;
  // Stopping after 18 digits keeps the value below 10^18, which fits a signed 64-bit integer, so
  // neither the multiplication nor the negation can overflow. " -12ab" gives -12; a nineteenth
  // digit is treated like trailing text.
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && digits < 18; ++i, ++digits)
    value = value * 10 + (text[i] - u'0');
  if (digits == 0) return std::nullopt;
  return negative ? -value : value;
}

// Splits at commas and semicolons alike, trims the pieces and drops empty ones, so a trailing
// separator or an empty text adds nothing: "a, ;b" gives "a" and "b". Callers can feed it
// half-typed text at every keystroke.
std::vector<std::u16string> splitList(std::u16string_view text) {
  std::vector<std::u16string> pieces;
  std::size_t start = 0;
  // The loop runs one step past the last character, so that the end of the text closes the last
  // piece just as a separator does. The size test comes first in the condition and keeps text[i]
  // in range.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != u',' && text[i] != u';') continue;
    const std::u16string_view piece = trimWideSpace(text.substr(start, i - start));
    if (!piece.empty()) pieces.emplace_back(piece);
    start = i + 1;
  }
  return pieces;
}

std::u16string joinList(const std::vector<std::u16string>& items, std::u16string_view separator) {
  std::u16string text;
  for (const std::u16string& item : items) {
    if (!text.empty()) text += separator;
    text += item;
  }
  return text;
}

// Reads the "key=value" lists of the value meanings and severity names: "200=OK; 404=Not found"
// gives two pairs, in the order typed. A piece without an equals sign is left out, so an entry
// still being typed is absent from the draft until its sign is there.
TextPairs readPairs(std::u16string_view text) {
  TextPairs pairs;
  for (const std::u16string& piece : splitList(text)) {
    // Searching from position 1 demands a key of at least one character: "=x" yields no pair. The
    // first sign found splits the piece, so later ones belong to the value, as in "a=b=c" with key
    // "a" and value "b=c".
    const std::size_t equals = piece.find(u'=', 1);
    if (equals != std::u16string::npos) pairs.emplace_back(piece.substr(0, equals), piece.substr(equals + 1));
  }
  return pairs;
}

std::u16string pairsText(const TextPairs& pairs) {
  std::vector<std::u16string> pieces;
  for (const auto& [key, value] : pairs) pieces.push_back(key + u"=" + value);
  return joinList(pieces, u"; ");
}

std::vector<std::u16string> roleChoices() {
  // The order users pick from: the common roles first, not the order of the role codes.
  static constexpr SemanticRole kOrder[] = {
      SemanticRole::Timestamp,  SemanticRole::Severity,  SemanticRole::Message, SemanticRole::Logger,
      SemanticRole::Thread,     SemanticRole::Host,      SemanticRole::Process, SemanticRole::Correlation,
      SemanticRole::Duration,   SemanticRole::Status,    SemanticRole::Method,  SemanticRole::Url,
      SemanticRole::User,       SemanticRole::Exception, SemanticRole::Stream,  SemanticRole::Source,
      SemanticRole::Destination};
  // A role added to the enum without an entry in this list stops the build here instead of
  // silently missing from the menu. The check compares counts, so a role listed twice in place of
  // another would pass it.
  static_assert(std::size(kOrder) == kSemanticRoleCount);
  std::vector<std::u16string> choices{std::u16string(kNoRole)};
  for (const SemanticRole role : kOrder) choices.emplace_back(semanticRoleKey(role));
  return choices;
}

// Gives a row's current value in the same text form addRow takes: the entry's text for a combo
// box, "1" or "0" for a check box, the content for a line edit. The sample grid and the button
// strip match none of the casts and give an empty text.
std::u16string rowText(const CFormatStudio::EditorRow& row) {
  if (auto* combo = qobject_cast<QComboBox*>(row.control)) return ui::fromQString(combo->currentText());
  if (auto* check = qobject_cast<QCheckBox*>(row.control)) return check->isChecked() ? u"1" : u"0";
  if (auto* edit = qobject_cast<QLineEdit*>(row.control)) return ui::fromQString(edit->text());
  return {};
}

// The delimiter choices: the four usual ones, then the draft's own when it is none of them.
std::vector<std::u16string> delimiterChoices(char16_t current) {
  std::vector<std::u16string> choices;
  for (const char16_t delimiter : kDelimiters) choices.push_back(delimiterCaption(delimiter));
  // Without this extra entry a draft delimited by, say, a blank would have no matching choice, and
  // addRow would show the first one, Comma, although the draft says otherwise.
  if (std::find(kDelimiters.begin(), kDelimiters.end(), current) == kDelimiters.end())
    choices.push_back(delimiterCaption(current));
  return choices;
}

// The field names a Summary row may name: every common field, then every record type's field not yet
// listed.
std::vector<std::u16string> summaryFieldChoices(const FormatDefinition& draft) {
  std::vector<std::u16string> choices{std::u16string(kRoleField)};
  const auto add = [&](const FieldDefinition& field) {
    // The search begins after the first entry, which is the role placeholder and not a field. A
    // linear search keeps the first-seen order, so an id used by a common field and again by a
    // record type stays at the common field's place.
    if (std::find(choices.begin() + 1, choices.end(), field.id) == choices.end()) choices.push_back(field.id);
  };
  for (const FieldDefinition& field : draft.fields) add(field);
  for (const RecordTypeDefinition& type : draft.recordTypes)
    for (const FieldDefinition& field : type.fields) add(field);
  return choices;
}

std::u16string fieldLabel(const FieldDefinition& field) {
  if (field.role == SemanticRole::None) return field.id;
  return field.id + u"  \u00B7 " + std::u16string(semanticRoleKey(field.role));
}

}  // namespace

// Besides being shown, the caption acts as a key: buildEditor finds the current delimiter in the
// menu by it, and applyRow turns the chosen caption back into a character. Two delimiters with the
// same caption could not be told apart.
std::u16string delimiterCaption(char16_t delimiter) {
  switch (delimiter) {
    case u'\t':
      return u"Tab";
    case u' ':
      return u"Space";
    case u',':
      return u"Comma (,)";
    case u';':
      return u"Semicolon (;)";
    case u'|':
      return u"Pipe (|)";
    default:
      return format(u"'{}'", std::u16string(1, delimiter));
  }
}

// Both definitions are normalized before their digests are compared, so the "changed" note depends
// on the normalized fields and not on how the draft happens to be written. The note appears for an
// installed format alone, as the comparison with saved_ is skipped otherwise.
std::u16string CFormatStudio::fieldSchemaText() const {
  const std::u16string digest = describeDefinitionFields(normalizedDefinition(draft_));
  // Counts distinct ids, not field entries: common fields "timestamp" and "level" plus a record
  // type's "level" and "elapsed" make 3 fields, because the type's "level" is already listed.
  std::vector<std::u16string> ids;
  const auto add = [&](const std::vector<FieldDefinition>& fields) {
    for (const FieldDefinition& field : fields)
      if (std::find(ids.begin(), ids.end(), field.id) == ids.end()) ids.push_back(field.id);
  };
  add(draft_.fields);
  for (const RecordTypeDefinition& type : draft_.recordTypes) add(type.fields);
  const bool changed = installed_ && describeDefinitionFields(normalizedDefinition(saved_)) != digest;
  return format(u"{} \u00B7 {} fields{}", digest, ids.size(), changed ? u" (changed since saved)" : u"");
}

// Builds the caption from the draft's present state, so the same node gives another text after an
// edit. Node indices are checked against the lists first; a node that points past them gets an
// empty text instead of reading outside the vector.
std::u16string CFormatStudio::nodeLabel(const DefinitionNode& node) const {
  const auto type = [&]() -> const RecordTypeDefinition* {
    return node.typeIndex >= 0 && static_cast<std::size_t>(node.typeIndex) < draft_.recordTypes.size()
               ? &draft_.recordTypes[static_cast<std::size_t>(node.typeIndex)]
               : nullptr;
  };
  switch (static_cast<Kind>(node.kind)) {
    case Kind::General:
      return u"General";
    case Kind::Detection:
      return u"Detection";
    case Kind::Framing:
      // The modulus keeps the index inside the three captions whatever number the kind holds.
      return u"Framing - " + std::u16string(kFramingKinds[static_cast<std::size_t>(draft_.framing.kind) % 3]);
    case Kind::CommonPattern:
      return u"Common pattern";
    case Kind::CommonFields:
      return format(u"Common fields ({})", draft_.fields.size());
    case Kind::CommonField:
      return node.fieldIndex >= 0 && static_cast<std::size_t>(node.fieldIndex) < draft_.fields.size()
                 ? fieldLabel(draft_.fields[static_cast<std::size_t>(node.fieldIndex)])
                 : std::u16string();
    case Kind::RecordTypes:
      return format(u"Record types ({})", draft_.recordTypes.size());
    case Kind::RecordType:
      if (const RecordTypeDefinition* t = type())
        return t->fallback ? t->id + u"  \u00B7 fallback"
                           : format(u"{}  \u00B7 priority {}", t->id, t->priority);
      return {};
    case Kind::TypeField:
      if (const RecordTypeDefinition* t = type();
          t != nullptr && node.fieldIndex >= 0 &&
          static_cast<std::size_t>(node.fieldIndex) < t->fields.size())
        return fieldLabel(t->fields[static_cast<std::size_t>(node.fieldIndex)]);
      return {};
    case Kind::Semantics:
      return u"Semantics (severity names)";
    case Kind::Summary:
      return u"Summary";
    case Kind::Sample: {
      const std::u16string name = currentSample_ < samples_.size() ? samples_[currentSample_].name : u"";
      return u"Sample - " + (name.empty() ? std::u16string(u"(none)") : name);
    }
  }
  return {};
}

// Rebuilds the whole tree from the draft, selects the wanted node and then builds its editor page.
// This is the path after anything that adds, removes or moves nodes, since the items carry list
// positions that such a change makes stale. Without a wanted node, or with one that no longer
// exists, the first top-level item, General, is chosen.
void CFormatStudio::rebuildTree(std::optional<DefinitionNode> wanted) {
  rebuilding_ = true;
  definitionTree_->clear();
  QTreeWidgetItem* chosen = nullptr;
  const auto add = [&](QTreeWidgetItem* parent, const DefinitionNode& node) {
    auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(definitionTree_);
    item->setText(0, ui::toQString(nodeLabel(node)));
    item->setData(0, Qt::UserRole, packNode(node));
    // The wanted node is compared with each node as it is added, so a stale or invented index
    // simply matches nothing and leaves the choice to the fallback further down.
    if (wanted && *wanted == node) chosen = item;
    return item;
  };
  for (const Kind kind : {Kind::General, Kind::Detection, Kind::Framing, Kind::CommonPattern})
    add(nullptr, nodeOf(kind));
  QTreeWidgetItem* fields = add(nullptr, nodeOf(Kind::CommonFields));
  for (std::size_t i = 0; i < draft_.fields.size(); ++i)
    add(fields, nodeOf(Kind::CommonField, -1, static_cast<int>(i)));
  QTreeWidgetItem* types = add(nullptr, nodeOf(Kind::RecordTypes));
  for (std::size_t t = 0; t < draft_.recordTypes.size(); ++t) {
    QTreeWidgetItem* type = add(types, nodeOf(Kind::RecordType, static_cast<int>(t)));
    for (std::size_t f = 0; f < draft_.recordTypes[t].fields.size(); ++f)
      add(type, nodeOf(Kind::TypeField, static_cast<int>(t), static_cast<int>(f)));
  }
  for (const Kind kind : {Kind::Semantics, Kind::Summary, Kind::Sample}) add(nullptr, nodeOf(kind));
  definitionTree_->expandAll();
  if (chosen == nullptr) chosen = definitionTree_->topLevelItem(0);
  definitionTree_->setCurrentItem(chosen);
  // The selection is read back from the chosen item rather than taken from the argument, so
  // selection_ names a node that is in the tree even when the wanted one was not found. The minus
  // one undoes the offset added by packNode.
  const std::uint32_t packed = chosen->data(0, Qt::UserRole).toUInt();
  selection_ = DefinitionNode{static_cast<std::uint8_t>(packed & 0xFF),
                              static_cast<std::int32_t>((packed >> 8) & 0xFFF) - 1,
                              static_cast<std::int32_t>((packed >> 20) & 0xFFF) - 1};
  // The flag is cleared after the current item is set and before the page is built; buildEditor
  // raises and clears it again for its own work.
  rebuilding_ = false;
  buildEditor();
}

// Refreshes the captions of the top-level items in place, keeping the items, the selection and the
// editor page. Children are not touched. The kind alone is enough here, because the captions of
// top-level nodes, such as the field and record type counts, use no index.
void CFormatStudio::relabelTree() {
  if (definitionTree_ == nullptr) return;
  for (int i = 0; i < definitionTree_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = definitionTree_->topLevelItem(i);
    const std::uint32_t packed = item->data(0, Qt::UserRole).toUInt();
    item->setText(0,
                  ui::toQString(nodeLabel(DefinitionNode{static_cast<std::uint8_t>(packed & 0xFF), -1, -1})));
  }
}

// Goes to a node and, when focusRow is not negative, puts the keyboard focus on the row with that
// id. The id is the number given to addRow, not the position in rows_. A page without such a row
// leaves the focus as it is.
void CFormatStudio::selectNode(DefinitionNode node, int focusRow) {
  rebuildTree(node);
  if (focusRow < 0) return;
  for (const EditorRow& row : rows_)
    if (row.id == focusRow && row.control != nullptr) row.control->setFocus();
}

// Resolves the selection to a field inside the draft, either a common one or one of the selected
// record type, and gives null for other nodes or an index past the list. The pointer leads into a
// vector, so it must be fetched again after fields or record types are added or erased.
FieldDefinition* CFormatStudio::selectedField() {
  const auto index = static_cast<std::size_t>(selection_.fieldIndex);
  if (selection_.fieldIndex < 0) return nullptr;
  if (selection_.kind == static_cast<std::uint8_t>(Kind::CommonField))
    return index < draft_.fields.size() ? &draft_.fields[index] : nullptr;
  if (selection_.kind == static_cast<std::uint8_t>(Kind::TypeField)) {
    RecordTypeDefinition* type = selectedType();
    return type != nullptr && index < type->fields.size() ? &type->fields[index] : nullptr;
  }
  return nullptr;
}

// A field node of a record type counts as that type being selected too. addField, addRecordType
// and applyRow rely on this: adding a field while a type's field is selected puts it into the same
// type. As with selectedField, the pointer lasts until the list changes.
RecordTypeDefinition* CFormatStudio::selectedType() {
  if (selection_.kind != static_cast<std::uint8_t>(Kind::RecordType) &&
      selection_.kind != static_cast<std::uint8_t>(Kind::TypeField))
    return nullptr;
  const auto index = static_cast<std::size_t>(selection_.typeIndex);
  return selection_.typeIndex >= 0 && index < draft_.recordTypes.size() ? &draft_.recordTypes[index]
                                                                        : nullptr;
}

// Creates the widgets of one setting, appends them to the grid and to rows_, and connects the
// user's changes to applyRow. The value arrives as text for every kind and must be one of the
// choices for a Choice row, "1" or "0" for a Check row. The widgets belong to editorPage_ and are
// recorded in rows_, which is how buildEditor finds them to delete.
void CFormatStudio::addRow(std::uint8_t id, RowKind kind, std::u16string label, std::u16string value,
                           std::u16string hint, std::vector<std::u16string> choices) {
  EditorRow row;
  row.id = id;
  row.kind = kind;
  row.hint = std::move(hint);
  // Read anew for each row, so the check line that a pattern or condition row places at line + 1
  // pushes the next setting below it.
  const int line = editorLayout_->rowCount();
  // Handlers keep this position instead of a pointer or reference to the row, because rows_ may
  // move its elements when it grows.
  const std::size_t index = rows_.size();
  // Cut with an ellipsis where the column ends, the whole label in its tooltip; "&" shows as itself.
  row.label = new ui::ElidedLabel(editorPage_);
  row.label->setTextFormat(Qt::PlainText);
  row.label->setText(ui::toQString(label));
  row.label->setToolTip(row.label->text());
  // The label column is as wide as its labels while the page has the room.
  row.label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  editorLayout_->addWidget(row.label, line, 0, Qt::AlignTop);
  if (kind == RowKind::SampleGrid) {
    sampleGrid_ = new QTreeWidget(editorPage_);
    sampleGrid_->setObjectName(QStringLiteral("sampleGrid"));
    sampleGrid_->setRootIsDecorated(false);
    sampleGrid_->setUniformRowHeights(true);
    sampleGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    sampleGrid_->setHeaderLabels(
        {QStringLiteral("Sample"), QStringLiteral("Expected"), QStringLiteral("Result")});
    sampleGrid_->setColumnWidth(0, 130);
    sampleGrid_->setColumnWidth(1, 95);
    sampleGrid_->setColumnWidth(2, 300);
    sampleGrid_->setMinimumHeight(150);
    connect(sampleGrid_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
      // Filling the grid while the page is built also changes the current item; the flag keeps
      // that from being taken for a choice by the user. A null item comes when the grid is
      // emptied.
      if (rebuilding_ || item == nullptr) return;
      selectSample(static_cast<std::size_t>(sampleGrid_->indexOfTopLevelItem(item)));
    });
    row.control = sampleGrid_;
    editorLayout_->addWidget(row.control, line, 1);
    rows_.push_back(row);
    return;
  }
  if (kind == RowKind::SampleButtons) {
    auto* strip = new QWidget(editorPage_);
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    const char* texts[] = {"Add Line", "Add Record", "Duplicate", "Remove", "Test All"};
    for (int i = 0; i < 5; ++i) {
      auto* button = new QPushButton(QString::fromUtf8(texts[i]), strip);
      // In a dialog, a push button is auto-default unless told otherwise, and Enter pressed in a
      // line edit would then trigger it.
      button->setAutoDefault(false);
      connect(button, &QPushButton::clicked, this, [this, id = kFirstSampleButton + i] { onCommand(id); });
      layout->addWidget(button);
      row.buttons.push_back(button);
    }
    row.control = strip;
    editorLayout_->addWidget(row.control, line, 0, 1, 2);
    // The grid and the button strip leave early: they hold no value of the draft, so they get no
    // change handler and no check line.
    rows_.push_back(row);
    return;
  }
  if (kind == RowKind::Choice) {
    auto* combo = new QComboBox(editorPage_);
    for (const std::u16string& choice : choices) combo->addItem(ui::toQString(choice));
    const auto found = std::find(choices.begin(), choices.end(), value);
    // A value missing from the choices shows the first entry. The change handler is connected
    // further down, so setting the index here writes nothing into the draft.
    combo->setCurrentIndex(found != choices.end() ? static_cast<int>(found - choices.begin()) : 0);
    row.control = combo;
  } else if (kind == RowKind::Check) {
    auto* check = new QCheckBox(editorPage_);
    check->setChecked(value == u"1");
    row.control = check;
  } else {
    auto* edit = new QLineEdit(ui::toQString(value), editorPage_);
    edit->setPlaceholderText(ui::toQString(row.hint));
    edit->setReadOnly(kind == RowKind::ReadOnly);
    // The validator lets digits through and nothing else, not even a minus sign. An empty text
    // passes, so applyRow still has to deal with a number row that holds no number.
    if (kind == RowKind::Number)
      edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    if (kind == RowKind::Pattern) edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    row.control = edit;
  }
  row.control->setObjectName(ui::toQString(format(u"row{}", id)));
  // The Test button sends 300 plus the row's position, and the limit keeps these commands within
  // 300 to 399. The edit and the button share a cell widget so that the two fill a single grid
  // column.
  if (kind == RowKind::Pattern && index < 100) {
    // The pattern tried in the regular-expression tester on the current sample.
    auto* cell = new QWidget(editorPage_);
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    row.control->setParent(cell);
    layout->addWidget(row.control, 1);
    row.testButton = new QPushButton(QStringLiteral("Test..."), cell);
    row.testButton->setAutoDefault(false);
    connect(row.testButton, &QPushButton::clicked, this,
            [this, command = 300 + static_cast<int>(index)] { onCommand(command); });
    layout->addWidget(row.testButton);
    row.cell = cell;
    editorLayout_->addWidget(cell, line, 1);
  } else {
    editorLayout_->addWidget(row.control, line, 1);
  }
  if (kind == RowKind::Pattern || kind == RowKind::Condition) {
    // One line, cut with an ellipsis: a long compile error does not push the rows below apart.
    row.checkText = new ui::ElidedLabel(editorPage_);
    row.checkText->setTextFormat(Qt::PlainText);
    editorLayout_->addWidget(row.checkText, line + 1, 1);
  }
  // The row is stored when its widgets are complete. What is stored is a copy, but its pointers
  // name the same widgets, so the local row can still be used for the connections below.
  rows_.push_back(row);
  const auto changed = [this, index] {
    // The position is checked again at the time of the signal, since rows_ is emptied and refilled
    // when another node is selected.
    if (rebuilding_ || index >= rows_.size()) return;
    applyRow(rows_[index]);
  };
  // The combo box signal fires for changes made by code as well, hence the rebuilding_ test in the
  // handler. The check box and line edit signals used here come from the user's own actions; code
  // that sets a line edit's text has to call applyRow itself, as runWorkbench does.
  if (auto* combo = qobject_cast<QComboBox*>(row.control)) {
    connect(combo, &QComboBox::currentIndexChanged, this, changed);
  } else if (auto* check = qobject_cast<QCheckBox*>(row.control)) {
    connect(check, &QCheckBox::clicked, this, changed);
  } else if (auto* edit = qobject_cast<QLineEdit*>(row.control)) {
    connect(edit, &QLineEdit::textEdited, this, changed);
  }
  // Shows the verdict for the initial value too, before anything is typed. It returns at once for
  // rows without a check line.
  fieldCheckText(rows_.back());
}

// Replaces the editor page with the rows of the selected node, filled from the draft. The row ids
// are a shared numbering: applyRow switches on them, goToLocation and addField focus by them, and
// fieldCheckText treats 26 specially. A new setting needs an unused id and a case in applyRow, or
// its changes are dropped.
void CFormatStudio::buildEditor() {
  rebuilding_ = true;
  for (const EditorRow& row : rows_) {
    // The control goes before its cell. A deleted child leaves its parent, so deleting the cell
    // afterwards takes the Test button along without touching the control a second time. Rows
    // without a check line or cell hold null there, and deleting null does nothing.
    delete row.label;
    delete row.control;
    delete row.checkText;
    delete row.cell;
  }
  rows_.clear();
  // The grid was the control of its row and has just been deleted with it, so the member must not
  // keep the old address.
  sampleGrid_ = nullptr;
  // A widget holds one layout at a time, so the old one has to go before the new one can be
  // installed on the page. Starting with a fresh layout also resets the row count that addRow
  // builds on.
  delete editorLayout_;
  editorLayout_ = new QGridLayout(editorPage_);
  editorLayout_->setContentsMargins(0, 0, 0, 0);
  editorLayout_->setColumnStretch(1, 1);

  switch (static_cast<Kind>(selection_.kind)) {
    case Kind::General:
      // Once a format is installed its id can be looked at but not edited, as rules refer to it.
      // The user cannot type into a read-only edit, so applyRow is not reached from it.
      addRow(0, installed_ ? Row::ReadOnly : Row::Text, u"Id", draft_.id,
             u"company.product-log (stable: rules refer to it)");
      addRow(1, Row::Text, u"Name", draft_.name);
      addRow(2, Row::Text, u"Description", draft_.description);
      addRow(3, Row::Text, u"Author", draft_.author);
      addRow(4, Row::Number, u"Profile version", numberText(draft_.profileVersion));
      addRow(5, Row::Check, u"Enabled", draft_.enabled ? u"1" : u"0");
      // A Text row instead of a Number row lets a minus sign through: the digits-only validator
      // would refuse "-5", while readInteger understands it. The record type's priority row does
      // the same.
      addRow(6, Row::Text, u"Priority", numberText(draft_.priority), u"higher = tried first in detection");
      // Worked out when the page is built and not refreshed by edits in the other rows here;
      // applyRow has no case for this id.
      addRow(51, Row::ReadOnly, u"Field schema", fieldSchemaText());
      break;
    case Kind::Detection:
      addRow(7, Row::Text, u"Extensions", joinList(draft_.fileMatch.extensions, u", "), u".log, .txt");
      addRow(8, Row::Text, u"File names", joinList(draft_.fileMatch.names, u", "), u"app*.log");
      addRow(9, Row::Pattern, u"Content pattern", draft_.fileMatch.content, u"^\\d{4}-\\d{2}-\\d{2}");
      addRow(10, Row::Number, u"Matching lines", numberText(draft_.fileMatch.minLines));
      break;
    case Kind::Framing: {
      std::vector<std::u16string> kinds(kFramingKinds.begin(), kFramingKinds.end());
      addRow(11, Row::Choice, u"Records", kinds[static_cast<std::size_t>(draft_.framing.kind) % 3], {},
             kinds);
      addRow(
          12, Row::Pattern, u"Record start", draft_.framing.recordStart,
          u"multi-line: a line matching it starts a new record; the lines until the next one belong to it");
      addRow(13, Row::Pattern, u"Continuation", draft_.framing.continuation,
             u"optional: only lines matching it may continue a record");
      addRow(14, Row::Number, u"Max lines", numberText(draft_.framing.maxLines));
      addRow(15, Row::Number, u"Max bytes", numberText(draft_.framing.maxBytes));
      addRow(16, Row::Choice, u"Delimiter", delimiterCaption(draft_.framing.delimiter), {},
             delimiterChoices(draft_.framing.delimiter));
      const std::vector<std::u16string> quotes(kQuotes.begin(), kQuotes.end());
      addRow(17, Row::Choice, u"Quote",
             quotes[draft_.framing.quote == u'"'    ? 0
                    : draft_.framing.quote == u'\'' ? 1
                                                    : 2],
             {}, quotes);
      const std::vector<std::u16string> escapes(kEscapes.begin(), kEscapes.end());
      addRow(18, Row::Choice, u"Quote escape",
             escapes[std::min<std::size_t>(static_cast<std::size_t>(draft_.framing.escape), 2)], {}, escapes);
      addRow(19, Row::Check, u"Header line", draft_.framing.header == HeaderMode::FirstLine ? u"1" : u"0");
      break;
    }
    case Kind::CommonPattern:
      addRow(20, Row::Pattern, u"Pattern", draft_.envelope,
             u"^(?<timestamp>\\S+) (?<level>\\w+) (?<message>.*)$");
      break;
    case Kind::CommonField:
    case Kind::TypeField:
      if (const FieldDefinition* field = selectedField()) {
        const FieldDefinition shown = *field;
        addRow(21, Row::Text, u"Field id", shown.id);
        // A non-negative number wins over the name. applyRow keeps the two exclusive by clearing
        // the name for a number and storing -1 for a name, so the text shown reads back as the
        // same setting.
        addRow(22, Row::Text, u"Capture group",
               shown.groupNumber >= 0 ? numberText(shown.groupNumber) : shown.groupName,
               u"a (?<name>...) group or a number");
        std::vector<std::u16string> types(kFieldTypes.begin(), kFieldTypes.end());
        addRow(23, Row::Choice, u"Type", types[static_cast<std::size_t>(shown.type) % types.size()], {},
               types);
        addRow(24, Row::Choice, u"Semantic role",
               shown.role == SemanticRole::None ? std::u16string(kNoRole)
                                                : std::u16string(semanticRoleKey(shown.role)),
               {}, roleChoices());
        addRow(25, Row::Check, u"Optional", shown.optional ? u"1" : u"0");
        addRow(26, Row::Condition, u"Condition", shown.when, u"level = ERROR (empty: always)");
        // Overriding is meaningful for a field of a record type, which can stand against a common
        // one; a common field gets no such row.
        if (selection_.kind == static_cast<std::uint8_t>(Kind::TypeField))
          addRow(27, Row::Check, u"Overrides common", shown.override ? u"1" : u"0");
        addRow(28, Row::Text, u"Value meanings", pairsText(shown.values), u"200=OK; 404=Not found");
      }
      break;
    case Kind::RecordType:
      if (const RecordTypeDefinition* type = selectedType()) {
        const RecordTypeDefinition shown = *type;
        // The choices for both "in" rows begin with the whole record and go on with the common
        // fields. The type's own fields are not offered.
        std::vector<std::u16string> sourceFields{std::u16string(kWholeRecordField)};
        for (const FieldDefinition& field : draft_.fields) sourceFields.push_back(field.id);
        addRow(29, Row::Text, u"Type id", shown.id);
        addRow(30, Row::Text, u"Name", shown.name);
        addRow(31, Row::Text, u"Priority", numberText(shown.priority), u"higher = tested first");
        addRow(32, Row::Check, u"Fallback", shown.fallback ? u"1" : u"0");
        // An absent match section is shown as the whole record with empty texts. Showing it does
        // not create it; applyRow does that at the first edit.
        addRow(33, Row::Choice, u"Match in",
               shown.match ? shown.match->field : std::u16string(kWholeRecordField), {}, sourceFields);
        addRow(34, Row::Pattern, u"Match pattern", shown.match ? shown.match->pattern : u"",
               u"^Request end:");
        addRow(35, Row::Condition, u"or condition", shown.match ? shown.match->predicate : u"",
               u"level = ERROR");
        addRow(36, Row::Choice, u"Extract from",
               shown.extract ? shown.extract->field : std::u16string(kWholeRecordField), {}, sourceFields);
        addRow(37, Row::Pattern, u"Extract pattern", shown.extract ? shown.extract->pattern : u"",
               u"(?<endpoint>\\S+) elapsed: (?<elapsed>[\\d.]+)ms");
        addRow(38, Row::Text, u"Severity class", shown.severityClass,
               u"debug / info / warning / error / critical");
      }
      break;
    case Kind::Semantics:
      addRow(39, Row::Text, u"Severity names", pairsText(draft_.severityMap),
             u"WARN=warning; ERR=error; FATAL=critical");
      break;
    case Kind::Summary: {
      const std::vector<std::u16string> fields = summaryFieldChoices(draft_);
      const SummaryLayout& summary = draft_.summary;
      addRow(40, Row::Choice, u"Status badge",
             summary.status.empty() ? std::u16string(kRoleField) : summary.status, {}, fields);
      addRow(41, Row::Text, u"Title fields", joinList(summary.title, u", "),
             u"empty: severity + logger name");
      addRow(42, Row::Choice, u"Message",
             summary.headline.empty() ? std::u16string(kRoleField) : summary.headline, {}, fields);
      addRow(43, Row::Text, u"Primary fields", joinList(summary.rows, u", "),
             u"empty: time, duration, logger, ...");
      addRow(44, Row::Text, u"Details", joinList(summary.secondary, u", "));
      break;
    }
    case Kind::Sample:
      if (currentSample_ < samples_.size()) {
        const FormatSample shown = samples_[currentSample_];
        addRow(49, Row::SampleGrid, u"Samples", {});
        addRow(50, Row::SampleButtons, {}, {});
        // The record types of the draft as it stands now, behind an entry that accepts whichever
        // type comes out. The "any" entry is stored as an empty expected type.
        std::vector<std::u16string> expected{std::u16string(kAnyType)};
        for (const RecordTypeDefinition& type : draft_.recordTypes) expected.push_back(type.id);
        addRow(45, Row::Text, u"Name", shown.name);
        addRow(46, Row::Text, u"File name", shown.fileName, u"for detection: app.log");
        addRow(47, Row::Choice, u"Expected type",
               shown.expectedType.empty() ? std::u16string(kAnyType) : shown.expectedType, {}, expected);
        addRow(
            48, Row::Number, u"Expected records",
            shown.expectedRecords == 0 ? u"" : numberText(static_cast<std::int64_t>(shown.expectedRecords)),
            u"multi-line: records the sample frames into (empty: any)");
        // Called after the grid row exists and while rebuilding_ is still true, so current-item
        // changes in the grid are not mistaken for the user choosing a sample.
        showTestResults();
      }
      break;
    default:
      break;
  }
  // The stretch goes to a row below the last one, which takes up the spare height and keeps the
  // settings together at the top.
  editorLayout_->setRowStretch(editorLayout_->rowCount(), 1);
  const auto kind = static_cast<Kind>(selection_.kind);
  // The kinds enabled here match what the commands can act on: cloning needs a node for which
  // selectedType finds a type, and removing handles just these three kinds.
  cloneTypeButton_->setEnabled(kind == Kind::RecordType || kind == Kind::TypeField);
  removeButton_->setEnabled(kind == Kind::CommonField || kind == Kind::RecordType || kind == Kind::TypeField);
  // Nodes that merely group others, Common fields and Record types, add no rows, and the hint
  // fills the page for them.
  editorHint_->setVisible(rows_.empty());
  rebuilding_ = false;
}

// Writes one row into the draft or the current sample. The target is found through the selection
// and not through the row, so selection_ has to be the node the page was built for. Afterwards the
// check line, the tree caption where it depends on the value, and the draft's changed state
// follow, in that order.
void CFormatStudio::applyRow(const EditorRow& row) {
  const std::u16string text = rowText(row);
  // Leaves the target alone when the text has no number in it, so clearing a number row keeps the
  // previous value in the draft while the user types a new one.
  const auto integer = [&](auto& target) {
    if (const auto value = readInteger(text))
      target = static_cast<std::remove_reference_t<decltype(target)>>(*value);
  };
  FieldDefinition* field = selectedField();
  RecordTypeDefinition* type = selectedType();
  FormatSample* sample = currentSample_ < samples_.size() ? &samples_[currentSample_] : nullptr;
  // Match and extract are optional parts of a record type. The first edit of one of their rows
  // creates the part, and the other members keep the defaults of PatternSource.
  const auto section = [&](std::optional<PatternSource>& part) -> PatternSource& {
    if (!part) part = PatternSource{};
    return *part;
  };
  switch (row.id) {
    case 0:
      draft_.id = text;
      break;
    case 1:
      draft_.name = text;
      break;
    case 2:
      draft_.description = text;
      break;
    case 3:
      draft_.author = text;
      break;
    case 4:
      integer(draft_.profileVersion);
      break;
    case 5:
      draft_.enabled = text == u"1";
      break;
    case 6:
      integer(draft_.priority);
      break;
    case 7:
      draft_.fileMatch.extensions = splitList(text);
      break;
    case 8:
      draft_.fileMatch.names = splitList(text);
      break;
    case 9:
      draft_.fileMatch.content = text;
      break;
    case 10: {
      const std::int64_t lines = readInteger(text).value_or(1);
      // Kept within 1 to 64: an empty text or 0 gives 1, 100 gives 64, 5 stays 5. The edit itself
      // is not rewritten, so the draft can hold another number than the one on screen.
      draft_.fileMatch.minLines = lines == 0                  ? 1
                                  : (lines < 0 || lines > 64) ? 64
                                                              : static_cast<std::uint32_t>(lines);
      break;
    }
    case 11: {
      const auto found = std::find(kFramingKinds.begin(), kFramingKinds.end(), text);
      if (found != kFramingKinds.end())
        draft_.framing.kind = static_cast<FramingKind>(found - kFramingKinds.begin());
      break;
    }
    case 12:
      draft_.framing.recordStart = text;
      break;
    case 13:
      draft_.framing.continuation = text;
      break;
    case 14:
      integer(draft_.framing.maxLines);
      break;
    case 15:
      integer(draft_.framing.maxBytes);
      break;
    case 16: {
      const auto found = std::find_if(kDelimiters.begin(), kDelimiters.end(),
                                      [&](char16_t d) { return delimiterCaption(d) == text; });
      if (found != kDelimiters.end()) draft_.framing.delimiter = *found;
      break;
    }
    case 17:
      // Whatever is neither of the two quote texts is stored as a null character, which stands for
      // no quoting and is shown again as the third choice.
      draft_.framing.quote = text == kQuotes[0] ? u'"' : text == kQuotes[1] ? u'\'' : u'\0';
      break;
    case 18: {
      const auto found = std::find(kEscapes.begin(), kEscapes.end(), text);
      draft_.framing.escape = static_cast<EscapeMode>(found != kEscapes.end() ? found - kEscapes.begin() : 2);
      break;
    }
    case 19:
      draft_.framing.header = text == u"1" ? HeaderMode::FirstLine : HeaderMode::None;
      break;
    case 20:
      draft_.envelope = text;
      break;
    case 21:
      if (field) field->id = text;
      break;
    case 22:
      if (field) {
        // A text made up of digits is a group number, anything else a group name: "2" gives number
        // 2 and no name, "level" gives the name and -1, and an empty text gives an empty name and
        // -1. Numbers are capped at 999 before the cast to 32 bits.
        const bool digits = !text.empty() && std::all_of(text.begin(), text.end(),
                                                         [](char16_t c) { return c >= u'0' && c <= u'9'; });
        field->groupName = digits ? std::u16string() : text;
        field->groupNumber =
            digits ? static_cast<std::int32_t>(std::min<std::int64_t>(readInteger(text).value_or(0), 999))
                   : -1;
      }
      break;
    case 23:
      if (field)
        if (const auto found = std::find(kFieldTypes.begin(), kFieldTypes.end(), text);
            found != kFieldTypes.end())
          field->type = static_cast<FieldType>(found - kFieldTypes.begin());
      break;
    case 24:
      // The menu holds the role keys, which parseSemanticRole turns back into the enum; a text it
      // does not know is stored as no role.
      if (field)
        field->role =
            text == kNoRole ? SemanticRole::None : parseSemanticRole(text).value_or(SemanticRole::None);
      break;
    case 25:
      if (field) field->optional = text == u"1";
      break;
    case 26:
      if (field) field->when = text;
      break;
    case 27:
      if (field) field->override = text == u"1";
      break;
    case 28:
      if (field) field->values = readPairs(text);
      break;
    case 29:
      if (type) type->id = text;
      break;
    case 30:
      if (type) type->name = text;
      break;
    case 31:
      if (type) integer(type->priority);
      break;
    case 32:
      if (type) type->fallback = text == u"1";
      break;
    case 33:
      if (type) section(type->match).field = text;
      break;
    case 34:
      if (type) section(type->match).pattern = text;
      break;
    case 35:
      if (type) section(type->match).predicate = text;
      break;
    case 36:
      if (type) section(type->extract).field = text;
      break;
    case 37:
      if (type) section(type->extract).pattern = text;
      break;
    case 38:
      if (type) type->severityClass = text;
      break;
    case 39:
      draft_.severityMap = readPairs(text);
      break;
    case 40:
      draft_.summary.status = text == kRoleField ? std::u16string() : text;
      break;
    case 41:
      draft_.summary.title = splitList(text);
      break;
    case 42:
      draft_.summary.headline = text == kRoleField ? std::u16string() : text;
      break;
    case 43:
      draft_.summary.rows = splitList(text);
      break;
    case 44:
      draft_.summary.secondary = splitList(text);
      break;
    case 45:
      if (sample) sample->name = text;
      // The name is also shown among the samples, so the grid is refreshed, while the test results
      // stay because a name does not influence them.
      showTestResults();
      break;
    case 46:
      if (sample) sample->fileName = text;
      break;
    case 47:
      if (sample) sample->expectedType = text == kAnyType ? std::u16string() : text;
      // Earlier results were judged against the old expectation, so they are discarded before the
      // grid is drawn again. The expected record count does the same.
      testResults_.reset();
      showTestResults();
      break;
    case 48:
      if (sample) {
        const std::int64_t records = readInteger(text).value_or(0);
        // 0 stands for "any number" and is what an empty text gives. Values above 100000 are
        // stored as 100000, so 250000 becomes 100000.
        sample->expectedRecords =
            records < 0 || records > 100000 ? 100000 : static_cast<std::uint64_t>(records);
      }
      testResults_.reset();
      showTestResults();
      break;
    default:
      // Rows without a case, such as the read-only field schema, end here and do not mark the
      // draft as changed.
      return;
  }
  fieldCheckText(row);
  // The rows whose value shows in the caption of their own tree node: framing kind, field id and
  // role, type id, priority and fallback, sample name. A setting newly used by nodeLabel has to be
  // added, or the tree shows the old text until it is next rebuilt.
  static constexpr std::uint8_t kRelabelRows[] = {11, 21, 24, 29, 31, 32, 45};
  if (std::find(std::begin(kRelabelRows), std::end(kRelabelRows), row.id) != std::end(kRelabelRows))
    if (QTreeWidgetItem* item = definitionTree_->currentItem())
      item->setText(0, ui::toQString(nodeLabel(selection_)));
  markDraftChanged(false);
}

// Writes the verdict under a pattern or condition row from the text now in the control, not from
// the draft. An empty text is no error: it reads "(always)" for a field's condition and "(not
// set)" elsewhere.
void CFormatStudio::fieldCheckText(const EditorRow& row) {
  if (row.checkText == nullptr) return;
  const std::u16string text = rowText(row);
  // A field's condition also tells how it came out on the sample the preview shows.
  std::u16string sampleOutcome;
  const FieldDefinition* field = row.id == 26 ? selectedField() : nullptr;
  // The preview may not exist yet, and its values may lack this field, for instance after its id
  // was edited. In both cases the verdict simply comes without an outcome.
  if (field != nullptr && preview_ != nullptr) {
    const auto& values = preview_->parse.values;
    const auto found = std::find_if(values.begin(), values.end(),
                                    [&](const FieldValue& value) { return value.id == field->id; });
    if (found != values.end())
      sampleOutcome = found->state == FieldState::ConditionFalse ? u" - on the sample: false (field omitted)"
                                                                 : u" - on the sample: true";
  }
  std::u16string check;
  if (text.empty()) {
    check = row.id == 26 ? u"(always)" : u"(not set)";
  } else if (row.kind == RowKind::Pattern) {
    // The diagnostics are collected because the call asks for a list; the line below the row uses
    // the returned message alone.
    FormatDiagnostics ignored;
    const PatternCompilation compiled = compilePatternChecked(text, u"", ignored);
    if (!compiled.message.empty()) {
      check = u"\u2715 " + compiled.message;
    } else {
      std::vector<std::u16string> groups;
      // Entry 0 is skipped because group 0 is the whole match. Unnamed groups are listed by
      // number, so "(\S+) (?<level>\w+)" reads "valid - 2 groups: 1, level".
      for (std::size_t i = 1; i < compiled.groupNames.size(); ++i)
        groups.push_back(compiled.groupNames[i].empty() ? numberText(static_cast<std::int64_t>(i))
                                                        : compiled.groupNames[i]);
      check = format(u"\u2713 valid - {} group{}{}", groups.size(), groups.size() == 1 ? u"" : u"s",
                     groups.empty() ? std::u16string() : u": " + joinList(groups, u", "));
    }
  } else {
    check = parseFieldCondition(text) ? u"\u2713 valid" + sampleOutcome
                                      : u"\u2715 not a field condition (e.g. level = ERROR, status >= 500)";
  }
  row.checkText->setText(ui::toQString(check));
  // The whole text stays at hand where the line cuts it.
  row.checkText->setToolTip(ui::toQString(check));
  // The error colour is decided by the leading cross, so each failure text built above has to
  // begin with that character.
  ui::setTextRole(row.checkText, check.starts_with(u"\u2715") ? ui::TextRole::Error : ui::TextRole::Normal);
}

// Adds to the selected record type if there is one, and to the common fields otherwise, then opens
// the new field with the focus on its id. The capture group starts with the same name as the id,
// so a pattern with a group of that name feeds the field at once.
void CFormatStudio::addField() {
  RecordTypeDefinition* type = selectedType();
  std::vector<FieldDefinition>& target = type != nullptr ? type->fields : draft_.fields;
  std::u16string id = u"field";
  // The first free name in the target list: "field", then "field2", "field3" and so on. Other
  // lists are not searched, so a record type's field may get the id of a common one.
  for (int n = 2;
       std::any_of(target.begin(), target.end(), [&](const FieldDefinition& f) { return f.id == id; }); ++n)
    id = format(u"field{}", n);
  FieldDefinition field;
  field.id = id;
  field.groupName = id;
  target.push_back(std::move(field));
  markDraftChanged(true);
  const int index = static_cast<int>(target.size()) - 1;
  selectNode(type != nullptr ? nodeOf(Kind::TypeField, selection_.typeIndex, index)
                             : nodeOf(Kind::CommonField, -1, index),
             21);
}

// Adds a blank type with priority 50, or a copy of the selected one when clone is set. Cloning
// with no type selected falls back to the blank type. The new node is opened with the focus on its
// id.
void CFormatStudio::addRecordType(bool clone) {
  RecordTypeDefinition type;
  const RecordTypeDefinition* selected = clone ? selectedType() : nullptr;
  if (selected != nullptr) {
    type = *selected;
    // The copy of a fallback type becomes an ordinary one, so cloning does not produce a second
    // fallback.
    type.fallback = false;
    type.id += u"_COPY";
  } else {
    type.id = format(u"TYPE_{}", draft_.recordTypes.size() + 1);
    type.priority = 50;
  }
  // Before the fallback type, which must stay the last one tried.
  auto& types = draft_.recordTypes;
  const auto fallback =
      std::find_if(types.begin(), types.end(), [](const RecordTypeDefinition& t) { return t.fallback; });
  // The position is taken before the insertion, which invalidates the iterator. Without a fallback
  // type the search ends at end(), so the new type is appended and the index is the old size.
  const int index = static_cast<int>(fallback - types.begin());
  types.insert(fallback, std::move(type));
  markDraftChanged(true);
  selectNode(nodeOf(Kind::RecordType, index), 29);
}

// Removes the selected field or record type and moves the selection to the node above it. The old
// index would now name the next entry or none, so the tree is rebuilt through selectNode. Other
// nodes are left alone.
void CFormatStudio::removeSelected() {
  const auto kind = static_cast<Kind>(selection_.kind);
  if (kind == Kind::CommonField && selectedField() != nullptr) {
    draft_.fields.erase(draft_.fields.begin() + selection_.fieldIndex);
    markDraftChanged(true);
    return selectNode(nodeOf(Kind::CommonFields));
  }
  if (kind == Kind::TypeField && selectedField() != nullptr) {
    RecordTypeDefinition* type = selectedType();
    type->fields.erase(type->fields.begin() + selection_.fieldIndex);
    markDraftChanged(true);
    return selectNode(nodeOf(Kind::RecordType, selection_.typeIndex));
  }
  if (kind == Kind::RecordType && selectedType() != nullptr) {
    draft_.recordTypes.erase(draft_.recordTypes.begin() + selection_.typeIndex);
    markDraftChanged(true);
    return selectNode(nodeOf(Kind::RecordTypes));
  }
}

// Opens the node, and where possible the row, that a diagnostic path such as
// "recordTypes[2].fields[1].group" speaks of: here field 1 of type 2 with the focus on row 22.
// Bracketed prefixes are tried before the bare ones, so a path whose index cannot be read still
// reaches the list's own node. An index past the list is not found in the tree and ends at
// General.
void CFormatStudio::goToLocation(const std::u16string& location) {
  if (location.empty()) return;
  const std::u16string_view path(location);
  // The decimal index right after `prefix` (from `from` on); none when it cannot be read.
  const auto indexAfter = [&](std::u16string_view prefix, std::size_t from) -> std::optional<int> {
    const std::size_t at = path.find(prefix, from);
    if (at == std::u16string_view::npos) return std::nullopt;
    std::size_t digits = at + prefix.size();
    int value = 0;
    const std::size_t first = digits;
    // Reading stops once the value has reached 100000, so it has six digits at most and cannot
    // overflow an int.
    while (digits < path.size() && path[digits] >= u'0' && path[digits] <= u'9' && value < 100'000)
      value = value * 10 + (path[digits++] - u'0');
    if (digits == first) return std::nullopt;
    return value;
  };
  // Looks for the text anywhere in the path, not just at its end, so the order of the tests below
  // matters wherever one text is contained in another.
  const auto has = [&](std::u16string_view suffix) { return path.find(suffix) != std::u16string_view::npos; };
  if (path.starts_with(u"recordTypes[")) {
    if (const std::optional<int> type = indexAfter(u"recordTypes[", 0)) {
      const std::optional<int> field = indexAfter(u".fields[", 0);
      int row = -1;
      // Has to come before the plain ".match" test, which would also be true for this path and
      // would lead to the condition row.
      if (has(u".match.pattern")) {
        row = 34;
      } else if (has(u".match")) {
        row = 35;
      } else if (has(u".extract")) {
        row = 37;
      } else if (has(u".group")) {
        row = 22;
      } else if (has(u".when")) {
        row = 26;
      } else if (has(u".id")) {
        // The same suffix means the field's id or the type's id, depending on whether a field
        // index was read from the path.
        row = field ? 21 : 29;
      }
      return selectNode(field ? nodeOf(Kind::TypeField, *type, *field) : nodeOf(Kind::RecordType, *type),
                        row);
    }
  }
  if (path.starts_with(u"recordTypes")) return selectNode(nodeOf(Kind::RecordTypes));
  if (path.starts_with(u"fields[")) {
    if (const std::optional<int> field = indexAfter(u"fields[", 0)) {
      const int row = has(u".group")    ? 22
                      : has(u".when")   ? 26
                      : has(u".type")   ? 23
                      : has(u".values") ? 28
                                        : 21;
      return selectNode(nodeOf(Kind::CommonField, -1, *field), row);
    }
  }
  if (path.starts_with(u"fields")) return selectNode(nodeOf(Kind::CommonFields));
  if (path.starts_with(u"envelope")) return selectNode(nodeOf(Kind::CommonPattern), 20);
  if (path.starts_with(u"framing")) {
    const int row = has(u"recordStart")    ? 12
                    : has(u"continuation") ? 13
                    : has(u"delimiter")    ? 16
                    : has(u"quote")        ? 17
                    : has(u"escape")       ? 18
                                           : 11;
    return selectNode(nodeOf(Kind::Framing), row);
  }
  // The content pattern has a row of its own to focus; other file-match paths open the Detection
  // page without moving the focus to a row.
  if (path.starts_with(u"fileMatch")) return selectNode(nodeOf(Kind::Detection), has(u"content") ? 9 : -1);
  if (path.starts_with(u"presentation")) return selectNode(nodeOf(Kind::Summary));
  if (path.starts_with(u"semantics") || path.starts_with(u"severity"))
    return selectNode(nodeOf(Kind::Semantics));
  if (path == u"name") return selectNode(nodeOf(Kind::General), 1);
  if (path == u"id") return selectNode(nodeOf(Kind::General), 0);
  // Paths that no test recognises still lead somewhere: the General page, without a particular
  // row.
  selectNode(nodeOf(Kind::General));
}

}  // namespace qv::app

namespace qv::app {

// Lets the user try a row's pattern on the current sample and takes the result over into the row.
// The argument is a position in rows_, the number a Test button adds to 300, and not a row id.
// Rows without a Test button are ignored.
void CFormatStudio::runWorkbench(std::size_t rowIndex) {
  if (rowIndex >= rows_.size() || rows_[rowIndex].testButton == nullptr) return;
  auto* edit = qobject_cast<QLineEdit*>(rows_[rowIndex].control);
  if (edit == nullptr) return;
  RegexWorkbenchRequest request;
  request.target = RegexTestTarget::customFormat;
  request.lockTarget = true;
  request.pattern = ui::fromQString(edit->text());
  request.matchCase = true;
  request.offerUse = true;
  request.sample = currentSample_ < samples_.size() ? samples_[currentSample_].text : std::u16string();
  const RegexWorkbenchResult taken = runRegexWorkbench(this, request);
  // The row may have been rebuilt meanwhile; it is found again by its place.
  if (!taken.taken || rowIndex >= rows_.size()) return;
  auto* target = qobject_cast<QLineEdit*>(rows_[rowIndex].control);
  if (target == nullptr) return;
  target->setText(ui::toQString(taken.pattern));
  // Setting the text from code does not emit textEdited, so without this call the new pattern
  // would be visible in the row but missing from the draft.
  applyRow(rows_[rowIndex]);
  target->setFocus();
}

}  // namespace qv::app
