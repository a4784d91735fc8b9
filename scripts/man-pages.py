#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the section 3 manual pages of the reference manual.

Every function of the public headers gets a page of its own, made from
Doxygen's XML output: its synopsis, description, parameters, result codes,
example and see-also list. The pages Doxygen writes itself for the headers and
records (zel.h(3), BitmapRecord(3), ...) and its one-line pages that point a
constant's name at its header are kept. Every page is written compressed with
gzip -9n, as Debian installs manual pages.

An example in a function's comment is a fragment of C that works on
`BitmapRecord *image` (an RGB picture loaded from in.png); with --examples DIR
each fragment is also written as a complete program DIR/NAME.c (and the list
to DIR/sources.txt), which the install test builds and runs against the
installed headers and libraries.

    man-pages.py XML_DIR DOXYGEN_MAN_DIR OUT_DIR VERSION [--examples DIR]
"""
import gzip
import os
import re
import sys
import xml.etree.ElementTree as ET

HEADERS = ["zel.h", "zel_types.h", "zelbase.h", "zel_platform.h", "zel_version.h"]
# Doxygen pages kept besides the function pages: headers, records, constants.
KEPT = re.compile(r"^(zel.*|zof.*|EXIF.*|ZEL.*|PX_.*|BitmapRecord|WorkBitmap|WorkRegion|ColorRecord|"
                  r"FilterMatrix|ZelPoint|LoadParameters|LoadInfo|MetadataEntry|ThumbInfo|ZelBitmapInfo)\.3$")


def roff_escape(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return text


def inline(elem):
    """The text of a paragraph-level element, with fonts for code and emphasis."""
    out = [roff_escape(elem.text or "")]
    for child in elem:
        tag = child.tag
        if tag == "sp":
            out.append(" ")
        elif tag in ("computeroutput", "bold"):
            out.append("\\fB" + inline(child) + "\\fR")
        elif tag == "emphasis":
            out.append("\\fI" + inline(child) + "\\fR")
        elif tag in ("parameterlist", "simplesect", "programlisting", "itemizedlist", "orderedlist", "image"):
            pass  # block elements are written by blocks()
        else:
            out.append(inline(child))
        out.append(roff_escape(child.tail or ""))
    return "".join(out)


def code_lines(listing):
    lines = []
    for codeline in listing.findall("codeline"):
        lines.append("".join(t for t in _code_text(codeline)))
    return lines


def _code_text(elem):
    yield elem.text or ""
    for child in elem:
        if child.tag == "sp":
            yield " "
        else:
            yield from _code_text(child)
        yield child.tail or ""


def blocks(desc, skip_examples=True):
    """Paragraphs, lists and code of a description, as roff lines."""
    out = []
    if desc is None:
        return out
    for para in desc.findall("para"):
        text = re.sub(r"\s+", " ", inline(para)).strip()
        if text:
            out += [".PP", line_start(text)]
        for child in para:
            if child.tag in ("itemizedlist", "orderedlist"):
                for item in child.findall("listitem"):
                    item_text = " ".join(re.sub(r"\s+", " ", inline(p)).strip() for p in item.findall("para"))
                    out += [".IP \\(bu 2", line_start(item_text)]
            elif child.tag == "programlisting":
                out += [".PP", ".nf", ".RS 4"] + [line_start(roff_escape(l)) for l in code_lines(child)] + [".RE", ".fi"]
    return out


def line_start(text):
    # A line that starts with a dot or an apostrophe would be read as a request.
    return "\\&" + text if text[:1] in (".", "'") else text


def para_text(elem):
    if elem is None:
        return ""
    return " ".join(re.sub(r"\s+", " ", inline(p)).strip() for p in elem.findall("para")).strip()


def param_items(detail, kind):
    items = []
    if detail is None:
        return items
    for plist in detail.iter("parameterlist"):
        if plist.get("kind") != kind:
            continue
        for item in plist.findall("parameteritem"):
            names = ", ".join(inline(n) for n in item.iter("parametername"))
            items.append((names, para_text(item.find("parameterdescription"))))
    return items


def simplesects(detail, kind):
    return [s for s in (detail.iter("simplesect") if detail is not None else []) if s.get("kind") == kind]


def example_of(detail):
    """The code of the function's "Example" paragraph, or None."""
    for sect in simplesects(detail, "par"):
        title = sect.find("title")
        if title is not None and "".join(title.itertext()).strip().lower() == "example":
            listing = sect.find(".//programlisting")
            if listing is not None:
                return code_lines(listing)
    return None


def strip_examples(detail):
    if detail is None:
        return
    for para in detail.iter("para"):
        for child in list(para):
            if child.tag == "simplesect" and child.get("kind") == "par":
                title = child.find("title")
                if title is not None and "".join(title.itertext()).strip().lower() == "example":
                    para.remove(child)


def write_gz(path, text):
    with open(path, "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", fileobj=raw, compresslevel=9, mtime=0) as f:
            f.write(text.encode("utf-8"))


def function_page(member, header, group, version, siblings):
    name = member.findtext("name")
    brief = para_text(member.find("briefdescription")).rstrip(".")
    detail = member.find("detaileddescription")
    example = example_of(detail)
    params = param_items(detail, "param")
    retvals = param_items(detail, "retval")
    returns = [para_text(s) for s in simplesects(detail, "return")]
    notes = [para_text(s) for s in simplesects(detail, "note")]
    see = [para_text(s) for s in simplesects(detail, "see")]
    # Titled paragraphs other than the example (the choices made where the
    # rules leave them open, for one): sections of their own.
    titled = []
    for sect in simplesects(detail, "par"):
        title = "".join(sect.find("title").itertext()).strip() if sect.find("title") is not None else ""
        if title.lower() != "example":
            titled.append((title, blocks(sect)))
    strip_examples(detail)
    for tag in ("parameterlist", "simplesect"):
        for para in detail.iter("para"):
            for child in list(para):
                if child.tag == tag:
                    para.remove(child)

    decl = "".join(member.find("type").itertext()).strip() + " " + name
    args = member.findtext("argsstring").strip()
    lines = [
        '.TH "%s" 3 "" "zel %s" "zel library functions"' % (name, version),
        ".SH NAME",
        "%s \\- %s" % (name, roff_escape(brief)),
        ".SH SYNOPSIS",
        ".nf",
        ".B #include <%s>" % header,
        ".PP",
        line_start(roff_escape(re.sub(r"\s+", " ", decl + args).replace("( ", "(")) + ";"),
        ".fi",
        ".SH DESCRIPTION",
        ".PP",
        line_start(roff_escape(brief) + "."),
    ]
    lines += blocks(detail)
    if params:
        lines.append(".SH PARAMETERS")
        for pname, text in params:
            lines += [".TP", "\\fI%s\\fR" % pname, line_start(text)]
    if retvals or returns:
        lines.append(".SH RETURN VALUE")
        for text in returns:
            lines += [".PP", line_start(text)]
        for code, text in retvals:
            lines += [".TP", "\\fB%s\\fR" % code, line_start(text)]
    if notes:
        lines.append(".SH NOTES")
        for text in notes:
            lines += [".PP", line_start(text)]
    for title, body in titled:
        lines += [".SH " + roff_escape(title.upper())] + body
    if example:
        lines += [".SH EXAMPLE", ".PP",
                  "With \\fIimage\\fR a bitmap loaded by \\fBzelLoadBitmap\\fR(3):",
                  ".PP", ".nf", ".RS 4"]
        lines += [line_start(roff_escape(l)) for l in example]
        lines += [".RE", ".fi"]
    refs = ["%s (3)" % header] + ["%s (3)" % s for s in siblings if s != name]
    for text in see:
        refs += ["%s (3)" % r for r in re.findall(r"\b((?:zel|zof|EXIF)[A-Za-z0-9_]+)", text) if r != name]
    seen = []
    for r in refs:
        if r not in seen:
            seen.append(r)
    lines += [".SH SEE ALSO", ",\n".join(".BR " + r for r in seen)]
    if group:
        lines += [".PP", "The %s functions of %s." % (roff_escape(group), header)]
    return name, "\n".join(lines) + "\n", example


def program(name, header, example):
    # zel_platform.h: the examples free handles as a Linux program does.
    includes = ["#include <stdio.h>", "#include <stdlib.h>", "#include <string.h>", "#include <zel.h>",
                "#include <zel_platform.h>", "#include <zelbase.h>"]
    body = "\n".join("    " + l for l in example)
    return ("// SPDX-License-Identifier: MIT\n/* The example of %s(3), as a program. */\n%s\n\n"
            "int main(void) {\n"
            "    BitmapRecord *image = NULL;\n"
            "    if (zelLoadBitmap(\"in.png\", &image, NULL, NULL) != 0) return 1;\n"
            "    {\n%s\n    }\n"
            "    zelFreeBitmap(image);\n"
            "    return 0;\n"
            "}\n") % (name, "\n".join(includes), body)


def main():
    args = sys.argv[1:]
    examples_dir = None
    if "--examples" in args:
        i = args.index("--examples")
        examples_dir = args[i + 1]
        del args[i:i + 2]
    xml_dir, doxy_man, out_dir, version = args
    os.makedirs(out_dir, exist_ok=True)
    for old in os.listdir(out_dir):
        os.remove(os.path.join(out_dir, old))
    # Function pages replace the links Doxygen makes for them (written below).
    for page in sorted(os.listdir(doxy_man)):
        if KEPT.match(page):
            with open(os.path.join(doxy_man, page), encoding="utf-8") as f:
                text = f.read()
            target = re.match(r"^\.so man3/(\S+)\s*$", text)
            if target:
                # A name that only points at its header's page: a link to it.
                os.symlink(target.group(1) + ".gz", os.path.join(out_dir, page + ".gz"))
            else:
                write_gz(os.path.join(out_dir, page + ".gz"), text)

    missing = []
    programs = []
    for header in HEADERS:
        path = os.path.join(xml_dir, header.replace("_", "__").replace(".", "_8") + ".xml")
        if not os.path.exists(path):
            continue
        compound = ET.parse(path).getroot().find("compounddef")
        for section in compound.findall("sectiondef"):
            group = section.findtext("header")
            members = [m for m in section.findall("memberdef") if m.get("kind") == "function"]
            siblings = [m.findtext("name") for m in members]
            for member in members:
                name, text, example = function_page(member, header, group, version, siblings)
                page = os.path.join(out_dir, name + ".3.gz")
                if os.path.lexists(page):
                    os.remove(page)
                write_gz(page, text)
                if example is None:
                    missing.append(name)
                else:
                    programs.append((name, header, example))
    if examples_dir:
        os.makedirs(examples_dir, exist_ok=True)
        for name, header, example in programs:
            with open(os.path.join(examples_dir, name + ".c"), "w", encoding="utf-8") as f:
                f.write(program(name, header, example))
        with open(os.path.join(examples_dir, "sources.txt"), "w", encoding="utf-8") as f:
            f.write("".join(n + "\n" for n, _, _ in programs))
    if missing:
        print("man-pages: functions without an example: " + " ".join(missing), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
