// The builder's commands: every control reports here by row and slot, and the draft changes through the
// draft operations, refusing what exceeds the limits with a message. A change of shape asks for a
// rebuild with the focus where the user goes next; a change of a value only tells the host.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "app/dialogs/TextPromptDlg.h"
#include "app/regexworkbench/CRegexWorkbenchDlg.h"
#include "app/searchbuilder/BuilderTexts.h"
#include "app/searchbuilder/CSearchBuilderPane.h"
#include "app/searchbuilder/ConditionKinds.h"
#include "app/searchbuilder/SourceKinds.h"
#include "core/base/Format.h"
#include "search/describe/DefinitionDescription.h"
#include "search/drafts/DraftEditing.h"
#include "ui/base/QtText.h"

namespace qv::app {
namespace {

// Operations and prefixes share this limit: trim, lowercase and two prefixes already fill a key
// step's list. Only adding is checked against it, so entries can still be switched off in a full
// list.
constexpr std::size_t kMaxNormalizations = 4;
// Used twice: the prompt gets it as its limit, and the answer is cut to it again, so a longer
// answer from prompt_ still ends up at 40 UTF-16 units.
constexpr int kMaxPrefixLength = 40;

constexpr std::u16string_view kConditionsMessage = u"A search has at most {} conditions and groups.";
constexpr std::u16string_view kGroupsMessage =
    u"A search has at most {} conditions and groups ({} in a sequence's steps), nested at most {} levels "
    u"deep.";

// The position in this list is the value of ExtractionInput: the combo is preselected by casting
// the enum to an index, and firstComboChanged casts the index back. Reordering the texts would
// silently change what a choice means, and a fourth text also needs the bound of 2 raised there.
const std::vector<std::u16string> kInputs = {u"field", u"message", u"line text"};
// Same contract with ExtractionMethod as kInputs has with ExtractionInput. A new text needs an
// enumerator at the same position, and a case both in createKeyStepControls and in editChanged,
// which must agree on what each box holds.
const std::vector<std::u16string> kExtractors = {u"whole value",    u"regex capture", u"text after",
                                                 u"delimited part", u"substring",     u"path segment",
                                                 u"query parameter"};

// Zero stands for "not given" and leaves the box empty so that its placeholder shows: 0 gives an
// empty text, 3 gives "3".
std::u16string numberField(std::uint32_t value) {
  return value == 0 ? std::u16string() : format(u"{}", value);
}

FieldExtraction defaultExtractor() {
  return FieldExtraction{};
}

// A new part starts with exactly one mapping, which is shown as "every step". Callers rely on it
// when they send the focus to the key step with path {0} right after adding a part.
CorrelationPart defaultKeyPart() {
  CorrelationPart part;
  part.mappings.push_back(defaultExtractor());
  return part;
}

// qobject_cast yields null for a null pointer as well as for another widget type, so an empty slot
// reads as empty text.
std::u16string textOf(QWidget* control) {
  if (auto* edit = qobject_cast<QLineEdit*>(control)) return ui::fromQString(edit->text());
  if (auto* combo = qobject_cast<QComboBox*>(control)) return ui::fromQString(combo->currentText());
  return {};
}

}  // namespace

// --- Controls of conditions and key steps ------------------------------------------------------------

void CSearchBuilderPane::createConditionControls(Row& row, std::size_t position) {
  // A path that no longer resolves to a condition leaves the row without controls instead of
  // failing.
  const DraftCondition* condition = conditionAt(draft_, row.path);
  if (condition == nullptr) return;
  makeLabel(row, kLabelSlot, format(u"{}", conditionNumber(draft_, row.path)));
  std::vector<std::u16string> kinds;
  for (const ConditionKindEntry& entry : kConditionKinds) kinds.emplace_back(entry.text);
  // The selected index has to be a position in kConditionKinds, because firstComboChanged looks
  // the choice up in that same table. Kind and scope go in together, since text and regex are told
  // apart by scope as well.
  makeCombo(row, position, kFirstComboSlot, kinds,
            static_cast<int>(conditionKindEntry(condition->kind, condition->scope)));
  const bool record = condition->scope == TextScope::record;
  switch (condition->kind) {
    case PredicateKind::text:
      makeEdit(row, position, kFirstEditSlot, condition->text,
               record ? u"Text to find anywhere in the record (all its lines)" : u"Text to find (in a line)");
      makeButton(row, position, kToggleSlot, 0, u"Aa", u"Match case", true, condition->matchCase);
      break;
    case PredicateKind::regex:
      makeEdit(row, position, kFirstEditSlot, condition->text,
               record ? u"Regular expression on the whole record (lines joined with \\n)"
                      : u"Regular expression (Varnek Regex v1)");
      makeButton(row, position, kToggleSlot, 0, u"Aa", u"Match case", true, condition->matchCase);
      makeButton(
          row, position, kFirstButtonSlot, 0, u"Test...",
          u"Test this regular expression on your own sample text, with the search's own engine and scope");
      break;
    case PredicateKind::field:
      makeEdit(row, position, kFirstEditSlot, condition->text,
               u"level = ERROR, sc-status >= 500, user exists (of the record)");
      makeButton(row, position, kToggleSlot, 0, u"Aa", u"Match case (of the value)", true,
                 condition->matchCase);
      break;
    case PredicateKind::time:
      makeEdit(row, position, kFirstEditSlot, condition->fromText, u"From (2026-10-06 10:00)");
      makeLabel(row, kSecondLabelSlot, u"to");
      makeEdit(row, position, kSecondEditSlot, condition->toText, u"To (excluded)");
      break;
    // Sources are stored by zero-based index but shown from one: a condition with source 0 selects
    // the entry that starts with "S1".
    case PredicateKind::source: {
      std::vector<std::u16string> choices;
      for (std::size_t i = 0; i < draft_.sources.size(); ++i)
        choices.push_back(format(u"S{}  {}", i + 1, shortenText(describeSource(draft_.sources[i]), 80)));
      // An index beyond the source list selects nothing (-1), so the row does not show a source
      // the condition doesn't refer to.
      makeCombo(row, position, kSecondComboSlot, choices,
                condition->source < draft_.sources.size() ? static_cast<int>(condition->source) : -1);
      break;
    }
    default:
      // Number and metric conditions of a loaded search are shown as they are described.
      makeEdit(row, position, kFirstEditSlot, condition->text, u"")->setEnabled(false);
      break;
  }
  makeButton(row, position, kRemoveSlot, 0xE711, u"", u"Remove this condition");
}

void CSearchBuilderPane::createKeyStepControls(Row& row, std::size_t position) {
  const FieldExtraction* extractor = extractorOf(row);
  if (extractor == nullptr) return;
  // Indexing without a check is fine here, because extractorOf has already returned null for a row
  // index outside the correlation list.
  const CorrelationPart& part = draft_.correlation[static_cast<std::size_t>(row.index)];
  // The mapping count decides the meaning of the row: a single mapping serves all steps, otherwise
  // path[0] is the zero-based step, so 1 reads "step 2".
  makeLabel(row, kLabelSlot,
            part.mappings.size() == 1 ? std::u16string(u"every step") : format(u"step {}", row.path[0] + 1));
  makeCombo(row, position, kFirstComboSlot, kInputs, static_cast<int>(extractor->input));
  // The field box exists only for the field input. Code that sends the focus to this row must pick
  // another slot for the other inputs, as firstComboChanged does.
  if (extractor->input == ExtractionInput::Field)
    makeEdit(row, position, kFirstEditSlot, extractor->field, u"field (requestId, cs-uri-stem)");
  makeCombo(row, position, kSecondComboSlot, kExtractors, static_cast<int>(extractor->extract));
  // The second and third boxes change meaning with the method, and editChanged writes them back by
  // the same mapping. For a delimited part the second box is the delimiter and the third the part
  // number; for a substring they are start and length.
  switch (extractor->extract) {
    case ExtractionMethod::Whole:
      break;
    case ExtractionMethod::Regex:
      makeEdit(row, position, kSecondEditSlot, extractor->pattern, u"/orders/(?<id>\\d+)/");
      makeEdit(row, position, kThirdEditSlot, extractor->group, u"capture: id");
      break;
    case ExtractionMethod::After:
      makeEdit(row, position, kSecondEditSlot, extractor->text, u"requestId=");
      break;
    case ExtractionMethod::Delimited:
      makeEdit(row, position, kSecondEditSlot, extractor->text, u"delimiter: |");
      makeEdit(row, position, kThirdEditSlot, numberField(extractor->index), u"part: 2");
      break;
    case ExtractionMethod::Substring:
      // The start is formatted directly, because 0 is a real start position and has to be visible.
      // The length below goes through numberField, so 0 shows the placeholder "length (all)".
      makeEdit(row, position, kSecondEditSlot, format(u"{}", extractor->index), u"start: 0");
      makeEdit(row, position, kThirdEditSlot, numberField(extractor->length), u"length (all)");
      break;
    case ExtractionMethod::PathSegment:
      makeEdit(row, position, kSecondEditSlot, numberField(extractor->index), u"segment: 3");
      break;
    case ExtractionMethod::QueryParameter:
      makeEdit(row, position, kSecondEditSlot, extractor->name, u"parameter: orderId");
      break;
  }
  makeButton(row, position, kFirstButtonSlot, 0, normalizationText(extractor->normalize),
             u"Normalize the value before comparing: trim, case, a prefix, a number");
}

// --- Dispatch -----------------------------------------------------------------------------------------

void CSearchBuilderPane::onCommand(std::size_t position, int slot, Notice notice) {
  // Reports are dropped while building_ is set, and when the position no longer names a row, so a
  // signal raised by filling the controls or by a row since gone cannot change the draft.
  if (building_ || position >= rows_.size()) return;
  Row& row = rows_[position];
  QWidget* control = row.slots[static_cast<std::size_t>(slot)];
  switch (slot) {
    case kFirstComboSlot:
      if (notice == Notice::selection)
        firstComboChanged(row, static_cast<QComboBox*>(control)->currentIndex());
      return;
    case kSecondComboSlot:
      // These rows pass the notice on instead of an index, so sourceChoiceChanged sees every kind
      // of notice; for the other rows only a selection counts.
      if (row.kind == RowKind::Source || row.kind == RowKind::Condition)
        return sourceChoiceChanged(row, notice);
      if (notice == Notice::selection)
        secondComboChanged(row, static_cast<QComboBox*>(control)->currentIndex());
      return;
    case kFirstEditSlot:
    case kSecondEditSlot:
    case kThirdEditSlot:
      return editChanged(row, slot, textOf(control));
    case kToggleSlot:
      return toggleClicked(row);
    case kFirstButtonSlot:
      return firstButtonClicked(row);
    case kSecondButtonSlot:
      return secondButtonClicked(row);
    case kRemoveSlot:
      return removeClicked(row);
    default:
      return;
  }
}

// The empty path names the root group of the where clause. In a sequence the first element picks
// the step, so {1, 0} is the first child of the second step's root group.
DraftPath CSearchBuilderPane::groupPathOf(const Row& row) const {
  if (row.kind == RowKind::WhereHeader) return {};
  return row.path;  // a group's own path, or a step's index naming its root group
}

// The pointer goes into draft_.correlation and is valid only until a part is added or removed.
// Rows without a part carry index -1 and get null.
CorrelationPart* CSearchBuilderPane::keyPartOf(const Row& row) {
  if (row.index < 0 || static_cast<std::size_t>(row.index) >= draft_.correlation.size()) return nullptr;
  return &draft_.correlation[static_cast<std::size_t>(row.index)];
}

// For a key step row, path[0] is the position in the part's mappings, not a path into the
// condition tree. The result points into that vector and must not be kept across a change of its
// size.
FieldExtraction* CSearchBuilderPane::extractorOf(const Row& row) {
  CorrelationPart* part = keyPartOf(row);
  if (part == nullptr || row.path.empty() || row.path[0] >= part->mappings.size()) return nullptr;
  return &part->mappings[row.path[0]];
}

void CSearchBuilderPane::firstComboChanged(Row& row, int selected) {
  switch (row.kind) {
    case RowKind::Source:
      if (selected >= 0 && static_cast<std::size_t>(selected) < kBuilderSourceKinds.size())
        setSourceKind(row, kBuilderSourceKinds[static_cast<std::size_t>(selected)]);
      return;
    case RowKind::Condition: {
      DraftCondition* condition = conditionAt(draft_, row.path);
      if (condition == nullptr || selected < 0) return notifyChanged();
      const ConditionKindEntry& entry = kConditionKinds[static_cast<std::size_t>(selected)];
      const bool scoped = entry.kind == PredicateKind::text || entry.kind == PredicateKind::regex;
      // Choosing the current kind again must not rebuild. Scope counts only for text and regex:
      // going from text in a line to text in the record is a change, while for the other kinds a
      // differing scope alone is not.
      if (condition->kind == entry.kind && (!scoped || condition->scope == entry.scope)) return;
      const auto typed = [](PredicateKind kind) {
        return kind == PredicateKind::text || kind == PredicateKind::regex || kind == PredicateKind::field;
      };
      // What the user typed is kept among text, regex and field, and cleared when either side is
      // another kind: "ERROR" survives a switch from text to regex, but not one to a time range.
      if (!typed(condition->kind) || !typed(entry.kind)) condition->text.clear();
      if (entry.kind != PredicateKind::time) {
        condition->fromText.clear();
        condition->toText.clear();
      }
      condition->kind = entry.kind;
      condition->scope = entry.scope;
      condition->source = 0;
      // A source condition has a combo and no edit box, so the focus has to go to the second combo
      // there.
      const int slot = entry.kind == PredicateKind::source ? kSecondComboSlot : kFirstEditSlot;
      return requestRebuild(FocusRequest{RowKind::Condition, -1, row.path, slot});
    }
    case RowKind::FindHeader:
      setSequenceMode(draft_, selected == 1);
      return requestRebuild(FocusRequest{RowKind::FindHeader, -1, {}, kFirstComboSlot});
    case RowKind::CorrelateHeader:
      // Switching correlation on creates the first part. If there are parts already, the rows
      // exist and only the focus moves. Switching it off discards all parts, so switching on again
      // starts with a default one.
      if (selected == 1) {
        if (draft_.correlation.empty()) {
          draft_.correlation.push_back(defaultKeyPart());
          return requestRebuild(FocusRequest{RowKind::KeyStep, 0, DraftPath{0}, kFirstEditSlot});
        }
        applyFocus(FocusRequest{RowKind::KeyStep, 0, DraftPath{0}, kFirstEditSlot});
        return;
      }
      if (draft_.correlation.empty()) return;
      draft_.correlation.clear();
      return requestRebuild(FocusRequest{RowKind::CorrelateHeader, -1, {}, kFirstComboSlot});
    case RowKind::KeyStep: {
      FieldExtraction* extractor = extractorOf(row);
      // A missing mapping or an index outside the three inputs changes nothing in the draft; the
      // host is told all the same.
      if (extractor == nullptr || selected < 0 || selected > 2) return notifyChanged();
      // The field name stays in the extractor when the input changes to message or line text, so
      // it is shown again when the user returns to field.
      extractor->input = static_cast<ExtractionInput>(selected);
      const int slot = extractor->input == ExtractionInput::Field ? kFirstEditSlot : kSecondComboSlot;
      return requestRebuild(FocusRequest{RowKind::KeyStep, row.index, row.path, slot});
    }
    case RowKind::WhereHeader:
    case RowKind::Group:
    case RowKind::Step:
      // Index 1 means any and everything else, including no selection, means all. The isGroup test
      // keeps a plain condition's kind from being overwritten. The rows stay the same, so no
      // rebuild is needed.
      if (DraftCondition* group = conditionAt(draft_, groupPathOf(row)); group != nullptr && group->isGroup())
        group->kind = selected == 1 ? PredicateKind::any : PredicateKind::all;
      return notifyChanged();
    default:
      return;
  }
}

void CSearchBuilderPane::secondComboChanged(Row& row, int selected) {
  switch (row.kind) {
    case RowKind::Step: {
      DraftStep& step = draft_.steps[row.path[0]];
      // Entry 0 empties the step's source list; entry n stores source n - 1, so with three sources
      // entry 2 stores index 1. An index outside the entries leaves the list as it was.
      if (selected == 0) {
        step.sources.clear();
      } else if (selected > 0 && static_cast<std::size_t>(selected) <= draft_.sources.size()) {
        step.sources = {static_cast<std::uint32_t>(selected - 1)};
      }
      return notifyChanged();
    }
    case RowKind::KeyPart:
      if (CorrelationPart* part = keyPartOf(row); part != nullptr && selected >= 0 && selected <= 2)
        part->compare = static_cast<KeyCompare>(selected);
      return notifyChanged();
    case RowKind::KeyStep: {
      FieldExtraction* extractor = extractorOf(row);
      if (extractor == nullptr || selected < 0 || static_cast<std::size_t>(selected) >= kExtractors.size())
        return notifyChanged();
      const auto method = static_cast<ExtractionMethod>(selected);
      // Choosing the same method again returns before the reset below, which would otherwise wipe
      // its arguments.
      if (extractor->extract == method) return;
      // Methods share fields such as text and index, so the arguments start afresh: a delimiter
      // "|" would otherwise turn up as the text to search after. Input, field name and
      // normalization don't depend on the method and are carried over.
      FieldExtraction fresh;
      fresh.input = extractor->input;
      fresh.field = extractor->field;
      fresh.normalize = extractor->normalize;
      fresh.extract = method;
      *extractor = std::move(fresh);
      return requestRebuild(FocusRequest{RowKind::KeyStep, row.index, row.path, kSecondEditSlot});
    }
    default:
      return;
  }
}

// Texts go into the draft as typed, even when half finished; only part numbers, segments, starts
// and lengths are parsed on the way. All handled rows end in notifyChanged, except a source, whose
// path edit is passed to sourcePathEdited.
void CSearchBuilderPane::editChanged(Row& row, int slot, const std::u16string& text) {
  switch (row.kind) {
    case RowKind::Delay: {
      DraftStep& step = draft_.steps[row.path[0]];
      (slot == kFirstEditSlot ? step.earliestText : step.latestText) = text;
      break;
    }
    case RowKind::KeyPart:
      if (CorrelationPart* part = keyPartOf(row)) part->name = text;
      break;
    case RowKind::KeyStep: {
      FieldExtraction* extractor = extractorOf(row);
      if (extractor == nullptr) break;
      if (slot == kFirstEditSlot) {
        extractor->field = text;
        break;
      }
      // From here a slot is either the second box or the third. The assignments mirror the boxes
      // made in createKeyStepControls for the same method.
      const bool second = slot == kSecondEditSlot;
      switch (extractor->extract) {
        case ExtractionMethod::Regex:
          (second ? extractor->pattern : extractor->group) = text;
          break;
        case ExtractionMethod::After:
          extractor->text = text;
          break;
        case ExtractionMethod::Delimited:
          if (second) {
            extractor->text = text;
          } else {
            extractor->index = parseSmallNumber(text);
          }
          break;
        case ExtractionMethod::Substring:
          (second ? extractor->index : extractor->length) = parseSmallNumber(text);
          break;
        case ExtractionMethod::PathSegment:
          extractor->index = parseSmallNumber(text);
          break;
        case ExtractionMethod::QueryParameter:
          extractor->name = text;
          break;
        case ExtractionMethod::Whole:
          break;
      }
      break;
    }
    case RowKind::Masks: {
      SearchSource& source = draft_.sources[static_cast<std::size_t>(row.index)];
      (slot == kSecondEditSlot ? source.include : source.exclude) = text;
      break;
    }
    case RowKind::FolderOptions:
      draft_.sources[static_cast<std::size_t>(row.index)].entryInclude = text;
      break;
    case RowKind::Condition:
      if (DraftCondition* condition = conditionAt(draft_, row.path)) {
        // Only a time condition uses two boxes. For other kinds just the first box is stored, so a
        // report from another slot cannot overwrite the text.
        if (condition->kind == PredicateKind::time) {
          (slot == kFirstEditSlot ? condition->fromText : condition->toText) = text;
        } else if (slot == kFirstEditSlot) {
          condition->text = text;
        }
      }
      break;
    case RowKind::Source:
      return sourcePathEdited(row, text);
    default:
      return;
  }
  notifyChanged();
}

void CSearchBuilderPane::toggleClicked(Row& row) {
  auto* toggle = static_cast<QToolButton*>(row.slots[kToggleSlot]);
  switch (row.kind) {
    case RowKind::Source: {
      SearchSource& source = draft_.sources[static_cast<std::size_t>(row.index)];
      // The draft is flipped first and the button then set from it, so the draft decides what is
      // shown, whatever state the click itself left the button in.
      source.recursive = !source.recursive;
      toggle->setChecked(source.recursive);
      return notifyChanged();
    }
    case RowKind::Condition:
      if (DraftCondition* condition = conditionAt(draft_, row.path)) {
        condition->matchCase = !condition->matchCase;
        toggle->setChecked(condition->matchCase);
      }
      return notifyChanged();
    case RowKind::KeyPart: {
      CorrelationPart* part = keyPartOf(row);
      if (part == nullptr) return notifyChanged();
      if (part->mappings.size() == 1) {
        part->mappings.assign(std::max<std::size_t>(draft_.steps.size(), 1), part->mappings.front());
      } else if (part->mappings.size() > 1) {
        // Going back to one mapping for every step keeps the first step's and discards the others:
        // with three mappings, those of steps 2 and 3 are lost.
        part->mappings.resize(1);
      } else {
        part->mappings.push_back(defaultExtractor());
      }
      // The number of mappings decides which key step rows there are and how they are labelled, so
      // this toggle needs a rebuild, unlike the two above.
      return requestRebuild(FocusRequest{RowKind::KeyPart, row.index, {}, kFirstEditSlot});
    }
    default:
      return;
  }
}

void CSearchBuilderPane::firstButtonClicked(Row& row) {
  QWidget* button = row.slots[kFirstButtonSlot];
  switch (row.kind) {
    case RowKind::SourcesHeader:
      return showAddSourceMenu(button);
    case RowKind::Source:
      return chooseSourcePath(row);
    case RowKind::FolderOptions: {
      SearchSource& source = draft_.sources[static_cast<std::size_t>(row.index)];
      source.compressed = !source.compressed;
      static_cast<QToolButton*>(button)->setChecked(source.compressed);
      return notifyChanged();
    }
    case RowKind::WhereHeader:
    case RowKind::Group:
    case RowKind::Step:
      return addConditionFromMenu(row);
    case RowKind::AddStep:
      // The limit is enforced by addStep, which returns false; the draft's own step list then
      // supplies the new step's index, always the last one.
      if (!addStep(draft_))
        return showMessage(format(u"A sequence has at most {} steps.", kMaxSequenceSteps));
      return requestRebuild(FocusRequest{RowKind::Step, -1,
                                         DraftPath{static_cast<std::uint16_t>(draft_.steps.size() - 1)},
                                         kFirstButtonSlot});
    case RowKind::CorrelateHeader:
      // Checked before adding, since here the part is pushed straight into the list. The push may
      // move the parts in memory, so pointers from keyPartOf don't survive it.
      if (draft_.correlation.size() >= kMaxCorrelationParts)
        return showMessage(format(u"A correlation key has at most {} parts.", kMaxCorrelationParts));
      draft_.correlation.push_back(defaultKeyPart());
      return requestRebuild(FocusRequest{RowKind::KeyStep, static_cast<int>(draft_.correlation.size() - 1),
                                         DraftPath{0}, kFirstEditSlot});
    case RowKind::KeyStep:
      return showNormalizationMenu(row);
    case RowKind::Condition:
      return testPattern(row);
    default:
      return;
  }
}

void CSearchBuilderPane::secondButtonClicked(Row& row) {
  switch (row.kind) {
    case RowKind::FolderOptions: {
      SearchSource& source = draft_.sources[static_cast<std::size_t>(row.index)];
      source.archives = !source.archives;
      static_cast<QToolButton*>(row.slots[kSecondButtonSlot])->setChecked(source.archives);
      // The mask box is usable only while archives are searched. Its text stays in the draft when
      // it is disabled and is there again when archives are switched back on.
      if (QWidget* masks = row.slots[kSecondEditSlot]) masks->setEnabled(source.archives);
      return notifyChanged();
    }
    case RowKind::Source:
      return showFormatMenu(row);
    case RowKind::WhereHeader:
    case RowKind::Group:
    case RowKind::Step:
      return addGroupTo(row);
    default:
      return;
  }
}

void CSearchBuilderPane::removeClicked(Row& row) {
  switch (row.kind) {
    case RowKind::Source:
      // Conditions and steps refer to sources by index, so the removal goes through the draft
      // operation rather than a plain erase on the list.
      removeSource(draft_, static_cast<std::uint32_t>(row.index));
      return requestRebuild(FocusRequest{RowKind::SourcesHeader, -1, {}, kFirstButtonSlot});
    case RowKind::Step: {
      if (!removeStep(draft_, row.path[0])) return notifyChanged();
      // The focus goes to the step that moved into the gap, or to the new last one. Removing index
      // 2 of three steps gives min(2, 1) = 1; removing index 0 stays at 0.
      const auto at = static_cast<std::uint16_t>(std::min<std::size_t>(row.path[0], draft_.steps.size() - 1));
      return requestRebuild(FocusRequest{RowKind::Step, -1, DraftPath{at}, kFirstButtonSlot});
    }
    case RowKind::EveryStep:
      // Only the children go; the everyStep group itself remains in the draft, empty.
      draft_.everyStep.children.clear();
      return requestRebuild(FocusRequest{RowKind::Step, -1, DraftPath{0}, kFirstButtonSlot});
    case RowKind::KeyPart:
      // The part's distance from the start of the vector turns the pointer back into the iterator
      // that erase needs. A null part removes nothing.
      if (CorrelationPart* part = keyPartOf(row))
        draft_.correlation.erase(draft_.correlation.begin() + (part - draft_.correlation.data()));
      return requestRebuild(FocusRequest{RowKind::CorrelateHeader, -1, {}, kFirstComboSlot});
    case RowKind::Group:
    case RowKind::Condition: {
      const DraftPath path = row.path;
      removeCondition(draft_, path);
      // In a sequence the first path element is the owning step, so removing {1, 2} returns the
      // focus to the second step. Otherwise it returns to the where header.
      if (draft_.isSequence && !path.empty())
        return requestRebuild(FocusRequest{RowKind::Step, -1, DraftPath{path[0]}, kFirstButtonSlot});
      return requestRebuild(FocusRequest{RowKind::WhereHeader, -1, {}, kFirstButtonSlot});
    }
    default:
      return;
  }
}

void CSearchBuilderPane::addConditionFromMenu(Row& row) {
  std::vector<BuilderMenuEntry> entries;
  for (std::size_t i = 0; i < kConditionKinds.size(); ++i) {
    BuilderMenuEntry entry;
    entry.text = std::u16string(kConditionKinds[i].text);
    // With fewer than two sources there is nothing to choose between, so the entry is shown but
    // disabled. It stays in the list because the chosen index is used directly on kConditionKinds.
    entry.enabled = i != kFromSourceEntry || draft_.sources.size() >= 2;
    entries.push_back(entry);
  }
  const int chosen = chooseMenu(row.slots[kFirstButtonSlot], entries);
  // A negative result means nothing was chosen. Enabled is tested again so that a disabled entry
  // has no effect even if its index comes back.
  if (chosen < 0 || !entries[static_cast<std::size_t>(chosen)].enabled) return;
  const ConditionKindEntry& kind = kConditionKinds[static_cast<std::size_t>(chosen)];
  DraftCondition condition;
  condition.kind = kind.kind;
  condition.scope = kind.scope;
  const DraftPath group = groupPathOf(row);
  if (!addCondition(draft_, group, condition))
    return showMessage(format(kConditionsMessage, kMaxPredicateNodes));
  // The new condition is the last child of its group: if group {0} now has three children, the
  // path is {0, 2}. The size must be read after adding.
  DraftPath added = group;
  added.push_back(static_cast<std::uint16_t>(conditionAt(draft_, group)->children.size() - 1));
  const int slot = kind.kind == PredicateKind::source ? kSecondComboSlot : kFirstEditSlot;
  requestRebuild(FocusRequest{RowKind::Condition, -1, added, slot});
}

void CSearchBuilderPane::addGroupTo(Row& row) {
  const DraftPath path = groupPathOf(row);
  const DraftCondition* parent = conditionAt(draft_, path);
  if (parent == nullptr || !parent->isGroup()) return notifyChanged();
  // The new group gets the opposite kind of its parent, any inside all and all inside any, because
  // a nested group of the same kind would match just what the parent does without it.
  const bool any = parent->kind == PredicateKind::all;
  if (!addGroup(draft_, path, any))
    return showMessage(format(kGroupsMessage, kMaxPredicateNodes, kMaxSequenceNodes, kMaxGroupDepth));
  // The focus goes to the first condition inside the new group: if {1} now has two children, the
  // group is {1, 1} and the target {1, 1, 0}. This counts on addGroup putting a condition into the
  // group.
  DraftPath first = path;
  first.push_back(static_cast<std::uint16_t>(conditionAt(draft_, path)->children.size() - 1));
  first.push_back(0);
  requestRebuild(FocusRequest{RowKind::Condition, -1, first, kFirstEditSlot});
}

// The chosen index is decoded by position: 0 to 3 are the operations, 4 the separator, then one
// entry per prefix, and last the entry that asks for a new prefix. A change to the menu's layout
// has to be repeated in the branches below.
void CSearchBuilderPane::showNormalizationMenu(Row& row) {
  FieldExtraction* extractor = extractorOf(row);
  if (extractor == nullptr) return;
  std::vector<Normalization>& list = extractor->normalize;
  const auto has = [&](NormalizeOp op) {
    return std::any_of(list.begin(), list.end(), [op](const Normalization& n) { return n.op == op; });
  };
  // kOps and kTexts are parallel, and the index in them is also the menu index.
  static constexpr NormalizeOp kOps[] = {NormalizeOp::Trim, NormalizeOp::Lower, NormalizeOp::Upper,
                                         NormalizeOp::Number};
  static constexpr std::u16string_view kTexts[] = {u"&Trim spaces", u"&Lowercase", u"&Uppercase",
                                                   u"As a &number (007 = 7)"};
  std::vector<BuilderMenuEntry> entries;
  for (std::size_t i = 0; i < std::size(kOps); ++i)
    entries.push_back(BuilderMenuEntry{std::u16string(kTexts[i]), true, has(kOps[i]), false});
  entries.push_back(BuilderMenuEntry{u"", true, false, true});
  // Maps the prefix entries of the menu to their positions in the list, where they may stand
  // between other operations. With the list trim, prefix, lowercase, prefix it holds 1 and 3.
  std::vector<std::size_t> prefixes;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].op != NormalizeOp::RemovePrefix) continue;
    prefixes.push_back(i);
    entries.push_back(
        BuilderMenuEntry{format(u"Remove the prefix \u201C{}\u201D", list[i].text), true, true, false});
  }
  entries.push_back(BuilderMenuEntry{u"Remove a &prefix...", list.size() < kMaxNormalizations, false, false});
  const int chosen = chooseMenu(row.slots[kFirstButtonSlot], entries);
  if (chosen < 0 || !entries[static_cast<std::size_t>(chosen)].enabled) return;
  const auto choice = static_cast<std::size_t>(chosen);
  if (choice < std::size(kOps)) {
    const NormalizeOp op = kOps[choice];
    // A checked operation is switched off, which is allowed at the limit too; erase_if takes out
    // repeated entries of a loaded search along with it.
    if (has(op)) {
      std::erase_if(list, [op](const Normalization& n) { return n.op == op; });
    } else if (list.size() < kMaxNormalizations) {
      list.push_back(Normalization{op, {}});
    } else {
      return;
    }
  } else if (choice == entries.size() - 1) {
    const std::u16string title = u"Remove a Prefix";
    const std::u16string text = u"Remove this text from the start of the value (\u201CREQ-\u201D):";
    std::optional<std::u16string> answer;
    // When prompt_ is set it answers in place of the modal dialog.
    if (prompt_) {
      answer = prompt_(title, text, kMaxPrefixLength);
    } else {
      answer = promptText(this, title, text, {}, kMaxPrefixLength);
    }
    // No answer means cancelled, and an empty prefix would remove nothing, so neither is added.
    if (!answer || answer->empty()) return;
    // New entries go to the end, so the list keeps the order in which they were chosen.
    list.push_back(Normalization{NormalizeOp::RemovePrefix, answer->substr(0, kMaxPrefixLength)});
  } else if (choice > std::size(kOps) && choice - std::size(kOps) - 1 < prefixes.size()) {
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(prefixes[choice - std::size(kOps) - 1]));
  } else {
    return;
  }
  // The rows don't change, only the button's caption, so it is updated in place and the menu needs
  // no rebuild.
  static_cast<QToolButton*>(row.slots[kFirstButtonSlot])->setText(ui::toQString(normalizationText(list)));
  notifyChanged();
}

void CSearchBuilderPane::testPattern(Row& row) {
  DraftCondition* condition = conditionAt(draft_, row.path);
  if (condition == nullptr || condition->kind != PredicateKind::regex) return;
  RegexWorkbenchRequest request;
  request.target =
      condition->scope == TextScope::record ? RegexTestTarget::searchRecord : RegexTestTarget::searchLine;
  // The pattern comes from the edit box, so the workbench opens with exactly what is on screen.
  request.pattern = textOf(row.slots[kFirstEditSlot]);
  request.matchCase = condition->matchCase;
  request.offerUse = true;
  // Copied before the dialog runs, because the row may be gone when it returns; from there on only
  // the copy is used to find condition and row again.
  const DraftPath path = row.path;
  const RegexWorkbenchResult result = runRegexWorkbench(this, request);
  if (!result.taken) return;
  // The dialog may have outlived the row's condition.
  condition = conditionAt(draft_, path);
  // The controls are looked up afresh as well, since a rebuild during the dialog would have
  // replaced them. If either the row or the condition is missing, the result is dropped.
  const Row* current = findRow(RowKind::Condition, -1, &path);
  if (condition == nullptr || current == nullptr) return;
  condition->matchCase = result.matchCase;
  static_cast<QToolButton*>(current->slots[kToggleSlot])->setChecked(result.matchCase);
  auto* field = static_cast<QLineEdit*>(current->slots[kFirstEditSlot]);
  field->setText(ui::toQString(result.pattern));
  notifyChanged();
  field->setFocus();
}

}  // namespace qv::app
