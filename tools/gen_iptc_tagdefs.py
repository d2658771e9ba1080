#!/usr/bin/env python3
"""Generate the IPTC dataset-definition table from its Markdown table.

Input : a Markdown text (the only argument) that holds the table, found by
        its column heads
          Record:dataset | Name | Type | Max. length | Tag class |
          Description | Lookup table
        and by the line before it, which says "the N definitions below"; N
        must equal the number of rows.  Record:dataset is two decimal numbers
        (record 1 to 255, dataset 0 to 255), Name an identifier in
        backquotes, Type 2 (text; Max. length is its length in bytes) or 3
        (unsigned 16-bit of class `TIntegerTag`), Tag class a class name in
        backquotes, Description and Lookup table quoted texts (the lookup
        table may be empty; its items are "key:text" separated by ",").
        Names and datasets must each occur once.
Output: exif/IptcTagDefs.cpp, the rows in the table's order and the builder
        and finders of the table.

The build does not run this script; its output is committed.  Run it from
anywhere:  python3 tools/gen_iptc_tagdefs.py TABLES.md
"""
import os
import re
import sys

import md_tables
from md_tables import cpp_string

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
OUT_CPP = os.path.join(ROOT, "exif", "IptcTagDefs.cpp")

CAPTION = r".*\bthe (\d+) definitions below\b"
HEADS = ["Record:dataset", "Name", "Type", "Max. length", "Tag class", "Description",
         "Lookup table"]

# Tag classes that rows of each TIFF type may name.
TEXT_CLASSES = {
    "TIptcStringTag", "TIptcMultiStringTag", "TIptcObjectAttrTag", "TIptcUrgencyTag",
    "TIptcDateTag", "TIptcTimeTag",
}
INTEGER_CLASSES = {"TIntegerTag"}
TYPE_NAMES = {2: "ttString", 3: "ttUInt16"}


def fail(msg):
    sys.stderr.write("gen_iptc_tagdefs: " + msg + "\n")
    sys.exit(1)


def quoted(cell, where, may_be_empty):
    if may_be_empty and cell == "":
        return ""
    m = re.fullmatch(r'"([^"]*)"', cell)
    if not m:
        fail("%s: quoted text expected, got %r" % (where, cell))
    return m.group(1)


def check_lookup(text, where):
    keys = set()
    for item in text.split(","):
        key, colon, value = item.partition(":")
        if not colon or not key or not value:
            fail("%s: lookup item %r is not key:text" % (where, item))
        if key in keys:
            fail("%s: lookup key %r stands twice" % (where, key))
        keys.add(key)


def parse(lines):
    m, table = md_tables.find_table(lines, CAPTION, HEADS)
    stated = int(m.group(1))
    rows, names, ids = [], set(), set()
    for line in table:
        cells = md_tables.split_cells(line)
        where = "row %d" % (len(rows) + 1)
        if len(cells) != len(HEADS):
            fail("%s: %d cells, %d expected: %r" % (where, len(cells), len(HEADS), line))
        m = re.fullmatch(r"(\d+):(\d+)", cells[0])
        if not m:
            fail("%s: record:dataset %r" % (where, cells[0]))
        record, dataset = int(m.group(1)), int(m.group(2))
        if not 1 <= record <= 255 or dataset > 255:
            fail("%s: record:dataset %r out of range" % (where, cells[0]))
        m = re.fullmatch(r"`([A-Za-z][A-Za-z0-9]*)`", cells[1])
        if not m:
            fail("%s: name %r" % (where, cells[1]))
        name = m.group(1)
        where = "%s (%s)" % (where, name)
        if not re.fullmatch(r"\d+", cells[2]) or int(cells[2]) not in TYPE_NAMES:
            fail("%s: TIFF type %r" % (where, cells[2]))
        ttype = int(cells[2])
        if not re.fullmatch(r"\d+", cells[3]) or not 1 <= int(cells[3]) <= 65535:
            fail("%s: maximum length %r" % (where, cells[3]))
        count = int(cells[3])
        m = re.fullmatch(r"`(T\w+)`", cells[4])
        if not m:
            fail("%s: tag class %r" % (where, cells[4]))
        cls = m.group(1)
        allowed = TEXT_CLASSES if ttype == 2 else INTEGER_CLASSES
        if cls not in allowed:
            fail("%s: class %s does not fit TIFF type %d" % (where, cls, ttype))
        if ttype == 3 and count != 1:
            fail("%s: an integer definition holds one value" % where)
        desc = quoted(cells[5], where, False)
        lookup = quoted(cells[6], where, True)
        if lookup:
            check_lookup(lookup, where)
        tag_id = 0x83BB0000 + (record << 8) + dataset
        if name in names:
            fail("%s: the name stands twice" % where)
        if tag_id in ids:
            fail("%s: dataset %d:%d stands twice" % (where, record, dataset))
        names.add(name)
        ids.add(tag_id)
        rows.append(dict(id=tag_id, record=record, dataset=dataset, name=name, type=ttype,
                         count=count, cls=cls, desc=desc, lookup=lookup))
    if len(rows) != stated:
        fail("%d rows, the line before the table says %d" % (len(rows), stated))
    return rows


def main(argv):
    if len(argv) != 1:
        fail("usage: gen_iptc_tagdefs.py TABLES.md")
    rows = parse(md_tables.read_lines(argv[0]))
    out = [HEAD]
    for r in rows:
        out.append("    {0x%08X, %s, %s, %d, &%s::Class, %s, %s},  // %d:%d\n" % (
            r["id"], cpp_string(r["name"]), TYPE_NAMES[r["type"]], r["count"], r["cls"],
            cpp_string(r["desc"]), cpp_string(r["lookup"]), r["record"], r["dataset"]))
    out.append(TAIL)
    with open(OUT_CPP, "w", encoding="utf-8", newline="\n") as f:
        f.write("".join(out))
    print("wrote %d IPTC definitions" % len(rows))


HEAD = r'''// Generated by tools/gen_iptc_tagdefs.py from the IPTC dataset table; do not edit.
// The IPTC dataset definitions, in the table's order. A text definition's
// count is its maximum length in bytes; the integer definition holds one
// value.
#include <memory>
#include <mutex>
#include <span>

#include "exif/imgIptcData.h"

namespace {

struct TIptcTagRow {
  uint32_t TagID;
  std::string_view Name;
  uint8_t TagType;
  uint16_t Count;
  TTagClass TagClass;
  std::string_view Description;
  std::string_view LookupTable;
};

constexpr TIptcTagRow IptcTagRows[] = {
'''

TAIL = r'''};

std::unique_ptr<TTagDefList>& IptcTagDefsStorage() {
  static std::unique_ptr<TTagDefList> list;
  return list;
}

}  // namespace

void BuildIptcTagDefs() {
  auto& list = IptcTagDefsStorage();
  if (!list) list = std::make_unique<TTagDefList>();
  list->Clear();
  for (const TIptcTagRow& r : std::span(IptcTagRows)) {
    if (r.TagType == ttUInt16)
      list->AddUShortTag(r.TagID, r.Name, r.Count, r.Description, r.LookupTable, {},
                         r.TagClass);
    else
      list->AddStringTag(r.TagID, r.Name, r.Count, r.Description, r.LookupTable, r.TagClass);
    (*list)[list->Count() - 1].Group = tgIPTC;
  }
}

const TTagDefList& IptcTagDefs() {
  static std::once_flag built;  // as the EXIF table: once, for every thread
  std::call_once(built, [] {
    if (!IptcTagDefsStorage()) BuildIptcTagDefs();
  });
  return *IptcTagDefsStorage();
}

const TTagDef* FindIptcTagDef(uint32_t tagID) { return IptcTagDefs().FindByID(tagID); }
'''

if __name__ == "__main__":
    md_tables.run("gen_iptc_tagdefs", main)
