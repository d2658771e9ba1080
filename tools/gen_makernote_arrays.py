#!/usr/bin/env python3
"""Generate the value-tag tables of the Minolta camera settings and the Nikon
arrays: which element or byte of an array tag becomes which named value tag.

Input : the markdown design document that holds the two tables (path as the
        first argument); each table is found by its caption and column heads.
Output: exif/imgMakerNotesMinoltaSettings.cpp and
        exif/imgMakerNotesNikonArrays.cpp.

The build does not run this script; its outputs are committed.  Run it from
anywhere:  python3 tools/gen_makernote_arrays.py DOCUMENT.md
"""
import os
import re

import md_tables
from md_tables import cpp_string

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

MINOLTA_TABLE = (r"Minolta camera settings\.", ["Index", "Name", "Lookup table"])
NIKON_TABLE = (r"Nikon arrays\.", ["Tag", "Bytes needed", "Offset", "Name", "Kind and value",
                                  "Lookup table", "TIFF type"])

# Corrections of lookup texts: (wrong piece, right piece).  A ";" in place of
# ":" makes a key that never matches.  Each wrong piece must occur exactly
# once, so a change of the input that makes a correction stale stops here.
MINOLTA_LOOKUP_CORRECTIONS = [
    ("8;3264x2176", "8:3264x2176"),
    ("0;None", "0:None"),
]

# Values the cameras store big-endian whatever the note's byte order (the
# AF points of the AFInfo array; exiftool and exiv2 read them so).
NIKON_BIG_ENDIAN_VALUES = {"AFPointsInFocus"}

EXPECTED_MINOLTA_ROWS = 50
EXPECTED_NIKON_ROWS = 17


def fail(msg):
    raise md_tables.TableError(msg)


def table_rows(lines, caption, heads):
    return [md_tables.split_cells(r) for r in md_tables.find_table(lines, caption, heads)[1]]


def quoted(cell, where, allow_none=False):
    if allow_none and cell == "none":
        return ""
    m = re.fullmatch(r'"([^"]*)"', cell)
    if not m:
        fail("%s: quoted text expected, got %r" % (where, cell))
    return m.group(1)


def minolta(lines):
    rows = []
    for cells in table_rows(lines, *MINOLTA_TABLE):
        where = "Minolta row %d" % (len(rows) + 1)
        if len(cells) != 3:
            fail("%s: %r" % (where, cells))
        index_cell = cells[0]
        m = re.fullmatch(r"(\d+)", index_cell)
        if m:
            index, kind = int(m.group(1)), "msAlways"
        else:
            m = re.fullmatch(r"(\d+), only with shift 1", index_cell)
            if m:
                index, kind = int(m.group(1)), "msOnlyShifted"
            else:
                m = re.fullmatch(r"(\d+) \+ shift", index_cell)
                if not m:
                    fail("%s: index %r" % (where, index_cell))
                index, kind = int(m.group(1)), "msShifted"
        rows.append((index, kind, quoted(cells[1], where), quoted(cells[2], where, True)))
    if len(rows) != EXPECTED_MINOLTA_ROWS:
        fail("Minolta: %d rows, %d expected" % (len(rows), EXPECTED_MINOLTA_ROWS))
    for wrong, right in MINOLTA_LOOKUP_CORRECTIONS:
        hits = [i for i, r in enumerate(rows) if wrong in r[3]]
        if len(hits) != 1:
            fail("Minolta correction %r matches %d rows" % (wrong, len(hits)))
        i = hits[0]
        rows[i] = rows[i][:3] + (rows[i][3].replace(wrong, right),)
    return rows


def nikon(lines):
    rows = []
    tag, needed = None, None
    for cells in table_rows(lines, *NIKON_TABLE):
        where = "Nikon row %d" % (len(rows) + 1)
        if len(cells) != 7:
            fail("%s: %r" % (where, cells))
        m = re.fullmatch(r"\$([0-9A-F]{4})", cells[0])
        if not m:
            fail("%s: tag %r" % (where, cells[0]))
        if int(m.group(1), 16) != tag:
            tag = int(m.group(1), 16)
            m = re.fullmatch(r"(\d+) bytes", cells[1])
            if not m:
                fail("%s: bytes needed %r" % (where, cells[1]))
            needed = int(m.group(1))
        elif cells[1]:
            fail("%s: bytes needed given twice" % where)
        offset = int(cells[2])
        name = quoted(cells[3], where)
        kind_cell = cells[4]
        size = 0
        m = re.fullmatch(r"text of (\d+) bytes", kind_cell)
        if m:
            kind, size = "nkText", int(m.group(1))
        elif kind_cell == "byte":
            kind = "nkByte"
        elif kind_cell == "16-bit value":
            kind = "nk16BigEndian" if name in NIKON_BIG_ENDIAN_VALUES else "nk16"
        elif kind_cell.startswith("float: the signed 32-bit value at %d divided by the signed "
                                  "32-bit value at " % offset):
            m = re.search(r"value at (\d+)$", kind_cell)
            kind, size = "nkRatio", int(m.group(1))
        else:
            fail("%s: kind %r" % (where, kind_cell))
        lookup = quoted(cells[5], where, True)
        if cells[6] == "(text)":
            ttype = 2
        elif re.fullmatch(r"\d+", cells[6]):
            ttype = int(cells[6])
        else:
            fail("%s: TIFF type %r" % (where, cells[6]))
        rows.append((0x927C0000 | tag, needed, offset, name, kind, size, lookup, ttype))
    if sum(r[4] == "nk16BigEndian" for r in rows) != len(NIKON_BIG_ENDIAN_VALUES):
        fail("Nikon: a big-endian value is missing")
    if len(rows) != EXPECTED_NIKON_ROWS:
        fail("Nikon: %d rows, %d expected" % (len(rows), EXPECTED_NIKON_ROWS))
    return rows


def write(path, text):
    with open(os.path.join(ROOT, path), "w", encoding="utf-8") as f:
        f.write(text)


def main(argv):
    if len(argv) != 1:
        fail("usage: gen_makernote_arrays.py DOCUMENT.md")
    lines = md_tables.read_lines(argv[0])
    out = ["// Generated by tools/gen_makernote_arrays.py; do not edit. The elements of",
           "// the Minolta camera-settings arrays ($0001, $0003) that become value tags,",
           "// in the order they are added. Two lookup texts had \";\" in place of \":\";",
           "// the script corrects them.",
           '#include "exif/imgMakerNotesMinolta.h"',
           "",
           "namespace {",
           "",
           "constexpr TMinoltaSettingRow MinoltaSettingRows[] = {"]
    for index, kind, name, lookup in minolta(lines):
        out.append("    {%d, %s, %s, %s}," % (index, kind, cpp_string(name), cpp_string(lookup)))
    out += ["};", "", "}  // namespace", "",
            "std::span<const TMinoltaSettingRow> MinoltaCameraSettingRows() {",
            "  return MinoltaSettingRows;", "}", ""]
    write("exif/imgMakerNotesMinoltaSettings.cpp", "\n".join(out))

    out = ["// Generated by tools/gen_makernote_arrays.py; do not edit. The values of",
           "// the Nikon array tags that become value tags: the array's tag ID, the",
           "// bytes the array must hold, the value's offset (also its index), name,",
           "// kind, text length or divisor offset, lookup table and TIFF type.",
           "// AFPointsInFocus is stored big-endian in notes of either byte order.",
           '#include "exif/imgMakerNotesNikon.h"',
           "",
           "namespace {",
           "",
           "constexpr TNikonArrayRow NikonArrayRows[] = {"]
    for tag, needed, offset, name, kind, size, lookup, ttype in nikon(lines):
        out.append("    {0x%08X, %d, %d, %s, %s, %d, %s, %d}," %
                   (tag, needed, offset, cpp_string(name), kind, size, cpp_string(lookup), ttype))
    out += ["};", "", "}  // namespace", "",
            "std::span<const TNikonArrayRow> NikonArrayValueRows() { return NikonArrayRows; }",
            ""]
    write("exif/imgMakerNotesNikonArrays.cpp", "\n".join(out))


if __name__ == "__main__":
    md_tables.run("gen_makernote_arrays", main)
