#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a while: the machine-file
# readers (one target each, and one for large files of every format), the SVG artwork
# import, the JSON text layer, the theme readers, the design-file loader, loading and saving
# design files on disk, the command library's readers (key chords, saved shortcuts, command params,
# search queries), the readers of typed numbers and expressions of fields, the stitch-font readers,
# the command line's arguments, the production records of the library file (palettes, styles,
# fabrics, patch templates), the whole library file, palette CSV text, the linked offsets and
# shape operations of a loaded design, inserting a loaded design into an open one, the artwork
# image reader, the Ink/Stitch font import, the window memory file, what a person types into the
# toolkit's text edit and drag value, the command palette's query, a text field's edit menu and the tab strip's picks, the file URIs a desktop
# portal answers, the window's session file, and agent
# control's readers (a connection's input, current.json, method params, the client's reply lines),
# the MCP server's input lines and its test of tool arguments, the workflow script parser and the
# signed update feed, the update switches file and the legacy update feed with its cache.
#   fuzz/run.sh [seconds per target, default 120] [target ...]; FUZZ_BUILD names the build folder,
#   FUZZ_JOBS the build's parallel jobs (8), FUZZ_TIMEOUT_FACTOR stretches every hang limit on a
#   busy machine (1)
#   (targets: dst dsb exp pes pec jef machine svg json theme design_file legacy project_file commands expressions
#   stitch_font outline_font arguments palette library palette_csv links clipboard image inkstitch_font bench_case gui_memory gui_input file_uri typed_text control_input control_discovery control_params mcp_lines mcp_arguments control_replies session workflow_script staging update_feed update_settings update_legacy update_pending; all of them
#   when none is named)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
data="$here/../tests/data"
build="${FUZZ_BUILD:-$here/../build-fuzz}"
seconds="${1:-120}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] ||
  targets=(dst dsb exp pes pec jef machine svg json theme design_file legacy project_file commands expressions stitch_font
           outline_font arguments palette library palette_csv links clipboard image inkstitch_font bench_case gui_memory gui_input
           file_uri typed_text control_input control_discovery control_params mcp_lines mcp_arguments control_replies session
           workflow_script staging update_feed update_settings update_legacy update_pending)
# clang 16 with its fuzzer runtime, from the set-up script like every other package.
"$here/../scripts/install-deps.sh" --fuzz
cxx="$(command -v clang++-16 || command -v clang++)"
# Reports with file and line: clang 16's runtime does not find the unversioned symbolizer itself.
ASAN_SYMBOLIZER_PATH="${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer-16 || command -v llvm-symbolizer-14 ||
  command -v llvm-symbolizer || true)}"
export ASAN_SYMBOLIZER_PATH
# The whole tree with -DTAVELO_FUZZ=ON: the targets link the same libraries as the program.
# Several runs started side by side take turns at the build.
mkdir -p "$build"
(
  flock 9
  cmake -S "$here/.." -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVELO_FUZZ=ON >/dev/null
  extra=()
  [[ " ${targets[*]} " == *" image "* ]] && extra=(image_seeds)
  cmake --build "$build" -j "${FUZZ_JOBS:-8}" --target "${targets[@]/%/_fuzz}" "${extra[@]}"
) 9>"$build/.build-lock"

# Seeds copied from the test data, never changed there. A design body is also wrapped in
# the envelope so that the fuzzer starts from a whole file that loads.
seed() {
  local target="$1" corpus="$2"
  case "$target" in
    json | design_file | project_file)
      for f in "$data"/design/*.json "$data"/design-files/*; do
        cp -n "$f" "$corpus/" 2>/dev/null || true
      done
      for f in "$data"/design/*.json; do
        local wrapped="$corpus/envelope-$(basename "$f")"
        [ -e "$wrapped" ] ||
          { printf '{"format":"tessivane","version":9,"design":'; cat "$f"; printf '}'; } >"$wrapped"
      done
      ;;
    links | clipboard)
      # The design seeds, and one whose two linked objects follow each other.
      cp -n "$data"/design/*.json "$data"/design-files/*.tavel "$corpus/" 2>/dev/null || true
      [ -e "$corpus/cycle.json" ] || python3 - "$data/design/every_record.json" "$corpus/cycle.json" <<'PY'
import json, sys
design = json.load(open(sys.argv[1]))
objects = design["objects"]
link = next(o["link"] for o in objects if o.get("link"))
objects[0]["link"] = dict(link, source=objects[1]["id"])
objects[1]["link"] = dict(link, source=objects[0]["id"])
json.dump(design, open(sys.argv[2], "w"))
PY
      ;;
    legacy)
      # Version-1 files only: the envelopes are skipped by the target anyway.
      cp -n "$data"/design-files/v1-*.json "$corpus/" 2>/dev/null || true
      ;;
    machine)
      python3 "$here/machine_seeds.py" "$data/formats" "$corpus"
      ;;
    svg)
      cp -n "$data"/formats/svg/*.svg "$data"/formats/svg/*.svgz "$corpus/" 2>/dev/null || true
      ;;
    palette)
      # The built-in document, and one record of each kind the library file holds.
      cp -n "$here/../src/production/richword.json" "$corpus/" 2>/dev/null || true
      [ -e "$corpus/palette.json" ] || printf '%s' '{"name":"P","brand":"B","threads":[{"code":"0070","name":"N","rgb":[1,2,3],"series":"S","note":"n"}],"notes":""}' >"$corpus/palette.json"
      [ -e "$corpus/fabric.json" ] || printf '%s' '{"name":"F","pull_comp":0.5,"density":1.25,"extra_underlay":true,"topping":false,"stabilizer":"S","notes":"N"}' >"$corpus/fabric.json"
      [ -e "$corpus/patch.json" ] || printf '%s' '{"name":"R","spec":{"kind":"Ellipse","sides":6,"points":5,"inner":0.4,"curved":false},"width":76.0,"height":76.0,"border":4.0,"precut":true,"corner_radius":6.0,"merrow":"Rope"}' >"$corpus/patch.json"
      [ -e "$corpus/style.json" ] || printf '%s' '{"name":"S","style":"Satin","params":{"width":4.0,"spacing":0.35,"underlay":[{"kind":"Edge","inset":0.4,"spacing":2.0,"angle":0.0,"stitch_len":2.5}],"merrow":{"look":"Rope","lean":30.0,"padding":2,"overhang":0.3}}}' >"$corpus/style.json"
      ;;
    library)
      # The default file, and one with every key set.
      [ -e "$corpus/default.json" ] || printf '%s' '{"palettes":[],"units":"Millimetres","xy_reference":4,"snap_grid":true}' >"$corpus/default.json"
      [ -e "$corpus/full.json" ] || printf '%s' '{"palettes":[{"name":"P","brand":"B","threads":[{"code":"1","name":"N","rgb":[1,2,3]}],"notes":""}],"fabrics":[{"name":"F","pull_comp":0.5,"density":1.25,"extra_underlay":true,"topping":false,"stabilizer":"S","notes":"N"}],"styles":[],"patches":[],"hoops":[{"name":"H","width":100.0,"height":100.0,"shape":"Round"}],"needles":["1",""],"stitch_fonts":["/f"],"palette_fixes":[{"palette":"Janome (JEF chart)","code":"002","name":"n","rgb":[4,5,6]}],"units":"Inches","setup_done":true,"chart":"Janome (JEF chart)","appearance":"Dark","recent":["/a.tavel"],"check_updates":false,"skipped_version":"1.0","xy_reference":12,"snap_grid":false,"snap_points":true,"snap_objects":true,"snap_hoop":true,"snap_guides":true,"snap_art":true,"distances":true,"show_guides":false,"appearance.theme":"t","appearance.accent":3,"navigation.zoom_speed":1.5,"shortcuts.keys":"{}","agents.enabled":true}' >"$corpus/full.json"
      [ -e "$corpus/array.json" ] || printf '%s' '[[],[],[],[],[],["7"],[],[],"Inches",true,"Richword"]' >"$corpus/array.json"
      ;;
    gui_memory)
      [ -e "$corpus/memory.json" ] || printf '%s' '{"format":"zorl-gui-memory/1","window":{"x":-10.5,"y":20,"width":1440,"height":920,"maximized":false},"values":{"0123456789abcdef":[240.5,{"split":0.25}],"f0e37e6ff4cc59a2":"left"}}' >"$corpus/memory.json"
      ;;
    gui_input)
      # Settings, then typed text, a paste, Tab and Enter, a press and a release.
      [ -e "$corpus/typing" ] || printf '\005\000\003abc\001\002x\303\251\062\000\002\000\003\010\004\000\005\000' >"$corpus/typing"
      ;;
    file_uri)
      # A plain answer, one with escapes and a host, and one the portal should never send.
      [ -e "$corpus/plain" ] || printf '%s' 'file:///home/ann/Designs/rose.tavel' >"$corpus/plain"
      [ -e "$corpus/escaped" ] || printf '%s' 'file://localhost/home/ann/My%20Designs/r%C3%B6se%2e.dst' >"$corpus/escaped"
      [ -e "$corpus/other" ] || printf '%s' 'sftp://nas/share/a%00b?x#y' >"$corpus/other"
      ;;
    typed_text)
      # Selection 1..4, Cut, then a query and the field's text.
      [ -e "$corpus/cut" ] || printf '\001\004\000ExPo\nh\303\251llo w\303\266rld' >"$corpus/cut"
      [ -e "$corpus/pick" ] || printf '\377\000\002tab:18446744073709551616\nSatin' >"$corpus/pick"
      ;;
    control_input)
      # A first byte that picks the read sizes and the limit, then request lines.
      [ -e "$corpus/hello" ] || printf '\047{"id":1,"method":"control.hello","token":"ab"}\n{"id":"x","method":"state.design","params":null}\r\n\n' >"$corpus/hello"
      [ -e "$corpus/bad" ] || printf '\201[1]\n{"method":7}\n\377\376{"token":"t","token":"u"}\n' >"$corpus/bad"
      ;;
    control_discovery)
      [ -e "$corpus/current.json" ] || printf '%s' '{"app":"tavelo","pid":4242,"port":27920,"started":1765900000,"version":"0.11.0"}' >"$corpus/current.json"
      ;;
    control_params)
      for seed in '{"query":"open","limit":2}' '{"limit":0}' '{"query":" file.open "}' '{"id":"file.open","params":{"path":"a"}}' \
        '{"id":"machine.send","params":{"copies":2}}' '{"id":"view.zoom","params":null}'; do
        [ -e "$corpus/seed-$(printf '%s' "$seed" | md5sum | cut -c1-8)" ] || printf '%s' "$seed" >"$corpus/seed-$(printf '%s' "$seed" | md5sum | cut -c1-8)"
      done
      ;;
    control_replies)
      # An awaited-id byte, then a reply, an event, a stale reply and a refusal without an id.
      [ -e "$corpus/reply" ] || printf '\001{"id":1,"ok":true,"result":{"app":"tavelo","protocol":1}}' >"$corpus/reply"
      [ -e "$corpus/event" ] || printf '\002{"event":"job.changed","params":{"id":"1"}}' >"$corpus/event"
      [ -e "$corpus/stale" ] || printf '\003{"id":99,"ok":true}' >"$corpus/stale"
      [ -e "$corpus/refusal" ] || printf '\377{"error":"request too large","ok":false}' >"$corpus/refusal"
      ;;
    mcp_lines)
      # A session of a client: the handshake, a listing, calls good and bad, a batch, a per-request version.
      [ -e "$corpus/session" ] || printf '%s\n' '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}}' \
        '{"jsonrpc":"2.0","method":"notifications/initialized"}' '{"id":2,"method":"tools/list"}' \
        '{"id":3,"method":"tools/call","params":{"name":"inspect","arguments":{"what":"ui"}}}' \
        '{"id":4,"method":"tools/call","params":{"name":"call_command","arguments":{"id":"a","n":2.0}}}' \
        '[{"id":5,"method":"ping"},{"method":"ping"},7,{"id":6,"result":{}}]' \
        '{"id":7,"method":"server/discover","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28"}}}' >"$corpus/session"
      [ -e "$corpus/odd" ] || printf '\007[]\n\r\n{"id":1}\n\377\n{"id":null,"method":"tools/call","params":{"name":"open","arguments":{"x":1,"y":[]}}}' >"$corpus/odd"
      ;;
    mcp_arguments)
      # A first byte that picks text or grown values, then a schema and arguments, a line each.
      [ -e "$corpus/text" ] || printf '\000{"type":"object","properties":{"what":{"type":"string","enum":["ui","commands"]},"limit":{"type":["integer","null"]}},"required":["what"],"additionalProperties":false}\n{"what":"ui","limit":5.0}' >"$corpus/text"
      [ -e "$corpus/grown" ] || printf '\003\007\003\001\007\002\005\007\001\016\005\012' >"$corpus/grown"
      ;;
    bench_case)
      [ -e "$corpus/object.json" ] || printf '%s' '{"artwork":"a.png","truth":"t.png","width_mm":80.5,"palette":[[1,2,3],[250,250,250]],"background":1,"tips":[[10.5,3]],"kind":"logo","drop":[[255,255,255]]}' >"$corpus/object.json"
      [ -e "$corpus/array.json" ] || printf '%s' '["a.png",null,40,[[0,0,0]]]' >"$corpus/array.json"
      ;;
    session)
      # Two files in tab order with the second in front, only untitled work, and no "front".
      [ -e "$corpus/two.json" ] || printf '{\n  "files": [\n    "/home/ann/rose.tavel",\n    "r\\u00f6se.qdx"\n  ],\n  "front": 1\n}' >"$corpus/two.json"
      [ -e "$corpus/untitled.json" ] || printf '%s' '{"files":[],"front":null}' >"$corpus/untitled.json"
      [ -e "$corpus/bare.json" ] || printf '%s' '{"other":true,"files":["a"]}' >"$corpus/bare.json"
      ;;
    staging)
      [ -e "$corpus/tabs.txt" ] || printf '%s' 'bordered-patch*,routed-logo!' >"$corpus/tabs.txt"
      [ -e "$corpus/dialog.txt" ] || printf '%s' 'updates:downloading' >"$corpus/dialog.txt"
      [ -e "$corpus/number.txt" ] || printf '%s' '+18446744073709551615' >"$corpus/number.txt"
      ;;
    update_feed)
      # Payloads the target signs: a release and a pack that pass, and a feed document.
      local sha
      sha="$(printf '%064d' 0)"
      [ -e "$corpus/release.json" ] || printf '{"kid":"fz","v":1,"kind":"release","version":"1.2.3","date":5,"channel":"stable","platform":"linux-x64","url":"https://dl.example.org/1.2.3/t.zip","size":7,"sha256":"%s","min_os":"12","notes":"n","min_auto":null}' "$sha" >"$corpus/release.json"
      [ -e "$corpus/pack.json" ] || printf '{"kid":"fz","v":1,"kind":"pack","id":"p","version":"2.0","url":"https://dl.example.org/packs/p/2.0/p.zip","sha256":"%s","size":7}' "$sha" >"$corpus/pack.json"
      [ -e "$corpus/feed.json" ] || printf '{"releases":["eyJraWQiOiJmeiJ9.AAAA",1],"packs":[null]}' >"$corpus/feed.json"
      ;;
    update_settings)
      # Both forms of the switches file, one with a key given twice.
      [ -e "$corpus/object.json" ] || printf '%s' '{"auto_check":false,"auto_download":true,"install_on_quit":false,"other":[1]}' >"$corpus/object.json"
      [ -e "$corpus/array.json" ] || printf '%s' '[false,true]' >"$corpus/array.json"
      [ -e "$corpus/twice.json" ] || printf '%s' '{"auto_check":false,"auto_check":true}' >"$corpus/twice.json"
      ;;
    update_legacy)
      # A cache file, and feed payloads the target signs: every field, a Mac universal file.
      local sha
      sha="$(printf '%064d' 0)"
      [ -e "$corpus/cache.json" ] || printf '%s' '{"checked":1736035200,"token":"eyJraWQiOiJmeiJ9.AAAA"}' >"$corpus/cache.json"
      [ -e "$corpus/feed.json" ] || printf '{"kid":"fz","v":1,"kind":"feed","iat":5,"app":{"version":"1.2.3","url":"https://example.org/get","notes":"n","date":"2025-1-5","released":null,"min_auto":"1.0.0","files":{"linux-x64":{"url":"https://dl.example.org/1.2.3/t.tar.gz","sha256":"%s","size":7}}},"packs":{"p":"2.0"}}' "$sha" >"$corpus/feed.json"
      [ -e "$corpus/mac.json" ] || printf '{"kid":"fz","v":1,"kind":"feed","iat":5,"app":{"version":"2.0.0","url":"u","released":86400,"files":{"macos-universal":{"url":"https://dl.example.org/2.0.0/t.dmg","sha256":"%s","size":1},"macos-aarch64":{"url":"https://dl.example.org/2.0.0/../x","sha256":"%s","size":1}}}}' "$sha" "$sha" >"$corpus/mac.json"
      ;;
    update_pending)
      # A record as the old copy writes it, an empty one, one with keys of its own, one with a repeated key.
      [ -e "$corpus/written.json" ] || printf '%s' '{"version":"1.2.0","from":"1.1.0","failed":null,"notes":"Faster.\nFixes."}' >"$corpus/written.json"
      [ -e "$corpus/empty.json" ] || printf '%s' '{}' >"$corpus/empty.json"
      [ -e "$corpus/extra.json" ] || printf '%s' '{"failed":"rolled back","other":[1,{"a":null}],"notes":"caf\u00e9"}' >"$corpus/extra.json"
      [ -e "$corpus/twice.json" ] || printf '%s' '{"version":"1","version":"2"}' >"$corpus/twice.json"
      ;;
    workflow_script)
      # The window tests' own scripts.
      cp -n "$here/../tests/workflows/"* "$corpus/" 2>/dev/null || true
      ;;
    palette_csv)
      [ -e "$corpus/hex.csv" ] || printf 'code,name,hex\r\n0070,Red,#a01020\r\n002,Black,##000000\r\n' >"$corpus/hex.csv"
      [ -e "$corpus/rgb.csv" ] || printf '\357\273\277"1", "Blue" ,+0,007,255\n\n2,,#+a0102' >"$corpus/rgb.csv"
      ;;
    commands)
      # One input a line: chords, params and queries.
      local n=0 line
      while IFS= read -r line; do
        n=$((n + 1))
        [ -e "$corpus/seed-$n" ] || printf '%s' "$line" >"$corpus/seed-$n"
      done <"$here/commands_seeds.txt"
      ;;
    theme)
      # One layer with every part, and the tab colours.
      printf '%s' '{"colors":{"accent":"#2678da","panel":["#ffffff80"],"icon_fill":"#000000"},"radii":{"radius_sm":4,"control_radius":32},"borders":{"secondary":{"width":1,"color":"#00000040","pattern":"dotted"},"primary_inset":{"width":1,"color":"#000000","gap":2},"bevel":{"width":1,"highlight":"#ffffff","light":"#eeeeee","shadow":"#888888","dark_shadow":"#000000"}},"icon_palette":{"ink":"#101010","solid":["#010101","#020202","#030303"]}}' \
        >"$corpus/layer.json"
      printf '%s' '{"a":{"panel":"#ffffff","viewport_top":" #000000 ","viewport_bottom":"#00000080"},"sketch":{}}' >"$corpus/tabs.json"
      # Options of every kind with overlays that test them, in a whole document.
      printf '%s' '{"format":"zorl-theme/1","order":1,"provenance":"p","name":"Fuzz","base":"dark","requires":3,"tabs":{"MODEL":{"panel":"#10203080"}},"options":[{"id":"accent","type":"accent","swatches":["own","#ff0000",{"hue":250,"vividness":55},{"colour":"#123456","colors":{"hover":"#010203"}}],"custom":{"hue":[300,60],"lightness":[0.3,0.5]},"default":"custom","pin":["chip"],"floors":{"mark":4.5}},{"id":"opacity","type":"range","default":80},{"id":"tab_colours","type":"bool","default":true},{"id":"tab_fade_ms","type":"range","default":200},{"id":"contrast","type":"choice","default":"soft","values":[{"id":"soft","label":{"en":"Soft"}},{"id":"hard","label":{}}]},{"id":"b","type":"range","min":60,"max":120,"default":100,"step":1,"unit":"%","effect":"surface_brightness","parent":"tab_colours"}],"overlays":[{"when":{"opt":"contrast","eq":"hard"},"colors":{"text":"#ffffff"}},{"when":{"opt":"b","gte":90,"lte":110},"radii":{"radius_sm":2}},{"when":{"opt":"accent","eq":2}}]}' \
        >"$corpus/options.json"
      ;;
    expressions)
      # One entry a line, after a byte that picks the field's settings.
      local m=0 entry modes="#&+5?@ACFHKOQRWZ^_acfhkoqrwz"
      while IFS= read -r entry; do
        m=$((m + 1))
        [ -e "$corpus/seed-$m" ] || printf '%s%s' "${modes:$((m % ${#modes})):1}" "$entry" >"$corpus/seed-$m"
      done <"$here/expressions_seeds.txt"
      ;;
    stitch_font)
      # One seed per reader: a font.json, a vector letter, a name, a DST letter.
      [ -e "$corpus/seed-meta" ] || printf '\000{"name":"A","cap_height_mm":10,"space_mm":null,"baselines":{"U+0067":2.5}}' >"$corpus/seed-meta"
      [ -e "$corpus/seed-vector" ] ||
        printf '\001{"pieces":[{"shape":{"Satin":{"left":[{"x":0,"y":0}],"right":[{"x":1,"y":0}],"rungs":[]}},"style":"Satin","params":{}}]}' >"$corpus/seed-vector"
      [ -e "$corpus/seed-name" ] || printf '\002U+00e9.DST' >"$corpus/seed-name"
      [ -e "$corpus/seed-dst" ] || { printf '\003\001'; cat "$data/formats/small.dst"; } >"$corpus/seed-dst" 2>/dev/null || true
      ;;
    outline_font)
      # Small cuts of the built-in font that keep its outlines, character map, GPOS and
      # kern tables, made with fontTools when it is there.
      local font="$here/../.cache/fonts/node_modules/ubuntu-fontface/fonts/original-pack/Ubuntu-L.ttf" text py=python3
      python3 -c 'import fontTools' 2>/dev/null || py=/usr/bin/python3
      for text in "AV" "To," "o"; do
        local out="$corpus/subset-$(printf '%s' "$text" | md5sum | cut -c1-8).ttf"
        [ -e "$out" ] || "$py" -m fontTools.subset "$font" --text="$text" --layout-features='*' --no-hinting \
          --drop-tables+=DSIG,LTSH,VDMX,hdmx,gasp,name,post --output-file="$out" 2>/dev/null || true
      done
      # The built-in font's own GPOS and kern tables, for the table reader fed directly.
      "$py" -c 'import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
for tag in ("GPOS", "kern"):
    if tag in font.reader:
        open(sys.argv[2] + "/table-" + tag.lower(), "wb").write(font.reader[tag])' "$font" "$corpus" 2>/dev/null || true
      ;;
    image)
      # A small picture in every format the reader takes, from the system's encoders.
      "$build/fuzz/image_seeds" "$corpus"
      ;;
    inkstitch_font)
      cp -n "$data"/fontgen/*.svg "$corpus/" 2>/dev/null || true
      # The same drawing after a font.json with advances and kerning pairs.
      for f in "$data"/fontgen/*.svg; do
        { printf '%s\0' '{"name":"Seed","horiz_adv_x":{"A":120,"B":90},"horiz_adv_x_default":100,"kerning_pairs":{"A B":12,"B A":-4}}'
          cat "$f"; } >"$corpus/with-meta-$(basename "$f")"
      done
      ;;
    arguments)
      for seed in "1280x800" " 1e3 x 7.5e2 " "-2.5e1" "convert\0a.DST\0b.pes" "digitize\0--colors\0inf"; do
        printf '%b' "$seed" >"$corpus/seed-$(printf '%s' "$seed" | md5sum | cut -c1-8)"
      done
      ;;
    *)
      # The golden file of the format, so that the fuzzer starts from a valid file.
      cp -n "$data/formats/small.$target" "$corpus/" 2>/dev/null || true
      ;;
  esac
}

for target in "${targets[@]}"; do
  corpus="$build/corpus-$target"
  mkdir -p "$corpus"
  seed "$target" "$corpus"
  options=(-max_len=4096)
  case "$target" in
    json | design_file | legacy | project_file | links | bench_case | gui_memory | control_discovery | control_params | control_replies)
      options=(-max_len=16384 -dict="$here/design.dict") ;;
    theme) options=(-max_len=16384 -dict="$here/theme.dict") ;;
    palette | library) options=(-max_len=32768) ;;
    outline_font) options=(-max_len=131072) ;;
    commands) options=(-max_len=4096 -dict="$here/commands.dict") ;;
    workflow_script) options=(-max_len=4096 -dict="$here/workflow.dict") ;;
    mcp_lines | mcp_arguments) options=(-max_len=8192 -dict="$here/mcp.dict") ;;
    # Room for the large seeds: 2^31 / 2047 of PEC's longest moves take 4.2 MB.
    machine) options=(-max_len=8388608) ;;
    svg) options=(-max_len=16384 -dict="$here/svg.dict") ;;
    inkstitch_font) options=(-max_len=16384 -dict="$here/inkstitch_font.dict") ;;
  esac
  echo "== $target"
  # A design text taking over a second is a finding: the sanitizers get twice that before
  # the input counts as a hang, and every input slower than a second is named.
  timeout=10
  case "$target" in
    json | theme | design_file | legacy | project_file | gui_memory) timeout=2 ;;
    # Writing 2^31 of long moves with DST's short ones takes some 20 s under the sanitizers.
    machine) timeout=60 ;;
  esac
  timeout=$((timeout * ${FUZZ_TIMEOUT_FACTOR:-1}))
  # The disk target's saves sync every file; in memory that costs nothing.
  tmp="${TMPDIR:-/tmp}"
  [[ "$target" = project_file || "$target" = control_discovery ]] && [ -w /dev/shm ] && tmp=/dev/shm
  (cd "$build" && TMPDIR="$tmp" "./fuzz/${target}_fuzz" -max_total_time="$seconds" "${options[@]}" -timeout="$timeout" \
      -report_slow_units=1 -rss_limit_mb=2048 -malloc_limit_mb=512 -print_final_stats=1 "$corpus")
done
