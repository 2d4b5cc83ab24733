#!/usr/bin/env bash
# Writes the SVG import fixtures: small source drawings below, each opened, edited and
# saved by Inkscape (Debian package inkscape; only needed to remake the fixtures), so
# that the tests read files as another program writes them.
#   tests/data/formats/svg/make_fixtures.sh
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# inkscape <source name> <actions> <output name>
ink() {
  inkscape --actions="$2;export-filename:$here/$3;export-do" "$tmp/$1" >/dev/null 2>&1
}

# Basic shapes, one colour each, on a 100 × 60 mm page (one user unit is 1 mm).
cat >"$tmp/shapes.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="60mm" viewBox="0 0 100 60">
  <rect id="rect" x="5" y="5" width="20" height="10" rx="2" fill="#ff0000"/>
  <circle id="circle" cx="40" cy="10" r="5" fill="#00ff00"/>
  <ellipse id="ellipse" cx="60" cy="10" rx="8" ry="4" fill="#0000ff"/>
  <line id="line" x1="5" y1="30" x2="25" y2="30" stroke="#ff00ff" stroke-width="0.5"/>
  <polyline id="polyline" points="30,30 40,40 50,30" fill="none" stroke="#00ffff" stroke-width="0.5"/>
  <polygon id="polygon" points="60,30 80,30 70,45" fill="#ffff00"/>
</svg>
SVG
# Inkscape keeps the basic shapes; a second copy has them turned into its own path data
# (relative commands, arcs, shorthands).
ink shapes.svg "select-all" shapes.svg
ink shapes.svg "select-all;object-to-path" shapes-as-paths.svg

# Transforms: groups nested three deep, each with its own transform, and a skewed square.
cat >"$tmp/transforms.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="100mm" viewBox="0 0 100 100">
  <g id="outer" transform="translate(50 50)">
    <g id="middle" transform="rotate(90)">
      <g id="inner" transform="scale(2)">
        <rect id="square" x="0" y="0" width="10" height="5" fill="#ff0000"/>
      </g>
    </g>
  </g>
  <rect id="skewed" x="10" y="10" width="10" height="10" fill="#0000ff" transform="matrix(1 0 0.5 1 0 0)"/>
</svg>
SVG
ink transforms.svg "select-by-id:outer;transform-translate:0,0" transforms.svg

# Arcs: a half disc and a quarter-circle stroke drawn with arc commands.
cat >"$tmp/arcs.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="100mm" viewBox="0 0 100 100">
  <path id="half" d="M 10 50 A 20 20 0 0 1 50 50 Z" fill="#ff0000"/>
  <path id="quarter" d="M 60 50 a 30 30 0 0 0 30 -30" fill="none" stroke="#000000" stroke-width="0.5"/>
</svg>
SVG
ink arcs.svg "select-all;transform-translate:0,0" arcs.svg

# Styles through groups: a layer with a fill, a group that changes the stroke, a child
# that overrides the fill in its style, an even-odd ring, a hidden layer, an invisible path.
cat >"$tmp/styles.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"
     width="100mm" height="100mm" viewBox="0 0 100 100">
  <g id="layer1" inkscape:groupmode="layer" inkscape:label="Shapes" style="fill:#ff0000;stroke:none">
    <rect id="inherits" x="0" y="0" width="10" height="10"/>
    <g id="stroked" style="stroke:#0000ff;stroke-width:2">
      <rect id="both" x="20" y="0" width="10" height="10"/>
      <rect id="own-fill" x="40" y="0" width="10" height="10" fill="#000000" style="fill:#00ff00"/>
    </g>
    <path id="ring" d="M 0 20 h 30 v 30 h -30 z M 10 30 h 10 v 10 h -10 z" style="fill-rule:evenodd"/>
    <rect id="invisible" x="60" y="0" width="10" height="10" style="visibility:hidden"/>
  </g>
  <g id="layer2" inkscape:groupmode="layer" inkscape:label="Hidden" style="display:none">
    <rect id="hidden" x="80" y="0" width="10" height="10" fill="#000000"/>
  </g>
</svg>
SVG
ink styles.svg "select-by-id:inherits;transform-translate:0,0" styles.svg

# What is counted as skipped: a gradient fill, a text and an embedded image (a 1 × 1 PNG).
cat >"$tmp/skipped.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
     width="100mm" height="100mm" viewBox="0 0 100 100">
  <defs>
    <linearGradient id="fade"><stop offset="0" stop-color="#ff0000"/><stop offset="1" stop-color="#0000ff"/></linearGradient>
  </defs>
  <rect id="gradient" x="0" y="0" width="20" height="20" fill="url(#fade)"/>
  <text id="words" x="30" y="10" style="font-size:8px;fill:#000000">Hi</text>
  <image id="picture" x="60" y="0" width="10" height="10" xlink:href="data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg=="/>
</svg>
SVG
ink skipped.svg "select-by-id:gradient;transform-translate:0,0" skipped.svg

# A compressed drawing, as Inkscape saves it with the .svgz extension.
ink shapes.svg "select-all" compressed.svgz

# Written here rather than by Inkscape: what no drawing program writes.
# A standard document type declaration, as older exporters put it before the root.
cat >"$here/doctype.svg" <<'SVG'
<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd">
<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="50mm" height="50mm" viewBox="0 0 50 50">
  <rect x="10" y="10" width="30" height="30" fill="#336699"/>
</svg>
SVG
# A title in Latin-1, which is not UTF-8.
printf '<?xml version="1.0" encoding="ISO-8859-1"?>\n<svg xmlns="http://www.w3.org/2000/svg"><title>caf\xe9</title><rect width="10" height="10"/></svg>\n' >"$here/latin1.svg"
# Ten levels of ten entity references: a billion "lol"s if the entities were expanded.
{
  printf '<?xml version="1.0"?>\n<!DOCTYPE svg [\n<!ENTITY lol "lol">\n'
  prev=lol
  for i in 1 2 3 4 5 6 7 8 9; do
    printf '<!ENTITY lol%s "' "$i"
    for _ in 1 2 3 4 5 6 7 8 9 10; do printf '&%s;' "$prev"; done
    printf '">\n'
    prev="lol$i"
  done
  printf ']>\n<svg xmlns="http://www.w3.org/2000/svg"><text>&lol9;</text></svg>\n'
} >"$here/billion-laughs.svg"
