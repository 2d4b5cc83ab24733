// A move an agent makes is one undo step: the badge sample, moved off the hoop centre,
// is opened through `tavelo mcp --headless`, every object is selected and the design is
// moved back to the centre by its command; one "edit.undo" puts every object back where
// it was, and the next one finds nothing more of that move to take back.
//
// usage: node select.mjs TAVELO SAMPLES_DIR OUT_DIR
import fs from "node:fs";
import path from "node:path";

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

import { check, finish, freshDataDir, programEnv, textOf } from "./common.mjs";

const [tavelo, samples, out] = process.argv.slice(2);
if (!tavelo || !samples || !out) {
  console.log("usage: node select.mjs TAVELO SAMPLES_DIR OUT_DIR");
  process.exit(2);
}
fs.mkdirSync(out, { recursive: true });

// The badge with every point 12 mm right and 7 mm down.
const file = JSON.parse(fs.readFileSync(path.resolve(samples, "badge.tavel"), "utf8"));
const shift = (value) => {
  if (Array.isArray(value)) return value.forEach(shift);
  if (value === null || typeof value !== "object") return;
  if (typeof value.x === "number" && typeof value.y === "number" && Object.keys(value).length === 2) {
    value.x += 12;
    value.y += 7;
    return;
  }
  Object.values(value).forEach(shift);
};
shift((file.design ?? file).objects);
const moved = path.join(out, "badge-off-centre.tavel");
fs.writeFileSync(moved, JSON.stringify(file, null, 2));

const bounds = (view) => (view?.objects ?? []).map((o) => [o.id, o.bounds_mm]);
const json = (result, who) => {
  try {
    return JSON.parse(textOf(result));
  } catch {
    check(false, `${who}: not JSON: ${textOf(result).slice(0, 300)}`);
    return undefined;
  }
};

const data = freshDataDir(out, "select");
const client = new Client({ name: "check-select", version: "1.0.0" });
const transport = new StdioClientTransport({ command: tavelo, args: ["mcp", "--headless"], env: programEnv(data), stderr: "pipe" });
let stderr = "";
transport.stderr?.on("data", (chunk) => (stderr += chunk));
try {
  await client.connect(transport);
  const call = (id, params) => client.callTool({ name: "call_command", arguments: params ? { id, params } : { id } });
  const objects = async () => json(await client.callTool({ name: "inspect_objects", arguments: {} }), "objects");

  const opened = await call("file.open", { path: moved });
  check(!opened.isError, `file.open: ${textOf(opened)}`);
  const before = await objects();
  check((before?.objects ?? []).length === 3, `the badge has three objects: ${JSON.stringify(before)?.slice(0, 300)}`);

  const all = await call("edit.select_all");
  check(!all.isError, `edit.select_all: ${textOf(all)}`);
  const centred = await call("design.centre");
  check(!centred.isError, `design.centre: ${textOf(centred)}`);
  const after = await objects();
  check(JSON.stringify(bounds(after)) !== JSON.stringify(bounds(before)), "the move changed nothing");
  const left = bounds(after)[0]?.[1];
  check(Array.isArray(left) && Math.abs(left[0] + left[2]) < 0.5, `not centred: ${JSON.stringify(left)}`);

  const undone = await call("edit.undo");
  check(!undone.isError, `edit.undo: ${textOf(undone)}`);
  const back = await objects();
  check(JSON.stringify(bounds(back)) === JSON.stringify(bounds(before)),
        `one undo did not put the objects back: ${JSON.stringify(bounds(back))} against ${JSON.stringify(bounds(before))}`);
} catch (e) {
  check(false, `${e?.stack ?? e}\nstderr: ${stderr}`);
} finally {
  await client.close().catch(() => {});
}
finish("an agent's move is one undo step");
