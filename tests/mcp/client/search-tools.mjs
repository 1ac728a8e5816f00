// The search tools as an AI client uses them, through the official TypeScript SDK's client and
// `varnek mcp --stdio`, against a main window that has app.log open: a search finds what grep finds,
// its results page, counting matches a plain count, cancel and pin answer, a folder search never shows
// a file the access rules forbid, secrets come back masked, and cut answers say so.
//
// usage: node search-tools.mjs VARNEK SCOPE LOGS ERRORS INFOS REQUESTS
import assert from "node:assert/strict";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

const [varnek, scope, logs, errors, infos, requests] = process.argv.slice(2);
const client = new Client({ name: "varnek-search-test", version: "1.0.0" });
await client.connect(new StdioClientTransport({
  command: varnek, args: ["--internal-instance-scope", scope, "mcp", "--stdio"], stderr: "inherit",
  env: { HOME: process.env.HOME, PATH: process.env.PATH, XDG_RUNTIME_DIR: process.env.XDG_RUNTIME_DIR },
}));

async function call(name, args) {
  const result = await client.callTool({ name, arguments: args });
  return result;
}
async function answer(name, args) {
  const result = await call(name, args);
  assert.equal(result.isError, false, `${name}: ${JSON.stringify(result.structuredContent)}`);
  return result.structuredContent;
}
const openText = (text) => ({ sources: [{ kind: "open" }], predicate: { text } });

// The window opens app.log as it starts: wait until a search sees all of it.
let first;
for (let tries = 0; tries < 100; tries++) {
  first = await answer("varnek_search", { definition: openText("level=error"), waitMs: 5000, maxResults: 20 });
  if (first.state === "completed" && first.counts.matches === Number(errors)) break;
  await new Promise((resolve) => setTimeout(resolve, 200));
}
assert.equal(first.counts.matches, Number(errors), "the search finds what grep -c finds");
assert.equal(first.returnedCount, 20);
assert.equal(first.nextOffset, 20);
assert.equal(first.hasMore, true);
assert.ok(first.results.every((result) => result.preview.includes("level=error")));
assert.ok(first.results[0].evidenceRef.sourceId.startsWith("src-"));

// Paging to the end gives every match once.
const seen = new Set(first.results.map((result) => result.index));
for (let offset = first.nextOffset, more = true; more;) {
  const page = await answer("varnek_get_search_results", { searchId: first.searchId, offset, maxResults: 100 });
  page.results.forEach((result) => seen.add(result.index));
  offset = page.nextOffset;
  more = page.hasMore;
}
assert.equal(seen.size, Number(errors));

// Counting inside Varnek matches the plain counts.
const searched = await answer("varnek_search", { definition: openText("msg=request"), waitMs: 5000, maxResults: 0 });
assert.equal(searched.counts.matches, Number(requests));
// A busy machine may need more than one wait: ask again until the count is done.
let counted = await answer("varnek_aggregate", { searchId: searched.searchId, groupBy: ["level"], waitMs: 5000 });
for (let tries = 0; tries < 60 && counted.state === "running"; tries++)
  counted = await answer("varnek_aggregate", { analysisId: counted.analysisId, waitMs: 5000 });
assert.equal(counted.state, "completed");
const byLevel = Object.fromEntries(counted.top.map((group) => [group.key[0], group.count]));
assert.deepEqual(byLevel, { error: Number(errors), info: Number(infos) });

// Cancel: a finished search answers unchanged; the user's own searches and gone numbers are refused.
const cancelled = await answer("varnek_cancel_search", { searchId: searched.searchId });
assert.equal(cancelled.state, "completed");
assert.equal(cancelled.cancelRequested, undefined);
const gone = await call("varnek_cancel_search", { searchId: 987654 });
assert.equal(gone.isError, true);
assert.equal(gone.structuredContent.error.category, "not_found");

// Pin and unpin.
const pinned = await answer("varnek_pin_search", { searchId: first.searchId });
assert.equal(pinned.pinned, true);
assert.equal(pinned.pinnedBy, "aiClient");
assert.equal(pinned.pinLimit, 20);
const unpinned = await answer("varnek_pin_search", { searchId: first.searchId, pinned: false });
assert.equal(unpinned.pinned, false);

// A folder the rules allow, with one file they forbid: its bytes never come back.
let folder = await answer("varnek_search", {
  definition: { sources: [{ kind: "folder", path: `${logs}/mixed` }], predicate: { text: "token" } },
  waitMs: 5000, maxResults: 100,
});
// Background work yields to everything else on a busy machine: the results are read until it ends.
for (let tries = 0; folder.state === "running" && tries < 240; tries++) {
  await new Promise((resolve) => setTimeout(resolve, 500));
  folder = await answer("varnek_get_search_results", { searchId: folder.searchId, offset: 0, maxResults: 100 });
}
assert.equal(folder.state, "completed", JSON.stringify(folder));
assert.equal(folder.counts.matches, 2);
assert.ok(!JSON.stringify(folder).includes("FORBIDDENBYTES"));
assert.ok(folder.sources.every((source) => source.path.endsWith("allowed.log")));
// A file the search read itself still numbers its hits' lines.
assert.deepEqual(folder.results.map((hit) => hit.line).sort(), [1, 2], JSON.stringify(folder.results));
// A folder above the allowed one reads only what the rules allow in it; one beside it, named through
// "..", is refused.
const above = await answer("varnek_search", {
  definition: { sources: [{ kind: "folder", path: `${logs}/..` }], predicate: { text: "token" } },
  waitMs: 5000, maxResults: 100,
});
const aboveText = JSON.stringify(above);
assert.ok(!aboveText.includes("FORBIDDENBYTES") && !aboveText.includes("OTHERBYTES"), aboveText);
const beside = await call("varnek_search", {
  definition: { sources: [{ kind: "folder", path: `${logs}/mixed/../other` }], predicate: { text: "token" } },
  waitMs: 0,
});
assert.equal(beside.isError, true, JSON.stringify(beside.structuredContent));
assert.equal(beside.structuredContent.error.category, "outside_investigation_access");

// A compressed log's results say how its bytes are stored and in which container.
const packed = await answer("varnek_search", {
  definition: { sources: [{ kind: "folder", path: `${logs}/packed` }], predicate: { text: "token" } },
  waitMs: 5000, maxResults: 10,
});
assert.equal(packed.counts.matches, 1, JSON.stringify(packed));
assert.equal(packed.sources[0].storageKind, "gzipStream", JSON.stringify(packed.sources));
assert.equal(packed.sources[0].archiveFormat, "gzip");
assert.ok(packed.sources[0].container.endsWith("/packed/old.log.gz"), packed.sources[0].container);

// Secrets are masked; cut texts say so.
const secret = await answer("varnek_search", { definition: openText("password="), waitMs: 5000, maxResults: 5 });
assert.equal(secret.counts.matches, 1);
assert.ok(!JSON.stringify(secret).includes("hunter2"));
const long = await answer("varnek_search", { definition: openText("msg=long"), waitMs: 5000, maxResults: 1 });
assert.ok(Buffer.byteLength(long.results[0].preview) <= 512, long.results[0].preview);
assert.ok(long.results[0].preview.length < 3000);
// A page smaller than the matches says there is more.
const cut = await answer("varnek_search", { definition: openText("level="), waitMs: 5000, maxResults: 5 });
assert.equal(cut.returnedCount, 5);
assert.equal(cut.hasMore, true);

// The list of searches, and bad arguments named.
const listed = await answer("varnek_get_search", {});
assert.ok(listed.count >= 5);
assert.equal(listed.searches[0].requestedBy, "aiClient");
const refused = await call("varnek_search", { definition: openText("x"), waitMs: 5001 });
assert.equal(refused.isError, true);
assert.match(refused.structuredContent.error.message, /"waitMs"/);

await client.close();
console.log("search-tools: passed");
