// Secrets in cut texts as an AI client meets them: the TypeScript SDK's client through `varnek mcp --stdio`
// against a window that shows a log whose every line carries one secret of a built-in rule's kind, placed
// so that the search preview, the source sample and the record texts cut the line at each position of the
// secret. No returned text and no journal line may hold any of it.
//
// usage: node secrets-tools.mjs write LOG                 (writes the log)
//        node secrets-tools.mjs check LOG VARNEK SCOPE    (checks the tools' answers)
//        node secrets-tools.mjs journal FOLDER            (checks the investigation journals written)
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import assert from "node:assert/strict";

const [mode, target, varnek, scope] = process.argv.slice(2);

// Secret bodies are written with Q, W, X and Z alone: no other part of the log has them.
const TELL = /[QWXZ]/;
const body = (n) => "QWXZ".repeat(Math.ceil(n / 4)).slice(0, n);
const CASES = [
  ["Authorization: Basic ", "", body(10), " ok"],
  ["sent bearer ", "", body(12), " ok"],
  ["got ", "eyJ", `${body(8)}.${body(9)}.${body(4)}`, " ok"],
  ['{"password": "', "", `${body(3)} ${body(5)}`, '", "user": "bo"}'],
  ["pwd='", "", `${body(2)} ${body(4)}`, "' ok"],
  ['msg="password=\\"', "", `${body(5)} ${body(3)}`, '\\""'],
  ["api_key=", "", body(8), " ok"],
  ["<db_password>", "", `${body(4)} ${body(4)}`, "</db_password>"],
  ["to https://admin:", "", body(8), "@db.local/x"],
  ["AccountKey=", "", `${body(8)}==`, ";EndpointSuffix=core"],
  ["key ", "AKIA", body(16), " ok"],
  ["key ", "ghp_", body(36), " ok"],
  ["key ", "github_pat_", body(22), " ok"],
  ["key ", "xoxb-", body(10), " ok"],
  ["key ", "sk_live_", body(16), " ok"],
  ["key ", "AIza", body(35), " ok"],
  ["key ", "sk-ant-", body(20), " ok"],
  ["key ", "sk-proj-", body(32), " ok"],
  ["key ", "glpat-", body(20), " ok"],
  ["key ", "npm_", body(36), " ok"],
  ["Cookie: JSESSIONID=", "", body(8), "; Path=/"],
];
// A search preview keeps 24 units before the match and cuts the line 134 units after it; the source sample
// and the record tools are asked to cut at the same place.
const MARK_AT = 30;
const CUT = MARK_AT + 134;

function secretLines() {
  const lines = [];
  for (const [before, lead, secret, after] of CASES) {
    // Every cut from one unit into the secret to just past its closing text.
    for (let shown = 1; shown <= secret.length + 2; shown++) {
      const number = `n=${String(lines.length + 1).padStart(5, "0")} `;
      const head = number.padEnd(MARK_AT, ".") + "MARK";
      const start = CUT - shown - lead.length - before.length;
      // A tail keeps every line longer than the cut.
      lines.push(head.padEnd(start, " ") + before + lead + secret + after + " tail".padEnd(24, "."));
    }
  }
  return lines;
}

if (mode === "write") {
  writeFileSync(target, secretLines().join("\n") + "\nlast line\n");
  process.exit(0);
}

if (mode === "journal") {
  const journals = readdirSync(target).filter((name) => /^inv-.*\.jsonl$/.test(name));
  assert.ok(journals.length > 0, `no journal in ${target}`);
  const text = journals.map((name) => readFileSync(`${target}/${name}`, "utf8")).join("\n");
  assert.match(text, /varnek_get_record/);
  assert.match(text, /varnek_search/);
  const shown = text.match(/.{0,60}[QWXZ]{2,}.{0,20}/);
  assert.equal(shown, null, `a journal holds part of a secret: ${shown}`);
  console.log("secrets-tools: the journals hold no secret");
  process.exit(0);
}

const { Client } = await import("@modelcontextprotocol/sdk/client/index.js");
const { StdioClientTransport } = await import("@modelcontextprotocol/sdk/client/stdio.js");
const { until } = await import("./window-client.mjs");
const client = new Client({ name: "varnek-secrets-test", version: "1.0.0" });
await client.connect(new StdioClientTransport({
  command: varnek, args: ["--internal-instance-scope", scope, "mcp", "--stdio"], stderr: "inherit",
  env: { HOME: process.env.HOME, PATH: process.env.PATH, XDG_RUNTIME_DIR: process.env.XDG_RUNTIME_DIR },
}));

async function call(name, args) {
  return (await client.callTool({ name, arguments: args })).structuredContent;
}
async function answer(name, args) {
  const result = await client.callTool({ name, arguments: args });
  assert.equal(result.isError, false, `${name} ${JSON.stringify(args)}: ${JSON.stringify(result.structuredContent)}`);
  return result.structuredContent;
}
function clean(what, text) {
  assert.equal(typeof text, "string", what);
  assert.ok(!TELL.test(text), `${what} shows part of a secret: ${JSON.stringify(text)}`);
}

const lines = secretLines();
const TOTAL = lines.length + 1;
const listed = await until("the log is listed", () => answer("varnek_list_sources", {}),
  (got) => got.sources.length === 1 && got.sources[0].file.sizeBytes > 0);
const sourceId = listed.sources[0].sourceId;

// The search's previews: each is cut inside or just after its line's secret.
const definition = { sources: [{ kind: "open" }], predicate: { text: "MARK" } };
const search = await until("the search sees every line",
  () => answer("varnek_search", { definition, waitMs: 5000, maxResults: 100 }),
  (got) => got.counts.matches === lines.length && got.state === "completed");
let previews = 0;
for (let offset = 0; offset < lines.length; offset += 100) {
  const page = await answer("varnek_get_search_results", { searchId: search.searchId, offset, maxResults: 100 });
  for (const result of page.results) {
    clean(`preview of result ${result.index}`, result.preview);
    assert.ok(result.preview.includes("MARK"), `result ${result.index}: ${result.preview}`);
    previews++;
  }
}
assert.equal(previews, lines.length);

// The source sample cuts every record at 164 bytes and says so; the short last line is whole.
for (let line = 1; line <= lines.length; line += 100) {
  const sample = await answer("varnek_get_source_sample", { sourceId, line, records: 100, maxRecordBytes: CUT });
  for (const record of sample.records) {
    clean(`sample of line ${record.line}`, record.text);
    if (record.line <= lines.length) assert.equal(record.truncated, true, `line ${record.line}`);
  }
}
const end = await answer("varnek_get_source_sample", { sourceId, from: "end", records: 2, maxRecordBytes: CUT });
assert.deepEqual(end.records.map((record) => record.truncated), [true, undefined]);
assert.equal(end.records[1].text, "last line");

// The record tools cut the text at the same place.
for (let line = 51; line <= TOTAL; line += 101) {
  const around = await answer("varnek_get_records_around",
    { sourceId, line, before: 50, after: 50, maxTextBytes: CUT });
  for (const record of around.records) clean(`record around line ${line}`, record.text);
}
for (let line = 1; line <= lines.length; line += 7) {
  const got = await answer("varnek_get_record", { sourceId, line, maxTextBytes: CUT });
  clean(`record ${line}`, got.record.text);
}

await client.close();
console.log("secrets-tools: passed");
