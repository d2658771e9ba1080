#!/usr/bin/env python3
"""Generate the maker-note tag-definition tables of the eight camera makes.

Input : a Markdown text (the only argument) that holds the eleven definition
        tables, each found by its caption line (see TABLES; the caption says
        "(N rows" and N must equal the number of rows) and its column heads.
        Columns: Tag (or ID, a whole 32-bit ID) as "$" and hex digits, Name in
        backquotes, Type, Count, in some tables a quoted Description, and a
        last column that lists a quoted lookup text, format "...",
        class `T...` and option byte N, separated by ";".
Output: exif/imgMakerNotes<Make>TagDefs.cpp, one file per make, each with the
        rows of its table(s) in the tables' order (duplicate tag numbers
        kept where they stand) and one Build...TagDefs function per table.
        The row type and the function that adds rows to a list stand once,
        in exif/imgTagDefRows.h.

The build does not run this script; its outputs are committed.  Run it from
anywhere:  python3 tools/gen_makernote_tagdefs.py TABLES.md
"""
import os
import re
import sys

import md_tables
from md_tables import cpp_string

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

HEADS_PLAIN = ["Tag", "Name", "Type", "Count", "Lookup table, format, class"]
HEADS_OPTIONS = ["Tag", "Name", "Type", "Count", "Lookup table, format, class, options"]
HEADS_WHOLE_IDS = ["ID", "Name", "Type", "Count", "Description", "Lookup table, class"]
HEADS_DESCRIPTION = ["Tag", "Name", "Type", "Count", "Description", "Lookup table"]

# (make, start of the table's caption, column heads, build function).  The
# caption goes on with "(N rows" and N is checked against the rows found.
TABLES = [
    ("Canon", "Canon (", HEADS_PLAIN, "BuildCanonTagDefs"),
    ("Casio", "Casio, first version (", HEADS_PLAIN, "BuildCasioTagDefs1"),
    ("Casio", "Casio, second version (", HEADS_PLAIN, "BuildCasioTagDefs2"),
    ("Epson", "Epson (", HEADS_PLAIN, "BuildEpsonTagDefs"),
    ("Fuji", "Fuji (", HEADS_PLAIN, "BuildFujiTagDefs"),
    ("Minolta", "Minolta, `BuildMinoltaTagDefs` (", HEADS_OPTIONS, "BuildMinoltaTagDefs"),
    ("Nikon", "Nikon, first table, `BuildNikonTagDefs1` (", HEADS_OPTIONS,
     "BuildNikonTagDefs1"),
    ("Nikon", "Nikon, second table, `BuildNikonTagDefs2` (", HEADS_OPTIONS,
     "BuildNikonTagDefs2"),
    ("Nikon", "Nikon, third table, `BuildNikonTagDefs3` (", HEADS_OPTIONS,
     "BuildNikonTagDefs3"),
    ("Olympus", "Olympus definition table, `BuildOlympusTagDefs` (", HEADS_WHOLE_IDS,
     "BuildOlympusTagDefs"),
    ("Sanyo", "Sanyo definition table, `BuildSanyoTagDefs` (", HEADS_DESCRIPTION,
     "BuildSanyoTagDefs"),
]

# Tag classes rows may name, with the header that declares each.
TAG_CLASSES = {
    "TVersionTag": "exif/imgExifSpecialTags.h",
    "TSubIFDTag": "exif/imgTags.h",
    "TNikonCropHiSpeedTag": "exif/imgMakerNotesNikon.h",
    "TNikonLensTypeTag": "exif/imgMakerNotesNikon.h",
    "TNikonShootingModeTag": "exif/imgMakerNotesNikon.h",
    "TNikonNEFBitDepthTag": "exif/imgMakerNotesNikon.h",
    "TNikonLensTag": "exif/imgMakerNotesNikon.h",
    "TOlympusFlashModeTag": "exif/imgMakerNotesOlympus.h",
    "TOlympusGradationTag": "exif/imgMakerNotesOlympus.h",
    "TOlympusFocusModeTag": "exif/imgMakerNotesOlympus.h",
}

# Full IDs of rows whose tag number is a known misprint: (table, printed ID,
# right ID).  The Olympus camera type is tag $0207 of the maker note.
ID_CORRECTIONS = [
    ("BuildOlympusTagDefs", 0x927C9207, 0x927C0207),
]

# Corrections of lookup texts: (build function, wrong piece, right piece).
# Each wrong piece must occur exactly once in that table's lookups, so a
# change of the input that makes a correction stale stops the generator.
# Missing item separators and "=" in place of ":" made keys that never
# match; commas inside a value text would split the item, so they become ";".
LOOKUP_CORRECTIONS = [
    ("BuildCasioTagDefs2", "3 = 50,", "3:50,"),
    ("BuildCasioTagDefs2", "13 = Contrast Bracketing", "13:Contrast Bracketing"),
    ("BuildFujiTagDefs", "(strongest)512:", "(strongest),512:"),
    ("BuildFujiTagDefs", "262144:Miniature, 327680:", "262144:Miniature,327680:"),
    ("BuildMinoltaTagDefs", "$48 = Minolta", "$48:Minolta"),
    ("BuildMinoltaTagDefs", "$90 = Minolta", "$90:Minolta"),
    ("BuildMinoltaTagDefs", "$A0 = Minolta", "$A0:Minolta"),
    ("BuildNikonTagDefs3", "1:Fired, Manual", "1:Fired; Manual"),
    ("BuildSanyoTagDefs", "Very High7:", "Very High,7:"),
    ("BuildSanyoTagDefs", "Medium Low259:", "Medium Low,259:"),
    ("BuildSanyoTagDefs", "Very High263:", "Very High,263:"),
]


def fail(msg):
    sys.stderr.write("gen_makernote_tagdefs: " + msg + "\n")
    sys.exit(1)


def parse_extras(text, where):
    """Last column: lookup text, format, class and option byte, in any order,
    separated by ";"."""
    lookup, fmt, cls, options = "", "", None, 0
    rest = text.strip()
    while rest:
        m = re.match(r'format "([^"]*)"', rest)
        if m:
            fmt = m.group(1)
        else:
            m = re.match(r'class `(T\w+)`', rest)
            if m:
                cls = m.group(1)
            else:
                m = re.match(r'option byte (\d+)', rest)
                if m:
                    options = int(m.group(1))
                else:
                    m = re.match(r'"([^"]*)"', rest)
                    if not m:
                        fail("%s: cannot read %r" % (where, rest))
                    lookup = m.group(1)
        rest = rest[m.end():].strip()
        if rest.startswith(";"):
            rest = rest[1:].strip()
        elif rest:
            fail("%s: ';' expected before %r" % (where, rest))
    if cls is not None and cls not in TAG_CLASSES:
        fail("%s: unknown tag class %s" % (where, cls))
    return lookup, fmt, cls, options


def parse_table(lines, caption, heads, func):
    m, table = md_tables.find_table(lines, re.escape(caption) + r"(\d+) rows", heads)
    stated = int(m.group(1))
    has_desc = "Description" in heads
    whole_ids = heads[0] == "ID"
    rows = []
    for line in table:
        cells = md_tables.split_cells(line)
        where = "%s row %d" % (func, len(rows) + 1)
        want = 6 if has_desc else 5
        if len(cells) != want:
            fail("%s: %d cells, %d expected: %r" % (where, len(cells), want, line))
        m = re.fullmatch(r"\$([0-9A-F]+)", cells[0])
        if not m:
            fail("%s: tag %r" % (where, cells[0]))
        tag = int(m.group(1), 16)
        if not whole_ids:
            if tag > 0xFFFF:
                fail("%s: tag number %r" % (where, cells[0]))
            tag |= 0x927C0000
        m = re.fullmatch(r"`([^`]+)`", cells[1])
        if not m:
            fail("%s: name %r" % (where, cells[1]))
        name = m.group(1)
        ttype, count = int(cells[2]), int(cells[3])
        if not 1 <= ttype <= 13 or ttype in (11, 12):
            fail("%s: TIFF type %d" % (where, ttype))
        desc = ""
        if has_desc and cells[4]:
            m = re.fullmatch(r'"([^"]*)"', cells[4])
            if not m:
                fail("%s: description %r" % (where, cells[4]))
            desc = m.group(1)
        lookup, fmt, cls, options = parse_extras(cells[-1], where)
        rows.append(dict(id=tag, name=name, type=ttype, count=count, desc=desc,
                         lookup=lookup, fmt=fmt, cls=cls, options=options))
    if len(rows) != stated:
        fail("%s: %d rows, the caption says %d" % (func, len(rows), stated))
    return rows


def apply_corrections(func, rows):
    for table, wrong, right in ID_CORRECTIONS:
        if table != func:
            continue
        hits = [r for r in rows if r["id"] == wrong]
        if len(hits) != 1:
            fail("%s: ID correction $%08X matches %d rows" % (func, wrong, len(hits)))
        hits[0]["id"] = right
    for table, wrong, right in LOOKUP_CORRECTIONS:
        if table != func:
            continue
        hits = [r for r in rows if wrong in r["lookup"]]
        if len(hits) != 1 or hits[0]["lookup"].count(wrong) != 1:
            fail("%s: lookup correction %r is stale" % (func, wrong))
        hits[0]["lookup"] = hits[0]["lookup"].replace(wrong, right)


def write_make(make, tables):
    includes = {"exif/imgMakerNotes%s.h" % make}
    for _, rows in tables:
        for r in rows:
            if r["cls"]:
                includes.add(TAG_CLASSES[r["cls"]])
    out = []
    out.append("// Generated by tools/gen_makernote_tagdefs.py from the %s maker-note tables;" % make)
    out.append("// do not edit. Rows stand in the tables' order: where a tag number occurs")
    out.append("// twice, the earlier row answers every look-up.")
    out.append('#include "exif/imgMakerNotes%s.h"' % make)
    out.append("")
    for inc in sorted((includes | {"exif/imgTagDefRows.h"}) - {"exif/imgMakerNotes%s.h" % make}):
        out.append('#include "%s"' % inc)
    out.append("")
    out.append("namespace {")
    out.append("")
    for func, rows in tables:
        out.append("constexpr TTagDefRow %sRows[] = {" % func[len("Build"):])
        for r in rows:
            cls = "&%s::Class" % r["cls"] if r["cls"] else "nullptr"
            out.append("    {0x%08X, %s, %d, %d, %s, %s, %s, %s, %d}," % (
                r["id"], cpp_string(r["name"]), r["type"], r["count"], cpp_string(r["desc"]),
                cpp_string(r["lookup"]), cpp_string(r["fmt"]), cls, r["options"]))
        out.append("};")
        out.append("")
    out.append("}  // namespace")
    out.append("")
    for func, rows in tables:
        out.append("void %s(TTagDefList& list) { AddTagDefRows(list, %sRows); }" % (func, func[len("Build"):]))
        out.append("")
    path = os.path.join(ROOT, "exif", "imgMakerNotes%sTagDefs.cpp" % make)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(out).rstrip("\n") + "\n")
    return path


def main(argv):
    if len(argv) != 1:
        fail("usage: gen_makernote_tagdefs.py TABLES.md")
    lines = md_tables.read_lines(argv[0])
    by_make = {}
    for make, caption, heads, func in TABLES:
        rows = parse_table(lines, caption, heads, func)
        apply_corrections(func, rows)
        by_make.setdefault(make, []).append((func, rows))
    for make, tables in by_make.items():
        out = write_make(make, tables)
        print("%s: %s" % (os.path.relpath(out, ROOT),
                          ", ".join("%s %d" % (f, len(r)) for f, r in tables)))


if __name__ == "__main__":
    md_tables.run("gen_makernote_tagdefs", main)
