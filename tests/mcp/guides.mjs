// An agent's view of the canvas's guides in a real window on the X server
// scripts/with-xvfb.sh starts: a design with two guides opened through `mcp --window`,
// and `inspect` "ui" listing each guide's knob by its spoken name with its place as the
// value, on the ruler band along the canvas's edge.
//
// usage: node guides.mjs TAVELO DESIGN OUT_DIR
import fs from "node:fs";
import path from "node:path";

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

import { check, decodePng, finish, windowDataDir, programEnv, textOf, startWindow } from "./common.mjs";

const [tavelo, designFile, out] = process.argv.slice(2);
if (!tavelo || !designFile || !out) {
  console.log("usage: node guides.mjs TAVELO DESIGN OUT_DIR");
  process.exit(2);
}
if (!process.env.DISPLAY) {
  console.log("guides.mjs: no display: run under scripts/with-xvfb.sh");
  process.exit(2);
}
const size = { width: 1440, height: 920 };
const dataDir = windowDataDir(out, "guides");
const env = programEnv(dataDir, { display: true });
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// The sample with a line down 10 mm right of the centre and one across 12.5 mm above it.
const design = JSON.parse(fs.readFileSync(designFile, "utf8"));
(design.design ?? design).guides = [{ down: true, at: 10 }, { down: false, at: -12.5 }];
fs.mkdirSync(out, { recursive: true });
const withGuides = path.join(out, "with-guides.tavel");
fs.writeFileSync(withGuides, JSON.stringify(design, null, 2));

const run = await startWindow(tavelo, dataDir, env, { TAVELO_WINDOW: `${size.width}x${size.height}` });
const { child, ended } = run;

const client = new Client({ name: "check-guides", version: "1.0.0" });
const transport = new StdioClientTransport({ command: tavelo, args: ["mcp", "--window"], env, stderr: "pipe" });
await client.connect(transport);
try {
  const opened = await client.callTool({ name: "call_command", arguments: { id: "file.open", params: { path: withGuides } } });
  check(!opened.isError, `file.open: ${textOf(opened)}`);
  await sleep(500);

  const ui = await client.callTool({ name: "inspect", arguments: { what: "ui" } });
  const controls = JSON.parse(textOf(ui)).controls ?? [];
  const canvas = controls.find((c) => c.name === "Design canvas");
  check(canvas !== undefined, `no control named "Design canvas": ${textOf(ui).slice(0, 400)}`);
  const down = controls.find((c) => c.name === "Guide, 10.0 mm right of centre");
  const across = controls.find((c) => c.name === "Guide, 12.5 mm above centre");
  check(down !== undefined, `no knob named "Guide, 10.0 mm right of centre": ${textOf(ui).slice(0, 600)}`);
  check(across !== undefined, `no knob named "Guide, 12.5 mm above centre"`);
  check(down?.value === "10.0 mm", `the line down's knob reads ${JSON.stringify(down?.value)}`);
  check(across?.value === "-12.5 mm", `the line across's knob reads ${JSON.stringify(across?.value)}`);
  if (canvas?.bounds && down?.bounds && across?.bounds) {
    // On the rulers: the knob of a line down on the top band, of a line across on the left.
    check(Math.abs(down.bounds[1] - canvas.bounds[1]) < 0.5 && Math.abs(down.bounds[3] - down.bounds[1] - 18) < 0.5,
          `the line down's knob stands at ${down.bounds}, the canvas at ${canvas.bounds}`);
    check(Math.abs(across.bounds[0] - canvas.bounds[0]) < 0.5 && Math.abs(across.bounds[2] - across.bounds[0] - 18) < 0.5,
          `the line across's knob stands at ${across.bounds}, the canvas at ${canvas.bounds}`);
  }
  const ruler = controls.find((c) => c.name === "Top ruler, drag a guide out of it");
  check(ruler !== undefined, "no top ruler to drag a guide out of");
} catch (e) {
  check(false, `${e?.stack ?? e}`);
} finally {
  await client.close().catch(() => {});
  child.kill("SIGTERM");
  await ended;
}
finish("the guides through an agent: each knob by its name and place");
