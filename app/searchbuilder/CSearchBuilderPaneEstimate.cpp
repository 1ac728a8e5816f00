// The running scope estimate of the builder's folder sources: 600 ms after the last change that
// matters, off the window thread, with all texts of a run arriving together; a newer run cancels the
// older one, whose worker then posts nothing.

#include <QLabel>
#include <QTimer>

#include "app/searchbuilder/BuilderTexts.h"
#include "app/searchbuilder/CSearchBuilderPane.h"
#include "search/estimate/ScopeEstimate.h"
#include "ui/base/QtText.h"

namespace qv::app {

// Starting a running QTimer restarts it, so a burst of changes leads to one estimate after the
// last of them. Without a background runner there are no estimates.
void CSearchBuilderPane::scheduleEstimate() {
  if (!host_.runInBackground) return;
  estimateTimer_->start();
}

void CSearchBuilderPane::onEstimateTimer() {
  estimateTimer_->stop();
  // An equal key means the texts shown, or the run under way, still fit the draft.
  const std::u16string key = builderScopeKey(draft_);
  if (key == estimateKey_) return;
  cancelEstimate();
  estimateKey_ = key;
  estimateTexts_.assign(draft_.sources.size(), std::u16string());
  std::vector<std::pair<std::size_t, SearchSource>> folders;
  // Each folder keeps its index in the draft, so its text returns to the right row: with a file
  // first and a folder second, the folder's text goes to position 1.
  for (std::size_t i = 0; i < draft_.sources.size(); ++i)
    if (draft_.sources[i].kind == SourceKind::folder && !draft_.sources[i].path.empty())
      folders.emplace_back(i, draft_.sources[i]);
  if (folders.empty()) return;
  auto run = std::make_shared<EstimateRun>();
  run->window = this;
  estimate_ = run;
  ++estimatesStarted_;
  const std::size_t count = draft_.sources.size();
  host_.runInBackground(
      [run, folders = std::move(folders), count]() mutable { runEstimate(run, std::move(folders), count); });
}

void CSearchBuilderPane::runEstimate(const std::shared_ptr<EstimateRun>& run,
                                     std::vector<std::pair<std::size_t, SearchSource>> sources,
                                     std::size_t count) {
  std::vector<std::u16string> texts(count);
  for (auto& [position, source] : sources) {
    if (run->cancel.load()) return;
    SearchDefinition definition;
    definition.sources.push_back(source);
    const ScopeEstimate estimate = estimateScope(definition, &run->cancel, nullptr);
    if (estimate.cancelled || run->cancel.load()) return;
    if (position < texts.size()) texts[position] = estimateText(estimate, source);
  }
  // The lock spans the window test and the post, so cancelEstimate cannot clear the window between
  // them. The queued call moves the update to the pane's thread.
  std::lock_guard lock(run->mutex);
  run->texts = std::move(texts);
  run->done = true;
  if (run->window != nullptr)
    QMetaObject::invokeMethod(
        run->window, [window = run->window] { window->onEstimateDone(); }, Qt::QueuedConnection);
}

void CSearchBuilderPane::cancelEstimate() {
  if (!estimate_) return;
  // The flag is set before the lock, so the worker can stop early; clearing the window then
  // prevents a late post.
  estimate_->cancel.store(true);
  {
    std::lock_guard lock(estimate_->mutex);
    estimate_->window = nullptr;
  }
  estimate_.reset();
}

void CSearchBuilderPane::onEstimateDone() {
  // A call queued by a cancelled run can still arrive. It finds no run, or a newer one that done
  // shows to be unfinished.
  if (!estimate_) return;
  {
    std::lock_guard lock(estimate_->mutex);
    if (!estimate_->done) return;
    estimateTexts_ = std::move(estimate_->texts);
  }
  estimate_.reset();
  for (const Row& row : rows_) {
    if (row.kind != RowKind::FolderOptions) continue;
    const auto index = static_cast<std::size_t>(row.index);
    if (auto* label = qobject_cast<QLabel*>(row.slots[kLabelSlot]))
      label->setText(index < estimateTexts_.size() ? ui::toQString(estimateTexts_[index]) : QString());
  }
}

}  // namespace qv::app
