"""Writes test workbooks, one for each request on standard input.

usage: make_workbook.py < REQUESTS

One process writes every workbook of a test program: starting Python and
openpyxl costs more than writing most workbooks. Each request is one line,
the JSON array [OUT.xlsx, LAYOUT]; each is answered on standard output with
a line "ok" once the file is written, or "failed" (the cause on standard
error).

The layout is an object:
  "sheets":   [{"name": text, "rows": [[cell, ...], ...]}, ...]
              written by openpyxl; a cell is null (empty), a text, a number
              or a boolean. Without "sheets" an empty workbook is made.
  "raw":      instead of "sheets": [{"name": text, "data": "<row>...</row>..."}]
              with "sst": [text, ...] - a workbook written part by part, the
              way Excel and LibreOffice write their cells (formula results,
              inline strings, errors, cells without references).
  "replace":  {part name: text} parts added or replaced afterwards.
  "drop":     [part name, ...] parts removed afterwards.
  "pad":      {part name: n} the part is replaced by an XML text of n bytes
              (a zip bomb when deflated).
  "stored":   true to store the parts uncompressed.
  "fill":     {part name: n} the part is replaced by an XML text that makes
              the XML parts (".xml" and ".rels") n bytes together.
  "entries":  n: empty entries (not parts) added until the zip holds n.
  "directory_at": n: a stored entry of zeros (not a part) written first,
              so that the zip's central directory starts at byte n.
  "size":     n: the same entry, so that the file is n bytes.
"""
import json
import sys
import traceback
import zipfile
from io import BytesIO

import openpyxl

NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" ' \
     'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
TYPES = "http://schemas.openxmlformats.org/package/2006/content-types"
SML = "application/vnd.openxmlformats-officedocument.spreadsheetml"


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def content_types(sheets):
    overrides = [("/xl/workbook.xml", "sheet.main"), ("/xl/sharedStrings.xml", "sharedStrings")]
    overrides += [("/xl/worksheets/sheet%d.xml" % i, "worksheet") for i in range(1, sheets + 1)]
    return ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="%s"><Default Extension="rels" '
            'ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>%s</Types>'
            % (TYPES, "".join('<Override PartName="%s" ContentType="%s.%s+xml"/>' % (name, SML, kind)
                              for name, kind in overrides)))


def raw_parts(sheets, sst):
    parts = {
        "[Content_Types].xml": content_types(len(sheets)),
        "_rels/.rels": '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="%s">'
        '<Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/>'
        '</Relationships>' % (PKG, REL),
    }
    rels = ['<Relationship Id="rIdS" Type="%s/sharedStrings" Target="sharedStrings.xml"/>' % REL]
    entries = []
    for i, sheet in enumerate(sheets, 1):
        rels.append('<Relationship Id="rId%d" Type="%s/worksheet" '
                    'Target="/xl/worksheets/sheet%d.xml"/>' % (i, REL, i))
        entries.append('<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (escape(sheet["name"]), i, i))
        parts["xl/worksheets/sheet%d.xml" % i] = (
            '<?xml version="1.0" encoding="UTF-8"?><worksheet %s><sheetData>%s</sheetData>'
            '</worksheet>' % (NS, sheet["data"]))
    parts["xl/workbook.xml"] = ('<?xml version="1.0" encoding="UTF-8"?><workbook %s><sheets>%s'
                                '</sheets></workbook>' % (NS, "".join(entries)))
    parts["xl/_rels/workbook.xml.rels"] = ('<?xml version="1.0" encoding="UTF-8"?>'
                                           '<Relationships xmlns="%s">%s</Relationships>'
                                           % (PKG, "".join(rels)))
    parts["xl/sharedStrings.xml"] = ('<?xml version="1.0" encoding="UTF-8"?><sst %s>%s</sst>'
                                     % (NS, "".join("<si><t>%s</t></si>" % escape(s) for s in sst)))
    return parts


def pad(size):
    """An XML text of `size` bytes: a worksheet's start, then blanks."""
    head = ("<worksheet %s><sheetData>" % NS).encode()
    return head + b" " * (size - len(head))


def openpyxl_parts(sheets):
    book = openpyxl.Workbook()
    book.remove(book.active)
    for sheet in sheets:
        ws = book.create_sheet(sheet["name"])
        for row in sheet.get("rows", []):
            ws.append(row)
    buf = BytesIO()
    book.save(buf)
    with zipfile.ZipFile(buf) as z:
        return {name: z.read(name) for name in z.namelist()}


def write(layout, out):
    if "raw" in layout:
        parts = raw_parts(layout["raw"], layout.get("sst", []))
    else:
        parts = openpyxl_parts(layout.get("sheets", []))
    parts.update(layout.get("replace", {}))
    for name in layout.get("drop", []):
        parts.pop(name, None)
    for name, size in layout.get("pad", {}).items():
        parts[name] = pad(size)
    parts = {name: data.encode() if isinstance(data, str) else data
             for name, data in parts.items()}
    for name, total in layout.get("fill", {}).items():
        others = sum(len(data) for other, data in parts.items()
                     if other != name and other.lower().endswith((".xml", ".rels")))
        parts[name] = pad(total - others)
    method = zipfile.ZIP_STORED if layout.get("stored") else zipfile.ZIP_DEFLATED
    entries = layout.get("entries", 0)
    if "size" in layout:
        data = zip_bytes(parts, method, entries, 0)
        data = zip_bytes(parts, method, entries, layout["size"] - len(data))
    elif "directory_at" in layout:
        data = zip_bytes(parts, method, entries, 0)
        data = zip_bytes(parts, method, entries, layout["directory_at"] - directory_offset(data))
    else:
        data = zip_bytes(parts, method, entries, None)
    with open(out, "wb") as f:
        f.write(data)


def zip_bytes(parts, method, entries, filler):
    """The zip of `parts`, after a stored entry of `filler` zeros unless it is
    None, then empty entries up to `entries` in all."""
    buf = BytesIO()
    with zipfile.ZipFile(buf, "w", method) as z:
        if filler is not None:
            z.writestr(zipfile.ZipInfo("filler.bin"), bytes(filler))
        for name, data in parts.items():
            z.writestr(name, data)
        for i in range(entries - len(z.infolist())):
            z.writestr("pad/%d.bin" % i, "")
    return buf.getvalue()


def directory_offset(data):
    """Where the central directory starts, from the end record (no comment)."""
    return int.from_bytes(data[-6:-2], "little")


def main():
    for line in sys.stdin.buffer:
        try:
            out, layout = json.loads(line)
            write(layout, out)
            answer = "ok"
        except Exception:  # the request fails, not the writer
            traceback.print_exc()
            answer = "failed"
        print(answer, flush=True)


if __name__ == "__main__":
    main()
