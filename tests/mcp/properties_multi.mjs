// An agent's view of the properties panel with two fills of one stitch type selected, in
// a real window on the X server scripts/with-xvfb.sh starts: the panel's heading counts
// them, the shared settings card's spacing row reads "Mixed" while their spacings
// differ, and `inspect_objects` lists both as selected, each with its own stitch type
// (and its settings, where the view carries them).
//
// usage: node properties_multi.mjs TAVELO DESIGN OUT_DIR
import fs from "node:fs";

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

import { check, finish, windowDataDir, programEnv, textOf, startWindow } from "./common.mjs";

const [tavelo, designFile, out] = process.argv.slice(2);
if (!tavelo || !designFile || !out) {
  console.log("usage: node properties_multi.mjs TAVELO DESIGN OUT_DIR");
  process.exit(2);
}
if (!process.env.DISPLAY) {
  console.log("properties_multi.mjs: no display: run under scripts/with-xvfb.sh");
  process.exit(2);
}
fs.mkdirSync(out, { recursive: true });
const size = { width: 1440, height: 920 };
const dataDir = windowDataDir(out, "properties-multi");
const env = programEnv(dataDir, { display: true });
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const run = await startWindow(tavelo, dataDir, env, { TAVELO_WINDOW: `${size.width}x${size.height}` });
const { child, ended } = run;

const client = new Client({ name: "check-properties-multi", version: "1.0.0" });
const transport = new StdioClientTransport({ command: tavelo, args: ["mcp", "--window"], env, stderr: "pipe" });
await client.connect(transport);
const call = (id, params) => client.callTool({ name: "call_command", arguments: params ? { id, params } : { id } });
const controls = async () => JSON.parse(textOf(await client.callTool({ name: "inspect", arguments: { what: "ui" } }))).controls ?? [];
const objects = async () => JSON.parse(textOf(await client.callTool({ name: "inspect_objects", arguments: {} }))).objects ?? [];
try {
  const opened = await call("file.open", { path: designFile });
  check(!opened.isError, `file.open: ${textOf(opened)}`);
  const all = await call("edit.select_all");
  check(!all.isError, `edit.select_all: ${textOf(all)}`);
  await sleep(500);

  const ui = await controls();
  const names = ui.map((c) => c.name);
  check(names.includes("2 objects"), `no heading "2 objects" in the panel: ${JSON.stringify(names).slice(0, 600)}`);
  check(names.includes("Changes apply to every selected object."), "no shared settings card for two fills");
  const spacing = ui.find((c) => c.name === "Row spacing");
  check(spacing !== undefined, "no Row spacing row in the shared settings card");
  check(spacing?.value === "Mixed", `the Row spacing row of 0.45 and 0.5 mm reads ${JSON.stringify(spacing?.value)}`);

  const listed = await objects();
  check(listed.length === 2 && listed.every((o) => o.selected), `both fills selected: ${JSON.stringify(listed)}`);
  check(listed.every((o) => o.stitch_type === "Tatami fill"), `each keeps its stitch type: ${JSON.stringify(listed)}`);
  for (const o of listed) {
    if ("params" in o) {
      check(typeof o.params.spacing === "number", `${o.name}: its spacing is read: ${JSON.stringify(o.params)}`);
    }
  }
} catch (e) {
  check(false, `${e?.stack ?? e}`);
} finally {
  await client.close().catch(() => {});
  child.kill("SIGTERM");
  await ended;
}
finish("the multi-selection panel through an agent: the heading, the shared card and the objects' settings");
