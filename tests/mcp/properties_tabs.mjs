// The Design and Production tabs as an agent sees them: a workflow script in a real
// window on the X server scripts/with-xvfb.sh starts opens a design, picks a hoop in the
// Design tab and types the customer in the Production tab; the agent, through
// `mcp --window`, finds the hoop in `inspect_hoop` and `inspect_design`, the design
// unsaved, and the customer in the "Customer or job" box among the window's controls.
//
// usage: node properties_tabs.mjs TAVELO DESIGN OUT_DIR
import fs from "node:fs";
import path from "node:path";

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

import { check, finish, windowDataDir, programEnv, textOf, startWindow } from "./common.mjs";

const [tavelo, designFile, out] = process.argv.slice(2);
if (!tavelo || !designFile || !out) {
  console.log("usage: node properties_tabs.mjs TAVELO DESIGN OUT_DIR");
  process.exit(2);
}
if (!process.env.DISPLAY) {
  console.log("properties_tabs.mjs: no display: run under scripts/with-xvfb.sh");
  process.exit(2);
}
const dataDir = windowDataDir(out, "properties-tabs");
const env = programEnv(dataDir, { display: true });
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const hoop = "8×12 in (200×300)";
const customer = "Acme Bowls Club";
const script = path.join(out, "properties-tabs.workflow");
fs.writeFileSync(
  script,
  [
    'wait "New"',
    `run file.open {"path": ${JSON.stringify(designFile)}}`,
    "expect selected 0",
    'click "Hoop" 2',
    `click "${hoop}"`,
    `expect contains "${hoop}"`,
    'click "Production"',
    'click "Customer or job"',
    `type "${customer}"`,
    "key enter",
    `expect value "Customer or job" "${customer}"`,
    "hold 90",
    "",
  ].join("\n"),
);

const run = await startWindow(tavelo, dataDir, env, {
  TAVELO_WINDOW: "1280x800",
  TAVELO_WORKFLOW: script,
  TAVELO_WORKFLOW_LOG: path.join(out, "properties-tabs.log"),
});
const { child, ended } = run;

const client = new Client({ name: "check-properties-tabs", version: "1.0.0" });
const transport = new StdioClientTransport({ command: tavelo, args: ["mcp", "--window"], env, stderr: "pipe" });
await client.connect(transport);
const json = async (name, args = {}) => JSON.parse(textOf(await client.callTool({ name, arguments: args })));
const customerBox = async () => {
  const ui = await json("inspect", { what: "ui" });
  // The row's label goes by the same name; the box is the one holding a value.
  return (ui.controls ?? []).find((c) => c.name === "Customer or job" && c.role === "TextInput");
};
try {
  // The script works at a person's pace: the agent waits for the customer to be typed.
  let box = null;
  const deadline = Date.now() + 90_000;
  while (Date.now() < deadline) {
    const b = await customerBox().catch(() => undefined);
    if (b?.value === customer) {
      box = b;
      break;
    }
    await sleep(250);
  }
  if (box === null) {
    const ui = await json("inspect", { what: "ui" }).catch((e) => ({ error: `${e}` }));
    const named = (ui.controls ?? []).filter((c) => c.name === "Customer or job");
    check(false, `the script never typed the customer: ${JSON.stringify(named)} ${JSON.stringify(ui).slice(0, 300)}`);
  }

  const hoopView = await json("inspect_hoop");
  check(hoopView?.hoop?.name === hoop && hoopView?.hoop?.shape !== undefined, `inspect_hoop: ${JSON.stringify(hoopView).slice(0, 400)}`);
  const design = await json("inspect_design");
  check(design?.hoop?.name === hoop, `inspect_design hoop: ${JSON.stringify(design?.hoop)}`);
  check(design?.hoop?.width_mm === 200 && design?.hoop?.height_mm === 300,
        `inspect_design hoop size: ${JSON.stringify(design?.hoop)}`);
  check(design?.saved === false, `inspect_design saved: ${design?.saved}`);
  check(design?.selected === 0, `inspect_design selected: ${design?.selected}`);
} catch (e) {
  check(false, `${e?.stack ?? e}`);
} finally {
  await client.close().catch(() => {});
  child.kill("SIGTERM");
  await ended;
}
finish("the Design and Production tabs through an agent: the hoop and the customer");
