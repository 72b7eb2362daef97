#!/usr/bin/python3
"""Prints a workbook as JSON, read by openpyxl: sheet names, defined column widths and every
cell's type ("n" number, "s" text, "d" date), value and number format."""
import datetime
import json
import sys

import openpyxl

# Opened as a stream: openpyxl judges a file name by its extension, and an export may be
# written under a name without one.
with open(sys.argv[1], "rb") as stream:
    book = openpyxl.load_workbook(stream)
out = {"sheets": []}
for ws in book.worksheets:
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
            cells.append({"t": c.data_type, "v": value, "f": c.number_format})
        rows.append(cells)
    widths = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}
    out["sheets"].append({"name": ws.title, "rows": rows, "widths": widths})
json.dump(out, sys.stdout, ensure_ascii=False)
