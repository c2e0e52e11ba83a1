"""Helper of xlsx_bench.

  openpyxl_bench.py make OUT.xlsx ROWS   writes a platform sheet of ROWS rows
  openpyxl_bench.py read IN.xlsx         reads it in read-only mode and prints
                                         "<seconds> <peak RSS KiB> <cells>"
"""
import resource
import sys
import time

import openpyxl

HEADERS = ["序号", "敏感文件", "文件类型", "类型", "敏感权限", "说明"]


def make(out, rows):
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("Talvane")
    sheet.append(HEADERS)
    for i in range(1, rows + 1):
        sheet.append([i, "/etc/sensitive/file-%d.conf" % i, "文件", "etc_t",
                      "read open getattr", "说明 %d" % (i % 97)])
    book.save(out)


def read(path):
    start = time.perf_counter()
    book = openpyxl.load_workbook(path, read_only=True)
    cells = 0
    for row in book["Talvane"].iter_rows(values_only=True):
        cells += sum(1 for v in row if v is not None)
    book.close()
    seconds = time.perf_counter() - start
    print(seconds, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss, cells)


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], int(sys.argv[3]))
    else:
        read(sys.argv[2])
