#!/usr/bin/env python3
"""Mirrors the source tree for a clang build, with GBK string literals.

g++ turns the UTF-8 literals of our sources into GBK bytes
(-fexec-charset=GB18030); clang keeps them UTF-8. For clang, every plain
string and character literal that holds a character outside ASCII is written
anew with that character's GB18030 bytes as \\x escapes, so both compilers see
the same bytes. u8 literals stay UTF-8. Files that did not change are not
touched, so a rebuild compiles only what changed.

    gbk_sources.py <source tree> <mirror>
"""
import os
import shutil
import sys

FOLDERS = ["cmake", "platform", "foundation", "client", "imaging", "printer", "tools", "fuzz",
           "tests/support"]
TOP_FILES = ["CMakeLists.txt"]
SOURCE_SUFFIXES = (".cpp", ".h", ".cc", ".hpp", ".inc")


def escape_bytes(data, out):
    """Appends data as the inside of a literal; returns True when the last
    thing written is a \\x escape (a hex digit after it would extend it)."""
    last_hex = False
    for b in data:
        out.append("\\x%02x" % b)
        last_hex = True
    return last_hex


def convert_literal(body, quote):
    """The inside of a plain literal with its non-ASCII characters and
    universal character names written as GB18030 escapes."""
    out = []
    after_hex = False
    i = 0
    while i < len(body):
        c = body[i]
        if c == "\\" and i + 1 < len(body):
            nxt = body[i + 1]
            if nxt in "uU":
                digits = 4 if nxt == "u" else 8
                code = int(body[i + 2:i + 2 + digits], 16)
                after_hex = escape_bytes(chr(code).encode("gb18030"), out)
                i += 2 + digits
                continue
            # Other escapes pass unchanged; an \x or octal escape of the
            # source keeps its own length.
            j = i + 2
            if nxt == "x":
                while j < len(body) and body[j] in "0123456789abcdefABCDEF":
                    j += 1
            out.append(body[i:j])
            after_hex = nxt == "x"
            i = j
            continue
        if ord(c) > 127:
            after_hex = escape_bytes(c.encode("gb18030"), out)
            i += 1
            continue
        if after_hex and c in "0123456789abcdefABCDEF":
            if quote != '"':
                raise ValueError("a hex digit after a converted character in a character literal")
            out.append('" "')  # ends the escape: the literals are joined again
        out.append(c)
        after_hex = False
        i += 1
    return "".join(out)


def raw_to_plain(body):
    """A raw literal's text as the inside of a plain literal."""
    out = []
    for c in body:
        if c == "\\":
            out.append("\\\\")
        elif c == '"':
            out.append('\\"')
        elif c == "\n":
            out.append("\\n")
        else:
            out.append(c)
    return "".join(out)


def prefix_before(text, i):
    j = i
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] == "_"):
        j -= 1
    return text[j:i]


def convert(text):
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(text[i:j])
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(text[i:j])
            i = j
        elif c == '"' or c == "'":
            prefix = prefix_before(text, i)
            if c == "'" and prefix and prefix[-1].isalnum() and prefix not in ("u8", "u", "U", "L"):
                out.append(c)  # a digit separator (1'000)
                i += 1
                continue
            if c == '"' and prefix.endswith("R"):
                open_paren = text.index("(", i)
                delim = text[i + 1:open_paren]
                close = text.index(")" + delim + '"', open_paren)
                body = text[open_paren + 1:close]
                end = close + len(delim) + 2
                if prefix == "R" and any(ord(ch) > 127 for ch in body):
                    out.pop()  # the R, copied as the character before the quote
                    out.append('"' + convert_literal(raw_to_plain(body), '"') + '"')
                else:
                    out.append(text[i:end])
                i = end
                continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            body = text[i + 1:j]
            if prefix == "":
                out.append(c + convert_literal(body, c) + c)
            else:
                out.append(c + body + c)  # u8, u, U literals and user suffixes
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def mirror_file(src, dst):
    with open(src, "rb") as f:
        data = f.read()
    if src.endswith(SOURCE_SUFFIXES):
        text = data.decode("utf-8")
        if any(ord(ch) > 127 for ch in text) or "\\u" in text or "\\U" in text:
            data = convert(text).encode("utf-8")
    try:
        with open(dst, "rb") as f:
            if f.read() == data:
                return
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    with open(dst, "wb") as f:
        f.write(data)
    shutil.copymode(src, dst)


def main():
    source, mirror = sys.argv[1], sys.argv[2]
    wanted = set()
    for name in TOP_FILES:
        wanted.add(name)
    for folder in FOLDERS:
        for root, _dirs, files in os.walk(os.path.join(source, folder)):
            for name in files:
                wanted.add(os.path.relpath(os.path.join(root, name), source))
    for rel in sorted(wanted):
        mirror_file(os.path.join(source, rel), os.path.join(mirror, rel))
    # Files removed from the tree leave the mirror too.
    for root, _dirs, files in os.walk(mirror):
        for name in files:
            rel = os.path.relpath(os.path.join(root, name), mirror)
            if rel not in wanted:
                os.remove(os.path.join(mirror, rel))


if __name__ == "__main__":
    main()
