#!/usr/bin/env python3
"""Generate the EXIF/TIFF tag-definition table from its Markdown tables.

Input : a Markdown text (the only argument) that holds these tables, each
        found by its caption line and its column heads:
        - five directory tables, captioned "IFD0, N definitions:",
          "IFD1, N definitions:", "EXIF directory, N definitions:",
          "GPS directory, N definitions:" and
          "Interoperability directory, N definitions:", with the columns
          Tag | Name | Type | Count | Description |
          Class, lookup, format, options.  N must equal the number of rows.
          Tag is "$" and four hex digits, Name and Description are quoted
          texts (Description may be "(none)"), the last column lists the tag
          class (`T...`), the lookup table (`rs...`), format "..." and
          options N, separated by ";";
        - the lookup texts, captioned "Lookup tables (resource texts ...",
          with the columns Lookup table | Used by | Text.
        A line saying "knows N EXIF and TIFF tags", when the text has one,
        must agree with the number of rows; every lookup table a row names
        must exist and every lookup table must be used.
Output: exif/ExifTagDefsTexts.h (description and lookup texts as constants)
        exif/ExifTagDefs.cpp    (the rows, in the tables' order, and the
                                 builder and finders)

The build does not run this script; both outputs are committed.  Run it from
anywhere:  python3 tools/gen_exif_tagdefs.py TABLES.md
"""
import os
import re
import sys

import md_tables

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
OUT_CPP = os.path.join(ROOT, "exif", "ExifTagDefs.cpp")
OUT_TEXTS = os.path.join(ROOT, "exif", "ExifTagDefsTexts.h")

DIRECTORY_HEADS = ["Tag", "Name", "Type", "Count", "Description",
                   "Class, lookup, format, options"]
LOOKUP_CAPTION = r"Lookup tables \(resource texts"
LOOKUP_HEADS = ["Lookup table", "Used by", "Text"]

# Directory tables: caption text -> directory word of the tag IDs.
DIRECTORIES = [
    ("IFD0", 0x0001),
    ("IFD1", 0x0002),
    ("EXIF directory", 0x8769),
    ("GPS directory", 0x8825),
    ("Interoperability directory", 0xA005),
]

# TIFF type -> add operation of TTagDefList.  Types 6, 8, 11, 12, 13 do not
# occur in this table (8 and 13 have operations, but no row uses them).
ADD_OPERATION = {
    1: "AddByteTag", 2: "AddStringTag", 3: "AddUShortTag", 4: "AddULongTag",
    5: "AddURationalTag", 7: "AddBinaryTag", 8: "AddSShortTag", 9: "AddSLongTag",
    10: "AddSRationalTag",
}

# Tag classes that rows may name.  The generator refuses any other name, so a
# table that names an unknown class fails here and not in the compiler.
TAG_CLASSES = {
    "TIntegerTag", "TOffsetTag", "TSubIFDTag", "TFloatTag", "TStringTag",
    "TBinaryTag", "TMakerNoteTag", "TDateTimeTag", "TVersionTag",
    "TComponentsConfigTag", "TUserCommentTag", "TXPTag", "TGPSPositionTag",
    "TExposureTimeTag", "TShutterSpeedTag", "TApertureTag",
}

# Corrections of lookup texts.  Each entry: (table, wrong piece, right piece,
# why).  Every wrong piece must occur exactly once in its table, so a change
# of the input that makes a correction stale stops the generator.  Commas
# inside a value text would split the item, so they are written as ";".
LOOKUP_CORRECTIONS = [
    # ExposureProgram: "8:Landscape;9:Bulb" made 9 part of the text of 8.
    ("rsexposureprogramlkup", "8:Landscape;9:Bulb", "8:Landscape,9:Bulb",
     "item separator between 8 and 9"),
    # SensitivityType: the separator before 2 is missing, so 2 could not be
    # found and 1 showed both texts.
    ("rssensitivitytypelkup", "Standard Output Sensitivity2:Recommended",
     "Standard Output Sensitivity,2:Recommended",
     "item separator between 1 and 2"),
    # SensitivityType 7: a comma inside the value text split the item.
    ("rssensitivitytypelkup",
     "7:Standard output sensitivity, recommended exposure index",
     "7:Standard output sensitivity; recommended exposure index",
     "in-value comma"),
    # Flash: "25:Auto; fired;29:..." made 29 part of the text of 25.
    ("rsflashlkup", "25:Auto; fired;29:Auto", "25:Auto; fired,29:Auto",
     "item separator between 25 and 29"),
    # Flash: commas inside value texts split the items (20, 48, 77, 79, 95).
    ("rsflashlkup", "20:Off; did not fire, return not detected",
     "20:Off; did not fire; return not detected", "in-value comma"),
    ("rsflashlkup", "48:Off, no flash function",
     "48:Off; no flash function", "in-value comma"),
    ("rsflashlkup", "77:On; red-eye reduction, return not detected",
     "77:On; red-eye reduction; return not detected", "in-value comma"),
    ("rsflashlkup", "79:On, red-eye reduction, return detected",
     "79:On; red-eye reduction; return detected", "in-value comma"),
    ("rsflashlkup", "95:Auto; fired; red-eye reduction, return detected",
     "95:Auto; fired; red-eye reduction; return detected", "in-value comma"),
]


def fail(msg):
    sys.stderr.write("gen_exif_tagdefs: " + msg + "\n")
    sys.exit(1)


def unquote(cell, what):
    cell = cell.strip()
    if len(cell) < 2 or cell[0] != '"' or cell[-1] != '"':
        fail("%s: quoted text expected, got %r" % (what, cell))
    return cell[1:-1]


ROW_RE = re.compile(r'^\| \$([0-9A-F]{4}) \| (".*?") \| (\d+) \| (\d+) \| (\(none\)|".*?") \| (.*)\|$')


def parse_extras(text, where):
    """Last column: class, lookup, format and options, separated by ';'."""
    cls, lookup, fmt, options = None, None, None, 0
    rest = text.strip()
    while rest:
        m = re.match(r'`(T\w+)`', rest)
        if m:
            cls = m.group(1)
            rest = rest[m.end():]
        else:
            m = re.match(r'`(rs\w+)`', rest)
            if m:
                lookup = m.group(1)
                rest = rest[m.end():]
            else:
                m = re.match(r'format "([^"]*)"( and a closing double-quote sign)?', rest)
                if m:
                    fmt = m.group(1) + ('"' if m.group(2) else "")
                    rest = rest[m.end():]
                else:
                    m = re.match(r'options (\d+)', rest)
                    if not m:
                        fail("%s: cannot read %r" % (where, rest))
                    options = int(m.group(1))
                    rest = rest[m.end():]
        rest = rest.strip()
        if rest.startswith(";"):
            rest = rest[1:].strip()
        elif rest:
            fail("%s: ';' expected before %r" % (where, rest))
    return cls, lookup, fmt, options


def parse(lines):
    defs = []
    counts = {}
    total_stated = None
    for line in lines:
        m = re.search(r"knows (\d+) EXIF and TIFF tags", line)
        if m:
            total_stated = int(m.group(1))
            break
    for caption, word in DIRECTORIES:
        m, rows = md_tables.find_table(lines, r"%s, (\d+) definitions:$" % re.escape(caption),
                                       DIRECTORY_HEADS)
        counts[caption] = int(m.group(1))
        if len(rows) != counts[caption]:
            fail("%s: %d rows, the caption says %d" % (caption, len(rows), counts[caption]))
        for r in rows:
            m = ROW_RE.match(r)
            if not m:
                fail("cannot read row %r" % r)
            tag = int(m.group(1), 16)
            name = unquote(m.group(2), r)
            ttype = int(m.group(3))
            count = int(m.group(4))
            desc = "" if m.group(5) == "(none)" else unquote(m.group(5), r)
            cls, lookup, fmt, options = parse_extras(m.group(6), "%s %s" % (caption, name))
            if ttype not in ADD_OPERATION:
                fail("%s: TIFF type %d has no add operation" % (name, ttype))
            if cls is not None and cls not in TAG_CLASSES:
                fail("%s: unknown tag class %s" % (name, cls))
            if ttype == 2 and fmt:
                fail("%s: string definitions take no format" % name)
            if count > 65535 or options not in (0, 1):
                fail("%s: count or options out of range" % name)
            defs.append(dict(id=(word << 16) | tag, name=name, type=ttype, count=count,
                             desc=desc, cls=cls, lookup=lookup, fmt=fmt or "",
                             options=options, dir=caption))
    if total_stated is not None and len(defs) != total_stated:
        fail("%d definitions, the text states %d" % (len(defs), total_stated))

    # Lookup texts.
    _, rows = md_tables.find_table(lines, LOOKUP_CAPTION, LOOKUP_HEADS)
    lookups = []
    for r in rows:
        m = re.match(r'^\| `(rs\w+)` \| (.*?) \| (".*") \|$', r)
        if not m:
            fail("cannot read lookup row %r" % r)
        lookups.append((m.group(1), unquote(m.group(3), r)))
    return defs, lookups, counts


def apply_corrections(lookups):
    table = dict(lookups)
    for name, wrong, right, _why in LOOKUP_CORRECTIONS:
        if name not in table:
            fail("correction for unknown table %s" % name)
        n = table[name].count(wrong)
        if n != 1:
            fail("correction %r of %s matches %d times" % (wrong, name, n))
        table[name] = table[name].replace(wrong, right)
    return [(n, table[n]) for n, _ in lookups]


def cpp_string(s):
    """A C++ string literal, ASCII only; non-ASCII bytes as \\x escapes, each
    followed by a literal break so that a hex digit after it is not eaten."""
    out = ['"']
    pending_hex = False
    for b in s.encode("utf-8"):
        c = chr(b)
        if b >= 0x80:
            out.append("\\x%02X" % b)
            pending_hex = True
            continue
        if pending_hex:
            out.append('" "')
            pending_hex = False
        if c == "\\":
            out.append("\\\\")
        elif c == '"':
            out.append('\\"')
        elif 32 <= b < 127:
            out.append(c)
        else:
            out.append("\\x%02X" % b)
            pending_hex = True
    out.append('"')
    return "".join(out)


def desc_constant(text):
    words = re.findall(r"[A-Za-z0-9]+", text)
    return "rs" + "".join(w[0].upper() + w[1:] for w in words)


def main(argv):
    if len(argv) != 1:
        fail("usage: gen_exif_tagdefs.py TABLES.md")
    lines = md_tables.read_lines(argv[0])
    defs, lookups, counts = parse(lines)
    lookups = apply_corrections(lookups)
    lookup_names = {n for n, _ in lookups}
    used = {d["lookup"] for d in defs if d["lookup"]}
    if used - lookup_names:
        fail("rows name missing lookup tables: %s" % sorted(used - lookup_names))
    if lookup_names - used:
        fail("lookup tables no row uses: %s" % sorted(lookup_names - used))

    # One constant per distinct description text, in order of first use.
    desc_names = {}
    taken = {}
    for d in defs:
        t = d["desc"]
        if not t or t in desc_names:
            continue
        c = desc_constant(t)
        if c in taken:
            fail("description constants collide: %r and %r" % (taken[c], t))
        taken[c] = t
        desc_names[t] = c

    banner = "// Generated by tools/gen_exif_tagdefs.py from the EXIF tag table; do not edit.\n"
    h = [banner, "#pragma once\n\n#include <string_view>\n\n",
         "// Display texts of the EXIF and TIFF tag definitions and the value texts of\n",
         "// their lookup tables (items \"key:text\" separated by \",\").\n",
         "namespace ExifTagTexts {\n\n"]
    for t, c in desc_names.items():
        h.append("inline constexpr std::string_view %s = %s;\n" % (c, cpp_string(t)))
    h.append("\n")
    for n, t in lookups:
        h.append("inline constexpr std::string_view %s =\n    %s;\n" % (n, cpp_string(t)))
    h.append("\n}  // namespace ExifTagTexts\n")

    c = [banner, CPP_HEAD]
    current = None
    for d in defs:
        if d["dir"] != current:
            current = d["dir"]
            c.append("    // %s, %d definitions\n" % (current, counts[current]))
        cls = "nullptr" if d["cls"] is None else CLASS_REF.format(cls=d["cls"])
        c.append("    {0x%08X, %s, %d, %d, %s, %s, %s, %s, %d},\n" % (
            d["id"], cpp_string(d["name"]), d["type"], d["count"],
            desc_names[d["desc"]] if d["desc"] else '""',
            d["lookup"] if d["lookup"] else '""',
            cpp_string(d["fmt"]), cls, d["options"]))
    c.append(CPP_TAIL)

    for out, parts in ((OUT_TEXTS, h), (OUT_CPP, c)):
        text = "".join(parts)
        with open(out, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    print("wrote %d definitions, %d lookup texts" % (len(defs), len(lookups)))


CLASS_REF = "&{cls}::Class"

CPP_HEAD = r'''// The built-in table of EXIF and TIFF tag definitions: IFD0, IFD1, the EXIF,
// GPS and interoperability directories. The order of the rows decides the
// finders' results where a name or an ID occurs twice.
#include "exif/ExifTagDefs.h"

#include <iterator>
#include <memory>
#include <mutex>
#include <span>

#include "exif/ExifTagDefsTexts.h"
#include "exif/imgExifSpecialTags.h"
#include "exif/imgTagDefRows.h"

using namespace ExifTagTexts;

namespace {

constexpr TTagDefRow ExifTagRows[] = {
'''

CPP_TAIL = r'''};

std::unique_ptr<TTagDefList>& ExifTagDefsStorage() {
  static std::unique_ptr<TTagDefList> list;
  return list;
}

// Each row through the add operation of its TIFF type.
void AddExifTagRow(TTagDefList& list, const TTagDefRow& r) {
  switch (r.TagType) {
    case ttUInt8:
      list.AddByteTag(r.TagID, r.Name, r.Count, r.Description, r.LookupTable, r.FormatString,
                      r.TagClass, r.Options);
      break;
    case ttString:
      list.AddStringTag(r.TagID, r.Name, r.Count, r.Description, r.LookupTable, r.TagClass,
                        r.Options);
      break;
    case ttUInt16:
      list.AddUShortTag(r.TagID, r.Name, r.Count, r.Description, r.LookupTable, r.FormatString,
                        r.TagClass, r.Options);
      break;
    case ttUInt32:
      list.AddULongTag(r.TagID, r.Name, r.Count, r.Description, r.LookupTable, r.FormatString,
                       r.TagClass, r.Options);
      break;
    case ttURational:
      list.AddURationalTag(r.TagID, r.Name, r.Count, r.Description, r.LookupTable,
                           r.FormatString, r.TagClass, r.Options);
      break;
    case ttUndefined:
      list.AddBinaryTag(r.TagID, r.Name, r.Count, r.Description, r.LookupTable, r.FormatString,
                        r.TagClass, r.Options);
      break;
    case ttSInt16:
      list.AddSShortTag(r.TagID, r.Name, r.Count, r.Description, r.LookupTable, r.FormatString,
                        r.TagClass, r.Options);
      break;
    case ttSInt32:
      list.AddSLongTag(r.TagID, r.Name, r.Count, r.Description, r.LookupTable, r.FormatString,
                       r.TagClass, r.Options);
      break;
    case ttSRational:
      list.AddSRationalTag(r.TagID, r.Name, r.Count, r.Description, r.LookupTable,
                           r.FormatString, r.TagClass, r.Options);
      break;
    default:
      list.AddTag(r.TagID, r.Name, r.TagType, r.Count, r.Description, r.LookupTable,
                  r.FormatString, r.TagClass, r.Options);
      break;
  }
}

}  // namespace

void BuildExifTagDefs() {
  auto& list = ExifTagDefsStorage();
  if (!list) list = std::make_unique<TTagDefList>();
  list->Clear();
  for (const TTagDefRow& row : std::span(ExifTagRows)) AddExifTagRow(*list, row);
}

const TTagDefList& ExifTagDefs() {
  // Built once, by whichever thread comes first; readers on other threads
  // (photo copies are checked on worker threads) find it complete.
  static std::once_flag built;
  std::call_once(built, [] {
    if (!ExifTagDefsStorage()) BuildExifTagDefs();
  });
  return *ExifTagDefsStorage();
}

bool ExifTagDefsBuilt() { return ExifTagDefsStorage() != nullptr; }

size_t ExifTagRowCount() { return std::size(ExifTagRows); }

const TTagDef* FindExifTagDef(uint32_t tagID) { return ExifTagDefs().FindByID(tagID); }

const TTagDef* FindExifTagDefByName(std::string_view name) {
  return ExifTagDefs().FindByName(name);
}

const TTagDef* FindExifTagDefByTag(uint16_t tagNumber) {
  return ExifTagDefs().FindByTag(tagNumber);
}
'''

if __name__ == "__main__":
    md_tables.run("gen_exif_tagdefs", main)
