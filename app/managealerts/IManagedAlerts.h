#pragma once
// The alert definitions as Manage Alerts lists and edits them: the store, each alert's evaluation, and
// the editor's add, edit, enable and delete, each saved and the running alerts rebuilt, and what the editor
// offers there.

#include <optional>
#include <string>

#include "alerts/definitions/AlertDefinition.h"

class QWidget;

namespace qv {
class AlertDefinitionStore;
}  // namespace qv

namespace qv::app {

struct AlertEditorContext;

class IManagedAlerts {
 public:
  virtual ~IManagedAlerts() = default;

  // The alert definitions; null in safe mode.
  virtual AlertDefinitionStore* alertStore() const = 0;
  virtual std::u16string alertEvaluationText(const AlertDefinition& definition) = 0;
  virtual bool editAlert(QWidget* owner, AlertDefinition definition) = 0;
  virtual std::optional<std::u16string> addAlertFromManage(QWidget* owner, bool thisLog) = 0;
  virtual bool setAlertEnabled(const std::u16string& id, bool enabled) = 0;
  virtual bool deleteAlert(QWidget* owner, const std::u16string& id) = 0;
  // After a store write: the running alerts rebuilt, or the refusal shown over `owner`.
  virtual bool finishAlertSave(QWidget* owner, bool saved, const std::u16string& message) = 0;
  // What the alert editor offers, with no log of its own.
  virtual AlertEditorContext manageEditorContext() = 0;
};

}  // namespace qv::app
