#!/usr/bin/python3
"""Prints a workbook as JSON, read by openpyxl: sheet names, defined column widths and every
cell's type ("n" number, "s" text, "d" date, "f" formula), value and number format, its boldness,
and for a formula the value cached in the file."""
import datetime
import json
import sys

import openpyxl

# Opened as a stream: openpyxl judges a file name by its extension, and an export may be
# written under a name without one.
with open(sys.argv[1], "rb") as stream:
    book = openpyxl.load_workbook(stream)
# Read again for what a reader that does not calculate sees: the values cached with the formulas.
with open(sys.argv[1], "rb") as stream:
    cached = openpyxl.load_workbook(stream, data_only=True)
out = {"sheets": []}
for ws in book.worksheets:
    values = cached[ws.title]
    rows = []
    for row in ws.iter_rows():
        cells = []
        for c in row:
            if c.value is None:
                cells.append(None)
                continue
            value = c.value
            if isinstance(value, (datetime.datetime, datetime.date)):
                value = value.isoformat()
            cell = {"t": c.data_type, "v": value, "f": c.number_format, "b": bool(c.font and c.font.b)}
            if c.data_type == "f":
                cell["c"] = values.cell(row=c.row, column=c.column).value
            cells.append(cell)
        rows.append(cells)
    widths = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}
    out["sheets"].append({"name": ws.title, "rows": rows, "widths": widths, "freeze": ws.freeze_panes})
json.dump(out, sys.stdout, ensure_ascii=False)
