// "design.optimize" asked by an agent through `tavelo mcp --headless`: the badge sample is
// opened, the command answers that it would open a dialog (the choice belongs to the
// person at the window), and the objects keep their sewing order.
//
// usage: node optimize.mjs TAVELO SAMPLES_DIR OUT_DIR
import fs from "node:fs";
import path from "node:path";

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

import { check, finish, freshDataDir, programEnv, textOf } from "./common.mjs";

const [tavelo, samples, out] = process.argv.slice(2);
if (!tavelo || !samples || !out) {
  console.log("usage: node optimize.mjs TAVELO SAMPLES_DIR OUT_DIR");
  process.exit(2);
}
fs.mkdirSync(out, { recursive: true });

const data = freshDataDir(out, "optimize");
const client = new Client({ name: "check-optimize", version: "1.0.0" });
const transport = new StdioClientTransport({ command: tavelo, args: ["mcp", "--headless"], env: programEnv(data), stderr: "pipe" });
let stderr = "";
transport.stderr?.on("data", (chunk) => (stderr += chunk));
const ids = (view) => (view?.objects ?? []).map((o) => o.id);
try {
  await client.connect(transport);
  const call = (id, params) => client.callTool({ name: "call_command", arguments: params ? { id, params } : { id } });
  const objects = async () => {
    const result = await client.callTool({ name: "inspect_objects", arguments: {} });
    try {
      return JSON.parse(textOf(result));
    } catch {
      check(false, `inspect_objects: not JSON: ${textOf(result).slice(0, 300)}`);
      return undefined;
    }
  };

  const opened = await call("file.open", { path: path.resolve(samples, "badge.tavel") });
  check(!opened.isError, `file.open: ${textOf(opened)}`);
  const before = await objects();
  check(ids(before).length === 3, `the badge has three objects: ${JSON.stringify(before)?.slice(0, 300)}`);

  const optimized = await call("design.optimize");
  check(optimized.isError === true, `design.optimize did not refuse: ${textOf(optimized)}`);
  check(textOf(optimized) === "design.optimize would open a dialog: it runs from the window",
        `design.optimize answered: ${textOf(optimized)}`);

  const after = await objects();
  check(JSON.stringify(ids(after)) === JSON.stringify(ids(before)),
        `the order changed: ${JSON.stringify(ids(after))} against ${JSON.stringify(ids(before))}`);
  // The window is free again: the next command runs.
  const all = await call("edit.select_all");
  check(!all.isError, `edit.select_all after it: ${textOf(all)}`);
} catch (e) {
  check(false, `${e?.stack ?? e}\nstderr: ${stderr}`);
} finally {
  await client.close().catch(() => {});
}
finish("design.optimize tells an agent it opens a dialog");
