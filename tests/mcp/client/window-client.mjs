// The official TypeScript SDK's client connected through `varnek mcp --stdio` to the window of an
// instance scope, with the two checks every tool test makes: a call answered, and a call refused with its
// error category.
import assert from "node:assert/strict";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

export async function connectToWindow(varnek, scope, name) {
  const client = new Client({ name, version: "1.0.0" });
  await client.connect(new StdioClientTransport({
    command: varnek, args: ["--internal-instance-scope", scope, "mcp", "--stdio"], stderr: "inherit",
    env: { HOME: process.env.HOME, PATH: process.env.PATH, XDG_RUNTIME_DIR: process.env.XDG_RUNTIME_DIR },
  }));
  const call = (tool, args) => client.callTool({ name: tool, arguments: args });
  // The answer's structured content; fails the test on an error.
  async function answer(tool, args) {
    const result = await call(tool, args);
    assert.equal(result.isError, false, `${tool}: ${JSON.stringify(result.structuredContent)}`);
    return result.structuredContent;
  }
  // The error of a refused call, after checking its category.
  async function refused(tool, args, category) {
    const result = await call(tool, args);
    assert.equal(result.isError, true, `${tool} ${JSON.stringify(args)} was answered`);
    assert.equal(result.structuredContent.error.category, category, JSON.stringify(result.structuredContent));
    return { error: result.structuredContent.error, result };
  }
  // The window opens some of its stores in the background once it runs: `tool` is called again while it
  // answers `unavailable`, for up to a minute, so that what follows does not hang on how fast it starts.
  async function untilAvailable(tool, args) {
    const deadline = Date.now() + 60_000;
    for (;;) {
      const result = await call(tool, args);
      if (!result.isError || result.structuredContent.error.category !== "unavailable") return result;
      assert.ok(Date.now() < deadline, `${tool}: ${JSON.stringify(result.structuredContent)}`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  return { client, call, answer, refused, untilAvailable };
}

// Asks again until `done` holds of the answer, for up to a minute; the test fails with the last answer.
export async function until(what, ask, done) {
  const deadline = Date.now() + 60_000;
  for (;;) {
    const got = await ask();
    if (done(got)) return got;
    if (Date.now() > deadline) assert.fail(`${what}: ${JSON.stringify(got)}`);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}
