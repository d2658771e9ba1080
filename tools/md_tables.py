"""Finding the tables of a Markdown text, and writing C++ string literals, for
the table generators.

A table is a caption line, optional blank lines, a header row of column heads,
a separator row ("|---|...") and its rows, each a line that starts with "|".
A generator names a table by a regular expression for its caption (matched at
the start of the line) and the exact list of its column heads; the pair must
name exactly one table of the text, so a text that holds the table twice, or
holds a caption whose table has other columns, is refused.
"""
import re
import sys


class TableError(Exception):
    pass


def read_lines(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read().split("\n")
    except OSError as e:
        raise TableError("cannot read %s: %s" % (path, e.strerror))


def split_cells(line):
    """Cells of a table row; a "|" inside double quotes is text."""
    cells, cur, quoted = [], [], False
    for ch in line.strip()[1:]:
        if ch == '"':
            quoted = not quoted
            cur.append(ch)
        elif ch == "|" and not quoted:
            cells.append("".join(cur).strip())
            cur = []
        else:
            cur.append(ch)
    if quoted:
        raise TableError("unbalanced quotes in row %r" % line)
    if "".join(cur).strip():
        raise TableError("row does not end with '|': %r" % line)
    return cells


def _table_after(lines, i):
    """(heads, rows) of the table that follows line i after blank lines, or
    None when the next non-blank line does not start a table."""
    j = i + 1
    while j < len(lines) and not lines[j].strip():
        j += 1
    if j + 1 >= len(lines) or not lines[j].startswith("|"):
        return None
    if not re.fullmatch(r"\|(\s*:?-+:?\s*\|)+", lines[j + 1].strip()):
        return None
    heads = split_cells(lines[j])
    rows = []
    k = j + 2
    while k < len(lines) and lines[k].startswith("|"):
        rows.append(lines[k])
        k += 1
    return heads, rows


def find_table(lines, caption, heads):
    """The one table whose caption matches the regular expression caption and
    whose column heads are heads.  Returns (caption match, row lines)."""
    pattern = re.compile(caption)
    found, other_heads = [], []
    for i, line in enumerate(lines):
        m = pattern.match(line)
        if not m:
            continue
        table = _table_after(lines, i)
        if table is None:
            continue
        if table[0] == list(heads):
            found.append((m, table[1]))
        else:
            other_heads.append(table[0])
    if not found:
        if other_heads:
            raise TableError("table %r has the column heads %r, %r expected"
                             % (caption, other_heads[0], list(heads)))
        raise TableError("no table with the caption %r" % caption)
    if len(found) > 1:
        raise TableError("%d tables with the caption %r" % (len(found), caption))
    return found[0]


def cpp_string(text):
    """A C++ string literal of a printable ASCII text; refuses other
    characters."""
    out = ['"']
    for ch in text:
        if ch in '"\\':
            out.append("\\" + ch)
        elif ord(ch) < 32 or ord(ch) > 126:
            raise TableError("unexpected character %r in %r" % (ch, text))
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


def run(prog, main):
    """Runs main(argv) and turns a TableError into a message and exit code 1."""
    try:
        main(sys.argv[1:])
    except TableError as e:
        sys.stderr.write("%s: %s\n" % (prog, e))
        sys.exit(1)
