// What click-to-stitch made, as an agent sees it: a workflow script in a real window on
// the X server scripts/with-xvfb.sh starts loads the shipped logo as artwork through the
// rail's Auto-digitize (the script answers its file panel), closes the sheet, and with the
// Fill tool clicks the star and the disc in its middle; the agent, through `mcp --window`,
// finds the two fills in `inspect_objects`, each in a thread of its part's colour from
// `inspect_design`.
//
// usage: node click_stitch.mjs TAVELO LOGO_PNG OUT_DIR
import fs from "node:fs";
import path from "node:path";

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

import { check, finish, windowDataDir, programEnv, textOf, startWindow } from "./common.mjs";

const [tavelo, logo, out] = process.argv.slice(2);
if (!tavelo || !logo || !out) {
  console.log("usage: node click_stitch.mjs TAVELO LOGO_PNG OUT_DIR");
  process.exit(2);
}
if (!process.env.DISPLAY) {
  console.log("click_stitch.mjs: no display: run under scripts/with-xvfb.sh");
  process.exit(2);
}
const dataDir = windowDataDir(out, "click-stitch");
const env = programEnv(dataDir, { display: true });
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const script = path.join(out, "click-stitch.workflow");
fs.writeFileSync(
  script,
  [
    'wait "New"',
    `answer ${logo}`,
    'click "Auto-digitize artwork"',
    'wait "Auto-digitize" 5',
    "key Escape",
    'wait-gone "Digitize artwork"',
    'click "Fill area"',
    "hold 0.15",
    'wait-gone "Reading the artwork…"',
    "click-at 0,-24",
    "hold 0.15",
    'wait "Made a fill from the artwork. Shift-click adds to it, Alt-click sews in the same thread" 10',
    "click-at 0,2",
    "hold 0.15",
    "expect objects 2",
    "hold 90",
    "",
  ].join("\n"),
);

const run = await startWindow(tavelo, dataDir, env, {
  TAVELO_WINDOW: "1280x800",
  TAVELO_WORKFLOW: script,
  TAVELO_WORKFLOW_LOG: path.join(out, "click-stitch.log"),
});
const { child, ended } = run;

const client = new Client({ name: "check-click-stitch", version: "1.0.0" });
const transport = new StdioClientTransport({ command: tavelo, args: ["mcp", "--window"], env, stderr: "pipe" });
await client.connect(transport);
const view = async (name) => JSON.parse(textOf(await client.callTool({ name, arguments: {} })));
// "#rrggbb" as [r, g, b].
const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
try {
  let objects = null;
  let last = null;
  const deadline = Date.now() + 90_000;
  while (Date.now() < deadline && objects === null) {
    const v = await view("inspect_objects").catch(() => undefined);
    if (v) last = v;
    if ((v?.objects ?? []).length >= 2) objects = v.objects;
    else await sleep(200);
  }
  check(objects !== null, `the two clicks made no objects: ${JSON.stringify(last)?.slice(0, 400)}; ${run.output.slice(0, 400)}`);
  if (objects) {
    check(objects.length === 2, `two clicks, one object each: ${JSON.stringify(objects).slice(0, 400)}`);
    check(objects.every((o) => o.stitch_type !== "Run" && o.kind === "shape"),
          `each click made a fill: ${JSON.stringify(objects.map((o) => [o.kind, o.stitch_type]))}`);
    const design = await view("inspect_design");
    const threads = design.threads ?? [];
    const [star, disc] = objects.map((o) => threads.find((t) => t.index === o.thread));
    check(star && disc && star.index !== disc.index, `the star and the disc share a thread: ${JSON.stringify(threads)}`);
    if (star && disc) {
      const [sr, sg, sb] = rgb(star.colour);
      const [dr, dg, db] = rgb(disc.colour);
      check(sr > 2 * sg && sr > 2 * sb, `the star's thread is not red: ${JSON.stringify(star)}`);
      check(dr > 2 * db && dg > 2 * db, `the disc's thread is not yellow: ${JSON.stringify(disc)}`);
    }
  }
} catch (e) {
  check(false, `${e?.stack ?? e}`);
} finally {
  await client.close().catch(() => {});
  child.kill("SIGTERM");
  await ended;
}
finish("what click-to-stitch made reaches the objects and design views");
