"""Makes the interface fonts the program embeds, from the files npm installed.

  make_fonts.py OUT_DIR SANS_400 SANS_500 SANS_600 SANS_700 MONO SYMBOLS

The Plex files ship as WOFF only; the toolkit reads TrueType, so each is written out as
a plain .ttf (WOFF 1 is zlib, which fontTools reads without extra modules). The symbol
font (DejaVu Sans) is cut down to the code points of the interface ranges that some Plex
face lacks (the sans faces and the monospace face lack different ones), so that it costs a few kilobytes in every baked size instead of its full set.
It also writes fonts_stamp.h, their checksum. The ranges must stay those of zorl::look::fonts (text_ranges in fonts.cpp); the fonts
data test checks that every text family covers them.
"""

import hashlib
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# Latin-1 (without its control characters), general punctuation, the arrows, the minus sign, the key symbols (control,
# command, option, shift), the small triangle of disclosure rows and the capital delta.
RANGES = [(0x20, 0x7E), (0xA0, 0xFF), (0x2000, 0x206F), (0x2190, 0x2193), (0x2212, 0x2212), (0x2303, 0x2303),
          (0x2318, 0x2318), (0x2325, 0x2325), (0x21E7, 0x21E7), (0x25B8, 0x25B8), (0x0394, 0x0394)]


def main(argv):
    if len(argv) != 8:
        sys.exit(__doc__)
    out, sans, mono, symbols = argv[1], argv[2:6], argv[6], argv[7]
    os.makedirs(out, exist_ok=True)
    wanted = {c for lo, hi in RANGES for c in range(lo, hi + 1)}
    lacking = set()
    names = ["plex-sans-400", "plex-sans-500", "plex-sans-600", "plex-sans-700", "plex-mono-400"]
    for name, path in zip(names, sans + [mono]):
        font = TTFont(path)
        font.flavor = None
        lacking |= wanted - set(font.getBestCmap())
        font.save(os.path.join(out, name + ".ttf"))

    options = subset.Options()
    options.layout_features = []  # no shaping here: the toolkit places glyph by glyph
    options.name_IDs = ["*"]      # keep the names, with the licence notice
    options.notdef_outline = True
    cutter = subset.Subsetter(options)
    font = TTFont(symbols)
    cutter.populate(unicodes=sorted(lacking & set(font.getBestCmap())))
    cutter.subset(font)
    font.save(os.path.join(out, "symbols.ttf"))

    # The compiler cache sees the source, not what .incbin takes in: the fonts' checksum in
    # a header the source includes makes a changed font a changed source.
    digest = hashlib.sha256()
    for name in names + ["symbols"]:
        with open(os.path.join(out, name + ".ttf"), "rb") as f:
            digest.update(f.read())
    with open(os.path.join(out, "fonts_stamp.h"), "w", encoding="ascii") as f:
        f.write('#define ZORL_LOOK_FONT_STAMP "%s"\n' % digest.hexdigest())


if __name__ == "__main__":
    main(sys.argv)
