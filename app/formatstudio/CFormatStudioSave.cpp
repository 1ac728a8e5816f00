// Save, Save as Copy and Revert of the Custom Format Studio, and the More menu: importing a definition
// file, exporting the draft with or without its samples, copying its JSON.

#include <QFileDialog>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

#include "app/forensic/ForensicSave.h"
#include "app/formatstudio/CFormatStudio.h"
#include "core/base/Format.h"
#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/forensic/ForensicSession.h"
#include "core/text/lists/JoinedText.h"
#include "core/text/utf/Utf.h"
#include "formats/custom/FormatDefinitionFile.h"
#include "formats/profile/CompiledFormat.h"
#include "formats/profile/DefinitionFields.h"
#include "formats/profile/ProfileWriter.h"
#include "formats/samples/SamplesFile.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/FileChooser.h"
#include "ui/dialogs/MessageDlg.h"

namespace qv::app {

namespace {

// Checks the studio's draft, hands it to the frame's callbacks to be installed, and moves
// definitions in and out as files or clipboard text. The methods share draft_, saved_, installed_
// and dirty_: a successful save copies draft_ to saved_, sets installed_ and clears dirty_, while
// an import or a copy clears installed_, so that the next save asks before it replaces a profile
// with the same id. Saving as a copy goes through save() and reads its outcome from dirty_. Export
// and Copy JSON work on a normalized copy and leave the draft as it is.
constexpr std::uint64_t kMaxImportBytes = 16'777'216;

std::size_t errorCount(const FormatDiagnostics& diagnostics) {
  return static_cast<std::size_t>(
      std::count_if(diagnostics.begin(), diagnostics.end(),
                    [](const FormatDiagnostic& d) { return d.severity == DiagnosticSeverity::Error; }));
}

// Samples with empty text are dropped before the list is cut to kMaxFormatSamples, so empty ones
// do not use up places. The order of the others stays.
std::vector<FormatSample> samplesWithText(const std::vector<FormatSample>& samples) {
  std::vector<FormatSample> kept;
  std::copy_if(samples.begin(), samples.end(), std::back_inserter(kept),
               [](const FormatSample& s) { return !s.text.empty(); });
  if (kept.size() > kMaxFormatSamples) kept.resize(kMaxFormatSamples);
  return kept;
}

}  // namespace

void CFormatStudio::save() {
  // The draft itself is replaced by its normalized form, and stays so even when the save then
  // stops at an error or a cancelled question.
  draft_ = normalizedDefinition(std::move(draft_));
  const std::shared_ptr<const CompiledFormat> checked = checkFormatProfile(draft_);
  if (const std::size_t errors = errorCount(checked->diagnostics); errors > 0) {
    setStatus(format(u"Not saved: {} error{} - fix them first (DIAGNOSTICS); the saved format stays in use",
                     errors, errors == 1 ? u"" : u"s"),
              true);
    // The first error's row, so that the user sees where and why.
    for (const FormatDiagnostic& diagnostic : checked->diagnostics) {
      if (diagnostic.severity != DiagnosticSeverity::Error) continue;
      // The text is copied before the jump and set again after it, so the count of errors is what
      // stays on show whatever goToLocation writes there.
      const std::u16string status = statusText_;
      goToLocation(diagnostic.path);
      setStatus(status, true);
      break;
    }
    return;
  }
  // Asked while the draft is not installed, as after an import. A missing profileExists callback
  // counts as no clash.
  if (!installed_ && callbacks_.profileExists && callbacks_.profileExists(draft_.id)) {
    ui::MessageDlgOptions options;
    options.title = u"Custom Format Studio";
    options.heading = u"A custom format with the id \"" + draft_.id + u"\" is installed.";
    options.text = u"Replace it with this definition, or save this one as a copy under a new id?";
    options.icon = 2;
    options.buttons = {{1001, u"&Replace"}, {1002, u"Save as &Copy"}};
    options.defaultButton = 1002;
    const int answer = ui::showMessageDlg(this, options).button;
    // saveAsCopy picks another id and calls save() again, so this call must end here and not go on
    // with the old state.
    if (answer == 1002) return saveAsCopy();
    if (answer != 1001) return;
  }
  // confirmRemovedAlertFields calls alertsUsingFields without testing it, so the test has to come
  // first. It also needs saved_ to hold the previous version still.
  if (installed_ && callbacks_.alertsUsingFields && !confirmRemovedAlertFields()) return;
  if (!callbacks_.saveDefinition) return;
  Result<std::u16string> saved = callbacks_.saveDefinition(draft_);
  if (!saved) {
    setStatus(u"Not saved: " + errorText(saved.error()), true);
    return;
  }
  // The state changes only after saveDefinition succeeded: after a failure dirty_ stays set and
  // saved_ still holds what Revert goes back to.
  saved_ = draft_;
  installed_ = true;
  dirty_ = false;
  // Samples are stored under the id just saved, so they follow the definition and not the other
  // way round.
  if (callbacks_.saveSamples) (void)callbacks_.saveSamples(draft_.id, samplesWithText(samples_));
  updateTitle();
  buildEditor();
  // Counted after the save: 3 gives "Saved - applied to 3 open files", 1 gives "1 open file", and
  // 0 or a missing callback gives plain "Saved".
  const std::uint64_t using_ = callbacks_.countOpenFilesUsing ? callbacks_.countOpenFilesUsing(draft_.id) : 0;
  setStatus(
      using_ > 0 ? format(u"Saved - applied to {} open file{}", using_, using_ == 1 ? u"" : u"s") : u"Saved",
      false);
}

// Fields the saved version has and the draft drops would leave an alert rule that tests them matching
// nothing from now on: the user is asked before that happens.
bool CFormatStudio::confirmRemovedAlertFields() {
  // Fields are compared by id, so a renamed field counts as removed. With a, b and c saved and a
  // and c in the draft, removed holds b. Nothing removed, or no rule that tests a removed field,
  // lets the save go on without a question.
  const std::vector<std::u16string> kept = definitionFieldIds(draft_);
  std::vector<std::u16string> removed;
  for (std::u16string& id : definitionFieldIds(saved_))
    if (std::find(kept.begin(), kept.end(), id) == kept.end()) removed.push_back(std::move(id));
  if (removed.empty()) return true;
  const std::vector<std::u16string> rules = callbacks_.alertsUsingFields(removed);
  if (rules.empty()) return true;
  ui::MessageDlgOptions options;
  options.title = u"Custom Format Studio";
  options.heading = u"Alert rules test fields this version removes.";
  options.text = u"Removed: " + joinTexts(removed, u", ") + u"\nRules: " + joinTexts(rules, u", ") +
                 u"\n\nAfter saving, these rules no longer match records of this format.";
  options.icon = 2;
  options.buttons = {{1001, u"&Save Anyway"}};
  options.defaultButton = ui::kIdCancel;
  // Cancel is the default button, and any answer but 1001 returns false, which ends save() with
  // the draft still unsaved.
  return ui::showMessageDlg(this, options).button == 1001;
}

void CFormatStudio::saveAsCopy() {
  const std::u16string id = draft_.id;
  std::u16string candidate = id + u"-copy";
  // For the id "app" this tries "app-copy", then "app-copy2", "app-copy3" and so on up to
  // "app-copy999". The cut to 56 characters keeps a numbered id within 56 + 5 + 3 = 64. Without
  // profileExists the first candidate is taken.
  for (int counter = 2; callbacks_.profileExists && callbacks_.profileExists(candidate) && counter < 1000;
       ++counter)
    candidate = format(u"{}-copy{}", id.substr(0, 56), counter);
  draft_.id = candidate;
  // A copy of a copy keeps a single "(copy)" at the end of its name.
  if (!draft_.name.ends_with(u"(copy)")) draft_.name += u" (copy)";
  // Noted before the rules are cleared, because the closing status depends on whether there were
  // any.
  const bool hadDetection = !draft_.fileMatch.extensions.empty() || !draft_.fileMatch.names.empty() ||
                            !draft_.fileMatch.content.empty();
  // With no rules of its own, the copy does not claim the files that the original is detected by.
  draft_.fileMatch = FileMatch{};
  // With installed_ false, save() skips the question about alert fields, which compares with the
  // profile this copy was made from.
  installed_ = false;
  dirty_ = true;
  save();
  rebuildTree(DefinitionNode{});
  // dirty_ was set just before save(), which clears it on success alone, so a clear flag here
  // means that the copy was saved. Otherwise the status set by save() stays.
  if (hadDetection && !dirty_)
    setStatus(
        u"Saved as a copy without the original's detection rules - choose it with View As or Use For, or add "
        u"its own",
        false);
}

void CFormatStudio::revert() {
  draft_ = saved_;
  rebuildTree(DefinitionNode{});
  markDraftChanged(true);
  // Cleared after markDraftChanged, so that the draft ends as unchanged whatever that call does to
  // the flag. After an import saved_ holds the imported definition, and Revert goes back to that
  // one.
  dirty_ = false;
  updateTitle();
  setStatus(u"Reverted to the saved version", false);
}

void CFormatStudio::importDefinition(const std::u16string& path) {
  Result<std::string> bytes = readFileBytes(path, kMaxImportBytes);
  if (!bytes) {
    setStatus(u"Cannot read the file: " + errorText(bytes.error()), true);
    return;
  }
  const ParsedFormatText parsed = parseFormatDefinition(*bytes);
  // Without a compiled format there is nothing to edit. The first error is shown, or "unreadable"
  // when the parser reported none.
  if (!parsed.compiled) {
    const auto first =
        std::find_if(parsed.diagnostics.begin(), parsed.diagnostics.end(),
                     [](const FormatDiagnostic& d) { return d.severity == DiagnosticSeverity::Error; });
    setStatus(u"Not a custom format definition: " +
                  (first != parsed.diagnostics.end() ? first->message : std::u16string(u"unreadable")),
              true);
    return;
  }
  // A member the reader could not take (a wrong JSON type, a value out of range) is left at its
  // default in the definition, so the draft would no longer show the error: such a file is refused
  // rather than silently changed. Errors the definition keeps (a bad pattern) are shown and block Save.
  const FormatDiagnostics kept = checkFormatProfile(parsed.compiled->definition)->diagnostics;
  const auto lost =
      std::find_if(parsed.diagnostics.begin(), parsed.diagnostics.end(), [&](const FormatDiagnostic& d) {
        // An error counts as kept only if the second check gives the same path and the same
        // message. A number written as text is reported by the parser but not by the check of the
        // default that took its place, so it is lost and the file refused.
        return d.severity == DiagnosticSeverity::Error &&
               std::none_of(kept.begin(), kept.end(), [&](const FormatDiagnostic& k) {
                 return k.severity == DiagnosticSeverity::Error && k.path == d.path && k.message == d.message;
               });
      });
  if (lost != parsed.diagnostics.end()) {
    setStatus(format(u"Not imported: {}{}{}", lost->path, lost->path.empty() ? u"" : u": ", lost->message),
              true);
    return;
  }
  // The refusals all lie above this line, so a refused file leaves the draft, the saved version
  // and the samples untouched.
  draft_ = parsed.compiled->definition;
  saved_ = draft_;
  installed_ = false;
  if (Result<std::vector<FormatSample>> samples = readSamplesFile(*bytes); samples && !samples->empty()) {
    // Samples are added to those already there, compared by text alone: the same text under
    // another name is skipped, also when it comes twice in the file.
    for (FormatSample& sample : *samples)
      if (std::none_of(samples_.begin(), samples_.end(),
                       [&](const FormatSample& s) { return s.text == sample.text; }))
        samples_.push_back(std::move(sample));
    std::erase_if(samples_, [](const FormatSample& s) { return s.text.empty(); });
    // The list keeps at least one entry, so that index 0 is valid.
    if (samples_.empty()) samples_.push_back(FormatSample{});
    currentSample_ = 0;
  }
  // The grid's PASS and FAIL were for the definition that was replaced.
  testResults_.reset();
  rebuildTree(DefinitionNode{});
  markDraftChanged(true);
  // Errors may remain here: those the definition itself still shows, which save() will refuse.
  const std::size_t errors = errorCount(parsed.diagnostics);
  setStatus(format(u"Imported \"{}\" ({} record types{}) - review the preview, Save installs it", draft_.name,
                   draft_.recordTypes.size(), errors > 0 ? format(u", {} errors", errors) : std::u16string()),
            errors > 0);
}

void CFormatStudio::exportDefinition(const std::u16string& path, bool withSamples) {
  // Unsaved edits are exported too, and errors in the draft do not stop it.
  const FormatDefinition normalized = normalizedDefinition(draft_);
  const std::vector<FormatSample> exported =
      withSamples ? samplesWithText(samples_) : std::vector<FormatSample>{};
  const std::string text =
      withSamples ? definitionWithSamplesJson(normalized, exported) : definitionJsonText(normalized);
  if (Status written = writeFileAtomic(path, text); !written) {
    setStatus(u"Not exported: " + errorText(written.error()), true);
    return;
  }
  setStatus(withSamples ? format(u"Exported with {} sample{}: {}", exported.size(),
                                 exported.size() == 1 ? u"" : u"s", path)
                        : format(u"Exported (definition only): {}", path),
            false);
}

void CFormatStudio::copyJson() {
  if (!callbacks_.copyText) return;
  callbacks_.copyText(utf8ToUtf16(definitionJsonText(normalizedDefinition(draft_))),
                      u"the format definition (JSON)");
}

void CFormatStudio::moreMenu() {
  QMenu menu(this);
  const std::pair<const char*, int> items[] = {
      {"&Import Definition...", 200},   {"&Export Definition...", 201},
      {"Export with &Samples...", 202}, {nullptr, 0},
      {"Save as &Copy", 204},           {"Copy &JSON", 203}};
  for (const auto& [text, id] : items) {
    if (text == nullptr) {
      menu.addSeparator();
    } else {
      menu.addAction(QString::fromUtf8(text))->setData(id);
    }
  }
  // Opens at the lower left corner of the button. A menu closed without a choice gives null.
  const QAction* chosen = menu.exec(moreButton_->mapToGlobal(QPoint(0, moreButton_->height())));
  if (chosen == nullptr) return;
  const int id = chosen->data().toInt();
  if (id == 204) return saveAsCopy();
  if (id == 203) return copyJson();
  if (id == 200) {
    // Import replaces the draft, so unsaved edits need the user's consent first; the other entries
    // keep them.
    if (dirty_ && !confirmDiscard()) return;
    // The shared chooser: in Forensic Mode it warns first and keeps the choice off the recent items.
    const std::optional<std::u16string> path =
        ui::chooseFile(this, u"Import Definition", {},
                       QStringList{ui::nameFilterOf(u"Custom formats", u"*.vnkformat.json"),
                                   ui::nameFilterOf(u"JSON", u"*.json")});
    if (path) importDefinition(*path);
    return;
  }
  // Ids 201 and 202 are what is left here. The answer to the warning below can still turn 202 into
  // an export of the definition only.
  bool withSamples = id == 202;
  if (withSamples) {
    ui::MessageDlgOptions options;
    options.title = u"Custom Format Studio";
    options.heading = u"Export the samples too?";
    options.text =
        u"Samples are lines from your logs. They may contain customer data, account numbers, tokens or other "
        u"sensitive information. Export the definition only unless the samples are safe to share.";
    options.icon = 2;
    options.buttons = {{1001, u"Export with &Samples"}, {1002, u"&Definition Only"}};
    options.defaultButton = 1002;
    const int answer = ui::showMessageDlg(this, options).button;
    if (answer != 1001 && answer != 1002) return;
    withSamples = answer == 1001;
  }
  const std::u16string proposed =
      (draft_.id.empty() ? std::u16string(u"format") : draft_.id) + u".vnkformat.json";
  // A Forensic Mode session writes only below its output root, chosen in the program's own window.
  if (const ForensicSession& forensic = forensicSession(); forensic.active) {
    if (!forensic.hasOutputRoot) {
      setStatus(u"Not exported: Forensic Mode (memory only) saves nothing on this computer.", true);
      refuseInMemoryOnly(this, u"An exported format");
      return;
    }
    ForensicSaveRequest request;
    request.title = u"Export Format Below the Output Root";
    // The extension is taken off because the request's type carries it: "app.vnkformat.json" is
    // proposed as "app". The subtraction cannot go below zero, since proposed was built with this
    // ending.
    request.fileName = proposed.substr(0, proposed.size() - std::u16string_view(u".vnkformat.json").size());
    request.types = {{u"Custom formats (*.vnkformat.json)", u".vnkformat.json"}};
    if (const std::optional<ForensicSaveChoice> place = chooseCheckedForensicPath(this, request))
      exportDefinition(place->path, withSamples);
    return;
  }
  QFileDialog chooser(this, QStringLiteral("Export Definition"));
  chooser.setAcceptMode(QFileDialog::AcceptSave);
  chooser.setNameFilters(
      {ui::nameFilterOf(u"Custom formats", u"*.vnkformat.json"), QStringLiteral("All files (*)")});
  // A name typed without an extension is still a JSON file.
  chooser.setDefaultSuffix(QStringLiteral("json"));
  chooser.selectFile(ui::toQString(proposed));
  if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
  exportDefinition(ui::fromQString(chooser.selectedFiles().front()), withSamples);
}

}  // namespace qv::app
