// An agent's view of the properties panel with two fills of one stitch type selected, in
// a real window on the X server scripts/with-xvfb.sh starts: the panel's heading counts
// them, the shared settings card's spacing row reads "Mixed" while their spacings
// differ, and `inspect_objects` lists both as selected, each with its own stitch type
// and spacing in its settings. Then the agent turns their stitches 15° with a command:
// `inspect_objects` reads the new angle on both, each object's own spacing, stitch
// length, width, pull and underlay as they were, and the panel's direction row shows it.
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
  const spacings = listed.map((o) => o.settings?.spacing_mm).sort();
  check(JSON.stringify(spacings) === JSON.stringify([0.45, 0.5]), `the fills' own spacings: ${JSON.stringify(spacings)}`);

  // One edit through a command: both fills take the first one's angle turned by 15°.
  const first = listed[0]?.settings?.angle_deg;
  const turned = await call("object.angle.plus_far");
  check(!turned.isError, `object.angle.plus_far: ${textOf(turned)}`);
  await sleep(500);
  const after = await objects();
  check(after.length === 2, `still two objects: ${JSON.stringify(after)}`);
  for (const o of after) {
    const was = listed.find((l) => l.id === o.id);
    check(was !== undefined, `object ${o.id} was listed before the edit`);
    if (was === undefined) continue;
    check(o.settings?.angle_deg === first + 15, `${o.name} turned to ${first + 15}°: ${JSON.stringify(o.settings)}`);
    for (const key of ["spacing_mm", "stitch_len_mm", "width_mm", "pull_comp_mm"]) {
      check(o.settings?.[key] === was.settings?.[key],
            `${o.name} keeps its ${key} ${was.settings?.[key]}: ${JSON.stringify(o.settings)}`);
    }
    check(JSON.stringify(o.settings?.underlay) === JSON.stringify(was.settings?.underlay),
          `${o.name} keeps its underlay: ${JSON.stringify(o.settings?.underlay)}`);
  }
  const shown = (await controls()).find((c) => c.name === "Stitch direction" && c.value !== undefined && c.value !== "");
  check(shown !== undefined && String(shown.value).startsWith(String(first + 15)),
        `the panel's direction row shows the new angle: ${JSON.stringify(shown)}`);
  const stillMixed = (await controls()).find((c) => c.name === "Row spacing");
  check(stillMixed?.value === "Mixed", `the spacings still differ after the turn: ${JSON.stringify(stillMixed)}`);
} catch (e) {
  check(false, `${e?.stack ?? e}`);
} finally {
  await client.close().catch(() => {});
  child.kill("SIGTERM");
  await ended;
}
finish("the multi-selection panel through an agent: the heading, the shared card, an edit and the objects' settings read back");
