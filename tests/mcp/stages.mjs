// Stage groups and detached copies as an agent sees them through `tavelo mcp --headless`:
// two appliques selected and sewn stage by stage pause once at each stage for both instead
// of once each, and "Sew one after another" gives each its own pauses again; an array of four copies with the third
// skipped, detached, becomes the original plus one group of named clones per sewn copy,
// standing right after it and shifted by the copies' offsets.
//
// usage: node stages.mjs TAVELO DESIGNS_DIR OUT_DIR
import path from "node:path";

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

import { check, finish, freshDataDir, jsonOf, programEnv, textOf } from "./common.mjs";

const [tavelo, designs, out] = process.argv.slice(2);
if (!tavelo || !designs || !out) {
  console.log("usage: node stages.mjs TAVELO DESIGNS_DIR OUT_DIR");
  process.exit(2);
}
const env = programEnv(freshDataDir(out, "stages"));

const near = (a, b, within = 0.01) => Math.abs(a - b) < within;

const client = new Client({ name: "check-stages", version: "1.0.0" });
const transport = new StdioClientTransport({ command: tavelo, args: ["mcp", "--headless"], env, stderr: "pipe" });
let stderr = "";
transport.stderr?.on("data", (chunk) => (stderr += chunk));
try {
  await client.connect(transport);
  const call = async (id, params) => {
    const ran = await client.callTool({ name: "call_command", arguments: params ? { id, params } : { id } });
    check(!ran.isError && textOf(ran).startsWith(`Ran ${id}.`), `${id}: ${textOf(ran)}`);
  };
  const design = async (who) => jsonOf(await client.callTool({ name: "inspect_design", arguments: {} }), who);
  const objects = async (who) => jsonOf(await client.callTool({ name: "inspect_objects", arguments: {} }), who);

  // ---- two appliques sewn stage by stage ----
  await call("file.open", { path: path.resolve(designs, "two_appliques.tavel") });
  const apart = await design("two appliques");
  // Each applique pauses after its placement line and after its tack-down.
  check(apart?.stops === 4, `two appliques sewn one after another pause twice each: ${JSON.stringify(apart?.stops)}`);
  await call("edit.select_all");
  await call("object.stage_together");
  // Neither view holds a record of stage groups: the group shows in the sewing, one pause
  // after both placements and one after both tack-downs, and the objects stay as they
  // were, still selected.
  const staged = await design("staged");
  check(staged?.stops === 2, `staged appliques pause once a stage: ${JSON.stringify(staged?.stops)}`);
  check(staged?.saved === false, `staging is an unsaved change: ${JSON.stringify(staged?.saved)}`);
  const together = await objects("staged objects");
  check(JSON.stringify(together?.objects?.map((o) => [o.id, o.selected, o.stitch_type])) ===
          JSON.stringify([[1, true, "Applique"], [2, true, "Applique"]]),
        `staged objects: ${JSON.stringify(together?.objects)}`);
  await call("object.unstage");
  const unstaged = await design("unstaged");
  check(unstaged?.stops === 4, `unstaged appliques pause twice each again: ${JSON.stringify(unstaged?.stops)}`);

  // ---- an array's copies detached ----
  await call("file.open", { path: path.resolve(designs, "row_of_copies.tavel") });
  const before = await objects("array");
  check(before?.count === 2, `the array's original holds two objects: ${JSON.stringify(before?.objects)}`);
  await call("edit.select_all");
  await call("object.detach_copies");
  const after = await objects("detached");
  // Copies 2 and 4 are sewn (3 is skipped): each takes a group id, then its clones' ids.
  const expected = [
    [1, "Left square", null, 0],
    [2, "Right square", null, 0],
    [5, "Left square 2", 4, 30],
    [6, "Right square 2", 4, 30],
    [8, "Left square 4", 7, 90],
    [9, "Right square 4", 7, 90],
  ];
  const got = after?.objects ?? [];
  check(JSON.stringify(got.map((o) => [o.id, o.name, o.group])) ===
          JSON.stringify(expected.map(([id, name, group]) => [id, name, group])),
        `detached objects: ${JSON.stringify(got.map((o) => [o.id, o.name, o.group]))}`);
  check(JSON.stringify(after?.selected) === JSON.stringify(expected.map(([id]) => id)),
        `the original and every clone are selected: ${JSON.stringify(after?.selected)}`);
  // A clone's fill is sewn afresh where it stands: its rows' ends fall a little differently
  // across, so its box follows the offset within half a millimetre there, exactly down.
  const across = 0.5;
  const boxes = new Map((before?.objects ?? []).map((o) => [o.name, o.bounds_mm]));
  for (const [id, name, , shift] of expected) {
    const o = got.find((x) => x.id === id);
    const source = boxes.get(name.replace(/ \d$/, ""));
    const moved = o?.bounds_mm;
    check(Array.isArray(source) && Array.isArray(moved) &&
            near(moved[0], source[0] + shift, across) && near(moved[2], source[2] + shift, across) &&
            near(moved[1], source[1]) && near(moved[3], source[3]),
          `${name} stands ${shift} mm right of its original: ${JSON.stringify(moved)} from ${JSON.stringify(source)}`);
  }
} catch (e) {
  check(false, `client: ${e?.stack ?? e}\nstderr: ${stderr}`);
} finally {
  await client.close().catch(() => {});
}

finish("stage groups and detached copies through the headless server");
