// Alerts as an AI client makes and reads them, through the official TypeScript SDK's client and
// `varnek mcp --stdio`, against a main window that shows a log an AI access rule allows: a proposal
// checked and saved, the alert firing on a line appended to the log, its incident and kept records read,
// the alert disabled and deleted at the version read, and the refusals of bad arguments, evidence outside
// the rules and a stale version.
//
// usage: node alerts-tools.mjs VARNEK SCOPE LOG OUTSIDE_FILE
import assert from "node:assert/strict";
import { appendFileSync } from "node:fs";
import { connectToWindow } from "./window-client.mjs";

const [varnek, scope, log, outside] = process.argv.slice(2);
const { answer, refused, untilAvailable } = await connectToWindow(varnek, scope, "varnek-alerts-test");
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// The refusals below must be the arguments', not those of an incident history still opening.
await untilAvailable("varnek_list_alert_occurrences", {});

const proposal = {
  name: "Disk full",
  severity: "error",
  condition: { sources: [{ kind: "source", path: log }], predicate: { text: "disk full" } },
  trigger: { kind: "everyMatch" },
  capture: { items: [{ kind: "file", recordsBefore: 2, recordsAfter: 0 }] },
};

// A proposal checked, then refused where its evidence lies outside the rules.
const checked = await answer("varnek_validate_alert", { alert: proposal });
assert.equal(checked.valid, true, JSON.stringify(checked));
assert.equal(checked.wouldBeEvaluated, true, JSON.stringify(checked.notEvaluatedBecause));
assert.equal(checked.saveAllowed, true);
assert.deepEqual(checked.investigationRoots, []);
const elsewhere = { ...proposal, capture: { items: [{ kind: "file", path: outside, recordsBefore: 1 }] } };
const outsideCheck = await answer("varnek_validate_alert", { alert: elsewhere });
assert.equal(outsideCheck.valid, false);
assert.equal(outsideCheck.category, "outside_investigation_access");
await refused("varnek_save_alert", { alert: elsewhere }, "outside_investigation_access");
await refused("varnek_get_alert", {}, "invalid_arguments");
await refused("varnek_get_alert_occurrence", { occurrenceId: "ABC" }, "invalid_arguments");

// Saved, listed and read back whole.
const saved = await answer("varnek_save_alert", { alert: proposal });
assert.equal(saved.created, true);
assert.equal(saved.version, 1);
assert.equal(saved.evaluated, true);
const listed = await answer("varnek_list_alerts", {});
assert.ok(listed.alerts.some((alert) => alert.alertId === saved.alertId));
let alert;
for (let tries = 0; tries < 300; tries++) {
  alert = await answer("varnek_get_alert", { alertId: saved.alertId });
  if (alert.runtime?.state === "watching" && alert.runtime.watches.length > 0) break;
  await sleep(100);
}
assert.equal(alert.runtime.state, "watching", JSON.stringify(alert.runtime));
assert.equal(alert.madeByAi, true);
assert.equal(alert.alert.version, 1);
assert.equal(alert.severity, "error");

// Conditional monitoring as the window runs it now: every target, monitor, lease and recent history.
const activations = await answer("varnek_list_activations", { history: 5 });
for (const member of ["targets", "monitors", "leases", "history"]) assert.ok(Array.isArray(activations[member]), member);
assert.ok(activations.history.length <= 5);
const target = activations.targets.find((entry) => entry.id === saved.alertId);
assert.ok(target, JSON.stringify(activations.targets));
assert.equal(target.kind, "alert");
assert.equal(target.base, "always");
assert.ok(Array.isArray(target.reasons));
await refused("varnek_list_activations", { history: 501 }, "invalid_arguments");

// A line appended to the log fires it; the incident keeps the trigger and the records before it.
appendFileSync(log, "2026-01-01 10:00:02 ERROR disk full on sda\n");
let page;
for (let tries = 0; tries < 600; tries++) {
  page = await answer("varnek_list_alert_occurrences", { alertId: saved.alertId });
  if (page.total > 0 && ["complete", "partial", "failed"].includes(page.occurrences[0].state)) break;
  await sleep(200);
}
assert.equal(page.total, 1, JSON.stringify(page));
const summary = page.occurrences[0];
assert.equal(summary.alertNumber, saved.alertNumber);
assert.equal(typeof summary.origin.available, "boolean");
assert.match(summary.trigger, /disk full on sda/);
const occurrence = await answer("varnek_get_alert_occurrence", { occurrenceId: summary.occurrenceId });
assert.equal(occurrence.trigger.kind, "fileRecord");
assert.match(occurrence.trigger.record.text, /disk full on sda/);
assert.equal(occurrence.evidence.length, 1);
assert.equal(occurrence.evidence[0].hasEvidence, true, JSON.stringify(occurrence.evidence));
const kept = await answer("varnek_get_occurrence_evidence", { occurrenceId: summary.occurrenceId, item: 1 });
const texts = kept.lines.filter((line) => line.type === "record").map((line) => line.record.text);
assert.ok(texts.some((text) => text.includes("INFO ready")), JSON.stringify(kept));
assert.ok(texts.some((text) => text.includes("disk full on sda")), JSON.stringify(kept));
const missing = await refused("varnek_get_occurrence_evidence", { occurrenceId: summary.occurrenceId, item: 2 },
  "not_found");
assert.equal(missing.error.message, "The incident has no evidence item 2 (it has 1).");

// Disabled and deleted at the version read; a stale version changes nothing.
await refused("varnek_set_alert_enabled", { alertId: saved.alertId, enabled: false, expectedVersion: 5 }, "conflict");
const disabled = await answer("varnek_set_alert_enabled", { alertId: saved.alertId, enabled: false, expectedVersion: 1 });
assert.equal(disabled.enabled, false);
const stopped = await answer("varnek_get_alert", { alertId: saved.alertId });
assert.equal(stopped.notEvaluatedBecause, "disabled by the user");
const deleted = await answer("varnek_delete_alert", { alertId: saved.alertId, expectedVersion: 1 });
assert.equal(deleted.deleted, true);
await refused("varnek_get_alert", { alertId: saved.alertId }, "not_found");
// Its incidents stay, listable by its number.
const after = await answer("varnek_list_alert_occurrences", { alertNumber: saved.alertNumber });
assert.equal(after.total, 1);
console.log("alerts-tools: passed");
process.exit(0);
