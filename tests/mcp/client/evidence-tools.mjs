// Evidence as an AI client saves and reads it, through the official TypeScript SDK's client and
// `varnek mcp --stdio`, against a main window that shows a log an AI access rule allows: a record and the
// records around it saved with a copy into an allowed folder, the capture followed until it is verified,
// the package read back (redacted) and its copy checked against its SHA-256; the refusals of bad
// arguments, a copy outside the rules and an unknown package, each recorded in the client's
// investigation.
//
// usage: node evidence-tools.mjs VARNEK SCOPE LOG COPIES_FOLDER OUTSIDE_FOLDER
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";
import { connectToWindow } from "./window-client.mjs";

const [varnek, scope, log, copies, outside] = process.argv.slice(2);
const { client, call, answer, refused, untilAvailable } = await connectToWindow(varnek, scope, "varnek-evidence-test");

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const sources = await answer("varnek_list_sources", {});
const source = sources.sources.find((entry) => entry.file?.fileName === log.split("/").pop());
assert.ok(source, JSON.stringify(sources.sources));
// The window may still be reading the log's lines.
let record;
for (let tries = 0; tries < 100; tries++) {
  record = await call("varnek_get_record", { sourceId: source.sourceId, line: 10 });
  if (record.structuredContent.error?.category !== "unavailable") break;
  await sleep(100);
}
assert.equal(record.isError, false, JSON.stringify(record.structuredContent));
record = record.structuredContent;
assert.match(record.record.text, /step 10 /);
const evidenceRef = record.evidenceRef ?? record.record.evidenceRef;
assert.ok(evidenceRef, JSON.stringify(record));

// Refusals: never a crash, each with its category; not those of an Evidence Store still opening.
await untilAvailable("varnek_get_evidence", { packageId: "ev-00000000000000ff" });
// The calls made while it opened are in the investigation too: only those after them are counted below.
const waited = await answer("varnek_get_investigation", { maxEvents: 50 });
const afterWait = Math.max(0, ...waited.recent.map((event) => event.seq));
await refused("varnek_save_evidence", { evidenceRefs: [evidenceRef], waitMs: 9999 }, "invalid_arguments");
await refused("varnek_save_evidence", { results: [1] }, "invalid_arguments");
await refused("varnek_save_evidence", { evidenceRefs: [evidenceRef], destination: { folder: outside } },
  "outside_investigation_access");
await refused("varnek_get_evidence", { packageId: "ev-123" }, "invalid_arguments");
await refused("varnek_get_evidence", { packageId: "ev-00000000000000ff" }, "not_found");

// Saved with two records either side and a copy into the allowed folder; followed until verified.
let capture = await answer("varnek_save_evidence", {
  evidenceRefs: [evidenceRef], contextRecordsBefore: 2, contextRecordsAfter: 2, note: "step 10 and around",
  destination: { folder: copies }, waitMs: 5000,
});
assert.match(capture.packageId, /^ev-[0-9a-f]{16}$/);
for (let tries = 0; tries < 60 && capture.state === "capturing"; tries++) {
  assert.equal(capture.preserved, false);
  capture = await answer("varnek_get_evidence", { packageId: capture.packageId, waitMs: 5000 });
}
assert.equal(capture.state, "saved", JSON.stringify(capture));

const summary = await answer("varnek_get_evidence", { packageId: capture.packageId });
assert.equal(summary.createdBy.requestedBy, "aiClient");
assert.equal(summary.createdBy.via, "mcp-stdio");
assert.equal(summary.note, "step 10 and around");
assert.equal(summary.context.recordsBefore, 2);
assert.equal(summary.hitCount, 1);
assert.equal(summary.sourceCount, 1);
const original = summary.artifacts.find((artifact) => artifact.role === "original");
assert.ok(original, JSON.stringify(summary.artifacts));
const fragment = await answer("varnek_get_evidence", { packageId: capture.packageId, artifact: original.path });
const lines = fragment.fragment.text.trimEnd().split("\n");
assert.deepEqual(lines.map((line) => line.match(/step (\d+)/)[1]), ["8", "9", "10", "11", "12"]);
assert.ok(!fragment.fragment.text.includes("s3cr3t"), fragment.fragment.text);
assert.equal(fragment.fragment.hasMore, false);

// The copy is the archive itself.
const listed = await answer("varnek_list_evidence", {});
const entry = listed.packages.find((item) => item.packageId === capture.packageId);
assert.ok(entry, JSON.stringify(listed.packages));
const copied = `${copies}/${capture.packageId}.zip`;
assert.equal(createHash("sha256").update(readFileSync(copied)).digest("hex"), entry.archiveSha256);
assert.equal(summary.archive.sha256, entry.archiveSha256);

// The client's investigation holds the refusals and the package it created.
const investigation = await answer("varnek_get_investigation", { maxEvents: 50 });
const calls = investigation.recent.filter((event) => event.seq > afterWait && event.tool.includes("evidence"));
const refusals = calls.filter((event) => ["denied", "failed"].includes(event.status)).map((event) => event.tool);
assert.deepEqual(refusals, ["varnek_save_evidence", "varnek_save_evidence", "varnek_save_evidence",
  "varnek_get_evidence", "varnek_get_evidence"], JSON.stringify(calls));
assert.equal(calls.filter((event) => event.status === "denied").length, 1, JSON.stringify(calls));
const created = calls.find((event) => (event.refs ?? []).some((ref) => ref.kind === "evidence" &&
  ref.id === capture.packageId && ref.role === "created"));
assert.ok(created, JSON.stringify(calls));
assert.equal(created.activity, `evidence:${capture.packageId}`);
// A pinned search says what keeps its results: first only the log itself, then the package its pin saved.
let found = await answer("varnek_search", { definition: { predicate: { text: "step 20 " } }, waitMs: 5000 });
while (found.state === "running") found = await answer("varnek_get_search", { searchId: found.searchId, waitMs: 5000 });
assert.equal(found.state, "completed", JSON.stringify(found));
const pinned = await answer("varnek_pin_search", { searchId: found.searchId });
assert.equal(pinned.protection.state, "sourceStillAvailable", JSON.stringify(pinned.protection));
assert.equal(pinned.protection.evidencePreserved, false);
assert.deepEqual(pinned.protection.packages, []);
assert.match(pinned.protection.note, /^a pin keeps the search and its references; only an evidence package/);
const preserving = await answer("varnek_pin_search", { searchId: found.searchId, preserveEvidence: true, contextRecords: 1 });
assert.equal(preserving.preservation.state, "capturing", JSON.stringify(preserving.preservation));
let kept = preserving;
for (let tries = 0; tries < 120 && kept.protection.state !== "preserved"; tries++) {
  assert.ok(["preservationPending", "sourceStillAvailable"].includes(kept.protection.state), JSON.stringify(kept.protection));
  await sleep(250);
  kept = await answer("varnek_get_search", { searchId: found.searchId });
}
assert.equal(kept.protection.state, "preserved", JSON.stringify(kept.protection));
assert.equal(kept.protection.evidencePreserved, true);
assert.deepEqual(kept.protection.packages, [preserving.preservation.packageId]);

console.log("evidence-tools: passed");
await client.close();
process.exit(0);
