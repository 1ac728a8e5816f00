// The format tools as an AI client calls them: the official TypeScript SDK's client through
// `varnek mcp --stdio`, against a main window that shows a generated CSV log. The client lists the
// formats, reads raw records, detects the log's format, drafts a profile fitted to its columns, checks
// and previews it, and saves it: refused while the user's permission is off, installed once it is on.
// Then it has the window monitor a Metric Set for a minute and stops it, and samples the window's process.
//
// usage: node formats-tools.mjs VARNEK SCOPE off|on
import assert from "node:assert/strict";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { until } from "./window-client.mjs";

const [varnek, scope, mode] = process.argv.slice(2);
const client = new Client({ name: "varnek-formats-test", version: "1.0.0" });
await client.connect(new StdioClientTransport({
  command: varnek, args: ["--internal-instance-scope", scope, "mcp", "--stdio"], stderr: "inherit",
  env: { HOME: process.env.HOME, PATH: process.env.PATH, XDG_RUNTIME_DIR: process.env.XDG_RUNTIME_DIR },
}));

async function call(name, args) {
  return client.callTool({ name, arguments: args });
}
async function answer(name, args) {
  const result = await call(name, args);
  assert.equal(result.isError, false, `${name}: ${JSON.stringify(result.structuredContent)}`);
  return result.structuredContent;
}

const listed = await until("the logs are listed", () => answer("varnek_list_sources", {}),
  (got) => got.sources.length === 3 && got.sources.every((source) => source.file.sizeBytes > 0));
const sourceOf = (name) => listed.sources.find((source) => source.file.fileName === name).sourceId;
const sourceId = sourceOf("orders.csv");

const catalogue = await answer("varnek_list_formats", {});
assert.ok(catalogue.formats.some((format) => format.formatId === "builtin:csv"));
assert.equal(catalogue.archiveFormats.length, 19);

const sample = await until("the last records are read",
  () => answer("varnek_get_source_sample", { sourceId, from: "end", records: 2 }),
  (got) => got.records.length === 2);
assert.equal(sample.records[1].text, "2026-03-01T10:00:40,INFO,40,order 40 placed");
assert.equal(sample.reachedEnd, true);

const detected = await answer("varnek_detect_format", { sourceId });
assert.equal(detected.formatId, "builtin:csv");
assert.ok(detected.detection);

const draft = await answer("varnek_new_format_draft", { sourceId, id: "acme.orders", name: "Orders" });
assert.equal(draft.template, "delimited");
assert.equal(draft.basedOn.fittedToColumns, true);
assert.deepEqual(draft.columns.map((column) => column.fieldId), ["time", "level", "order", "message"]);

const validated = await answer("varnek_validate_format", { definition: draft.definition });
assert.equal(validated.valid, true, JSON.stringify(validated.diagnostics));
const preview = await answer("varnek_preview_format", { sourceId, definition: draft.definition, maxRecords: 5 });
assert.equal(preview.definition.usable, true);
assert.equal(preview.totals.evaluated, 5);
assert.equal(preview.records[0].fields.find((field) => field.id === "order").raw, "1");
// The built-in CSV format's preview writes its records as the record tools do.
// The window may still be indexing the log's lines.
const previewed = await until("line 2 is indexed",
  () => call("varnek_preview_format", { sourceId, formatId: "builtin:csv", maxRecords: 3, line: 2 }),
  (got) => got.structuredContent?.error?.category !== "unavailable");
assert.equal(previewed.isError, false, JSON.stringify(previewed.structuredContent));
const builtin = previewed.structuredContent;
assert.equal(builtin.previewOf, "builtin:csv");
assert.equal(builtin.records[0].sourceLine, 2);
assert.ok(builtin.records[0].fields.length > 0 && builtin.records[0].fieldsReturned === builtin.records[0].fields.length);
assert.ok(builtin.records[0].fields.every((field) => typeof field.name === "string" && typeof field.value === "string"));

// A FIX order is summarised by its message type, as the window's Record pane shows it.
const fix = await until("the FIX log is indexed",
  () => call("varnek_preview_format", { sourceId: sourceOf("orders.fix"), formatId: "builtin:fix", maxRecords: 1 }),
  (got) => got.structuredContent?.error?.category !== "unavailable");
assert.equal(fix.isError, false, JSON.stringify(fix.structuredContent));
assert.ok(JSON.stringify(fix.structuredContent.records[0].summary).includes("NewOrderSingle"),
  JSON.stringify(fix.structuredContent.records[0]));
// A container's partial lines are one record: the first line's fields with its flag, the message whole.
const cri = await until("the container log is indexed",
  () => call("varnek_preview_format", { sourceId: sourceOf("pod.log"), formatId: "builtin:cri", maxRecords: 1 }),
  (got) => got.structuredContent?.error?.category !== "unavailable");
assert.equal(cri.isError, false, JSON.stringify(cri.structuredContent));
const criFields = cri.structuredContent.records[0].fields;
assert.equal(cri.structuredContent.records[0].lineCount, 2, JSON.stringify(cri.structuredContent));
assert.equal(criFields.find((field) => field.name === "flag")?.value, "P", JSON.stringify(criFields));
assert.equal(criFields.find((field) => field.name === "message")?.value, "disk full", JSON.stringify(criFields));

const saving = await call("varnek_save_format", { definition: draft.definition, applyToSourceId: sourceId });
if (mode === "off") {
  assert.equal(saving.isError, true);
  assert.equal(saving.structuredContent.error.category, "not_allowed");
  const custom = await answer("varnek_list_formats", { kind: "custom" });
  assert.equal(custom.count, 0);
} else {
  assert.equal(saving.isError, false, JSON.stringify(saving.structuredContent));
  assert.equal(saving.structuredContent.profileVersion, 1);
  assert.equal(saving.structuredContent.applied.formatId, "custom:acme.orders");
  const read = await answer("varnek_get_format", { formatId: "custom:acme.orders" });
  assert.equal(read.profileVersion, 1);
  assert.deepEqual(read.usedBy, [sourceId]);
  const again = await call("varnek_save_format", { definition: draft.definition });
  assert.equal(again.structuredContent.error.category, "conflict");
}

// The same window collects a Metric Set for an AI client for a bounded time, shows it in Jobs, and stops
// it when the client asks.
const started = await answer("varnek_start_metric_monitoring",
  { metricSetId: "builtin:host", intervalSeconds: 5, durationMinutes: 1, description: "format test" });
assert.equal(started.state, "active");
assert.match(started.monitoringId, /^m[0-9a-f]{16}$/);
assert.ok(started.job.number > 0);
assert.ok(started.job.uid.endsWith(`-${started.job.number}`), JSON.stringify(started.job));
assert.ok(started.metrics.length > 0);
const jobs = await answer("varnek_list_jobs", {});
assert.ok(JSON.stringify(jobs).includes("Metric monitoring"), JSON.stringify(jobs));
const stopped = await answer("varnek_stop_metric_monitoring", { monitoringId: started.monitoringId });
assert.equal(stopped.state, "stopped");
assert.equal(stopped.endedBy, "stopped by the AI client");
const unknown = await call("varnek_stop_metric_monitoring", { monitoringId: "m0000000000000000" });
assert.equal(unknown.structuredContent.error.category, "not_found");

// A process's CPU and memory for two seconds: the window's own.
const sampled = await answer("varnek_sample_process", { process: "varnek", durationMs: 2000 });
assert.equal(sampled.process.name, "varnek");
assert.equal(sampled.observation.readOnly, true);
assert.ok(sampled.metrics.length > 0, JSON.stringify(sampled));
const nobody = await call("varnek_sample_process", { process: "no-such-process-here" });
assert.equal(nobody.structuredContent.error.category, "not_found");

await client.close();
console.log(`formats-tools: passed (${mode})`);
