# Another program's side of the workbook tests: xlwt writes workbooks from a
# description, xlrd reads one back. Lines, UTF-8, tab-separated:
#   sheet <name>
#   row <cell> <cell> ...     (a cell "#n:<number>" is a number cell)
import sys

import xlrd
import xlwt


def write(description, out):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = None
    row = 0
    with open(description, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if not line:
                continue
            parts = line.split("\t")
            if parts[0] == "sheet":
                sheet = book.add_sheet(parts[1])
                row = 0
                continue
            for col, cell in enumerate(parts[1:]):
                if cell.startswith("#n:"):
                    sheet.write(row, col, float(cell[3:]))
                elif cell:
                    sheet.write(row, col, cell)
            row += 1
    book.save(out)


def read(path):
    book = xlrd.open_workbook(path)
    for sheet in book.sheets():
        print("sheet\t" + sheet.name)
        for r in range(sheet.nrows):
            print("row\t" + "\t".join(str(v) for v in sheet.row_values(r)))


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3])
    else:
        read(sys.argv[2])
