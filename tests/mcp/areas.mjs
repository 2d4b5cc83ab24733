// The bar of actions next to the selection as an agent sees it in a real window on the X
// server scripts/with-xvfb.sh starts: a sample opened and everything selected, the bar's
// buttons among the controls by their actions; "view.show.floating_bar" takes the bar
// away and a second call brings it back.
//
// usage: node areas.mjs TAVELO DESIGN OUT_DIR
import fs from "node:fs";
import path from "node:path";

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

import { check, finish, windowDataDir, programEnv, textOf, startWindow } from "./common.mjs";

const [tavelo, designFile, out] = process.argv.slice(2);
if (!tavelo || !designFile || !out) {
  console.log("usage: node areas.mjs TAVELO DESIGN OUT_DIR");
  process.exit(2);
}
if (!process.env.DISPLAY) {
  console.log("areas.mjs: no display: run under scripts/with-xvfb.sh");
  process.exit(2);
}
const dataDir = windowDataDir(out, "areas");
const env = programEnv(dataDir, { display: true });
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const started = await startWindow(tavelo, dataDir, env, { TAVELO_WINDOW: "1440x920" });
const { child, ended } = started;

const client = new Client({ name: "check-areas", version: "1.0.0" });
const transport = new StdioClientTransport({ command: tavelo, args: ["mcp", "--window"], env, stderr: "pipe" });
await client.connect(transport);
const run = async (id, params = {}) => {
  const r = await client.callTool({ name: "call_command", arguments: { id, params } });
  check(!r.isError, `${id}: ${textOf(r)}`);
  await sleep(400);
};
// The names of the buttons on screen now (the properties panel's "Thread" card is a
// heading, not the bar's button).
const names = async () => {
  const ui = await client.callTool({ name: "inspect", arguments: { what: "ui" } });
  return (JSON.parse(textOf(ui)).controls ?? []).filter((c) => c.role === "Button").map((c) => c.name);
};
try {
  await run("file.open", { path: designFile });
  await run("edit.select_all");
  const shown = await names();
  for (const name of ["Thread", "Duplicate", "Delete", "Zoom in", "Fit the hoop"]) {
    check(shown.includes(name), `no control named "${name}" with the bar shown: ${shown.join(", ").slice(0, 600)}`);
  }
  check(!shown.includes("icon button"), "a control is named \"icon button\"");

  await run("view.show.floating_bar");
  const off = await names();
  check(!off.includes("Duplicate"), "the bar's Duplicate is still there with the bar switched off");
  check(!off.includes("Thread"), "the bar's Thread is still there with the bar switched off");
  check(off.includes("Zoom in"), "the zoom pill went with the bar");

  await run("view.show.floating_bar");
  const again = await names();
  check(again.includes("Duplicate") && again.includes("Thread"), "the bar did not come back");
} catch (e) {
  check(false, `${e?.stack ?? e}`);
} finally {
  await client.close().catch(() => {});
  child.kill("SIGTERM");
  await ended;
}
finish("the bar of actions through an agent: switched off and on again");
