#!/usr/bin/python3
"""Other programs' side of the workbook tests.

  xlsprobe.py read FILE        every sheet as xlrd reads it
  xlsprobe.py ole FILE         the compound file as olefile reads it
  xlsprobe.py fixture FILE     a workbook as another program writes it
  xlsprobe.py rows FILE N      N rows of names and numbers written by xlwt
  xlsprobe.py readrows FILE    the same read back by xlrd (prints the count)

Output is UTF-8: "sheet<TAB>name", then one line a row, cells joined by
tabs; tab, line feed and backslash inside a cell are written \\t, \\n, \\\\.
"""
import datetime
import sys


def esc(v):
    return str(v).replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n')


def cell_text(book, cell):
    import xlrd
    if cell.ctype == xlrd.XL_CELL_NUMBER:
        v = cell.value
        return str(int(v)) if v == int(v) else repr(v)
    if cell.ctype == xlrd.XL_CELL_DATE:
        return xlrd.xldate_as_datetime(cell.value, book.datemode).strftime('%Y-%m-%d')
    return cell.value


def read(path):
    import xlrd
    book = xlrd.open_workbook(path)
    out = sys.stdout
    for sheet in book.sheets():
        out.write('sheet\t%s\n' % esc(sheet.name))
        for r in range(sheet.nrows):
            out.write('\t'.join(esc(cell_text(book, c)) for c in sheet.row(r)) + '\n')


def ole(path):
    import olefile
    if not olefile.isOleFile(path):
        sys.exit('not a compound file')
    f = olefile.OleFileIO(path, raise_defects=olefile.DEFECT_INCORRECT)
    for entry in f.listdir():
        print('/'.join(entry), f.get_size('/'.join(entry)))
    f.close()


def fixture(path):
    import xlwt
    book = xlwt.Workbook(encoding='utf-8')
    s = book.add_sheet('名单')
    bold = xlwt.easyxf('font: bold on; pattern: pattern solid, fore_colour yellow')
    dates = xlwt.easyxf(num_format_str='YYYY-MM-DD')
    s.write(0, 0, '姓名', bold)
    s.write(0, 1, '传真号码', bold)
    s.write(0, 2, '日期')
    s.write(0, 3, '合计')
    s.write(1, 0, '张三')
    s.write(1, 1, 13812345678)
    s.write(1, 2, datetime.date(2024, 3, 5), dates)
    s.write(1, 3, xlwt.Formula('2+3'))
    s.write(2, 0, 'Li "Si"')
    s.write(2, 1, 2.5)
    s.col(0).width = 6000
    other = book.add_sheet('Other')
    other.write(0, 0, 'x')
    book.save(path)


def rows(path, n):
    import xlwt
    book = xlwt.Workbook(encoding='utf-8')
    s = book.add_sheet('Sheet1')
    for r in range(n):
        s.write(r, 0, '联系人%05d' % r)
        s.write(r, 1, '0755%08d' % r)
    book.save(path)


def readrows(path):
    import xlrd
    book = xlrd.open_workbook(path)
    sheet = book.sheet_by_index(0)
    cells = 0
    for r in range(sheet.nrows):
        cells += len(sheet.row_values(r))
    print(sheet.nrows, cells)


if __name__ == '__main__':
    sys.stdout.reconfigure(encoding='utf-8', newline='\n')
    cmd = sys.argv[1]
    if cmd == 'read':
        read(sys.argv[2])
    elif cmd == 'ole':
        ole(sys.argv[2])
    elif cmd == 'fixture':
        fixture(sys.argv[2])
    elif cmd == 'rows':
        rows(sys.argv[2], int(sys.argv[3]))
    elif cmd == 'readrows':
        readrows(sys.argv[2])
    else:
        sys.exit('unknown command ' + cmd)
