"""Pair kerning of the built-in font as fontTools reads it, for the layout's tests.

Written and checked through tests/support/reference.py:
  tests/support/reference.py tests/lettering/kerning_reference.py OUT FONT

One line per pair of the characters below: the two characters' code points and the
kerning in font units. The rule: the first GPOS pair adjustment (pair sets or class
pairs, Extension lookups looked through, features and flags ignored) whose X advance
for the first glyph is not 0; otherwise the first horizontal kern subtable with an
entry; otherwise 0. Needs fontTools (Debian: python3-fonttools).
"""

LIBRARY = "fontTools"

CHARS = "AFKLPTVWYHOavwyoenrs.,-1"


def gpos_value(gpos, left, right):
    if gpos is None or gpos.LookupList is None:
        return None
    for lookup in gpos.LookupList.Lookup:
        for sub in lookup.SubTable:
            if lookup.LookupType == 9:
                if sub.ExtensionLookupType != 2:
                    continue
                sub = sub.ExtSubTable
            elif lookup.LookupType != 2:
                continue
            if left not in sub.Coverage.glyphs:
                continue
            record = None
            if sub.Format == 1:
                pair_set = sub.PairSet[sub.Coverage.glyphs.index(left)]
                for r in pair_set.PairValueRecord:
                    if r.SecondGlyph == right:
                        record = r.Value1
                        break
            elif sub.Format == 2:
                c1 = sub.ClassDef1.classDefs.get(left, 0)
                c2 = sub.ClassDef2.classDefs.get(right, 0)
                if c1 < sub.Class1Count and c2 < sub.Class2Count:
                    record = sub.Class1Record[c1].Class2Record[c2].Value1
            value = getattr(record, "XAdvance", 0) if record is not None else 0
            if value:
                return value
    return None


def kern_value(font, left, right):
    if "kern" not in font:
        return None
    for table in font["kern"].kernTables:
        if getattr(table, "format", None) != 0:
            continue
        coverage = table.coverage
        horizontal = (coverage & 1) if table.version == 0 else not (coverage & 0x80)
        if not horizontal:
            continue
        if (left, right) in table.kernTable:
            return table.kernTable[(left, right)]
    return None


def text(font_path):
    from fontTools.ttLib import TTFont

    font = TTFont(font_path)
    cmap = font.getBestCmap()
    gpos = font["GPOS"].table if "GPOS" in font else None
    lines = []
    for a in CHARS:
        for b in CHARS:
            left, right = cmap[ord(a)], cmap[ord(b)]
            value = gpos_value(gpos, left, right)
            if value is None:
                value = kern_value(font, left, right)
            lines.append("%d %d %d" % (ord(a), ord(b), value or 0))
    return "\n".join(lines) + "\n"
