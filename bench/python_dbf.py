"""The same whole-table reads with python3-dbf, for comparison.
usage: python_dbf.py read-all|sum FILE"""
import sys
import time

import dbf


def main():
    command, path = sys.argv[1], sys.argv[2]
    table = dbf.Table(path, codepage='cp1252')
    table.open(dbf.READ_ONLY)
    start = time.perf_counter()
    if command == 'read-all':
        names = table.field_names
        rows = chars = 0
        total = 0.0
        for record in table:
            if dbf.is_deleted(record):
                continue
            for name in names:
                value = record[name]
                if isinstance(value, str):
                    chars += len(value.rstrip())
                elif isinstance(value, (int, float, bool)):
                    total += value
            rows += 1
        result = '%d/%d/%.2f' % (rows, chars, total)
    else:
        total = 0.0
        for record in table:
            if not dbf.is_deleted(record):
                total += record['buyprice'] or 0
        result = '%.4f' % total
    seconds = time.perf_counter() - start
    with open('/proc/self/status') as status:
        peak = next(line.split()[1] for line in status if line.startswith('VmHWM:'))
    print('result=%s seconds=%.6f peak_kb=%s' % (result, seconds, peak))
    table.close()


main()
