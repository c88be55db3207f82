#!/usr/bin/python3
"""dBASE peer for the tests: writes tables with python3-dbf, reads them with dbfread or python3-dbf.

  dbfpeer.py create FILE JSON   JSON (text, or @path of a file) describes the table:
      {"fields": "NAME C(20); PRICE N(10,2); ...",
       "rows": [{"name": ..., ...}, ...],      dates as "YYYY-MM-DD", null for empty
       "delete": [row indexes to mark deleted]}
      and is written as a dBASE III table in code page 1252 (with a .dbt for memos).
  dbfpeer.py append FILE JSON   appends {"rows": [...]} to an existing table with python3-dbf.
  dbfpeer.py dump FILE          prints {"fields": [...], "rows": [...]} read by dbfread
                                (deleted rows skipped); dates as "YYYY-MM-DD".
  dbfpeer.py dumpall FILE       the same read by python3-dbf, every row with "_deleted".
"""
import datetime
import json
import sys


def load_json(arg):
    if arg.startswith('@'):
        with open(arg[1:], encoding='utf-8') as f:
            return json.load(f)
    return json.loads(arg)


def plain(value):
    if isinstance(value, (datetime.date, datetime.datetime)):
        return value.isoformat()
    if isinstance(value, bytes):
        return value.decode('latin-1')
    if isinstance(value, str):
        return value.rstrip(' ')
    return value


def create(path, spec):
    import dbf
    table = dbf.Table(path, spec['fields'], dbf_type='db3', codepage='cp1252')
    fill(table, spec)


def append(path, spec):
    import dbf
    fill(dbf.Table(path), spec)


def fill(table, spec):
    import dbf
    table.open(dbf.READ_WRITE)
    types = {name.lower(): table.field_info(name)[0] for name in table.field_names}
    for row in spec.get('rows', []):
        values = {}
        for key, value in row.items():
            key = key.lower()
            if value is not None and types[key] == ord('D'):
                value = datetime.date.fromisoformat(value)
            values[key] = value
        table.append(values)
    for index in spec.get('delete', []):
        dbf.delete(table[index])
    table.close()


def dump(path):
    import dbfread
    table = dbfread.DBF(path, encoding='cp1252', char_decode_errors='strict')
    fields = [{'name': f.name, 'type': f.type, 'length': f.length, 'decimals': f.decimal_count}
              for f in table.fields]
    rows = [{k: plain(v) for k, v in record.items()} for record in table]
    print(json.dumps({'fields': fields, 'rows': rows}, ensure_ascii=False))


def dumpall(path):
    import dbf
    table = dbf.Table(path)
    table.open(dbf.READ_ONLY)
    rows = []
    for record in table:
        row = {name.upper(): plain(record[name]) for name in table.field_names}
        row['_deleted'] = dbf.is_deleted(record)
        rows.append(row)
    table.close()
    print(json.dumps({'rows': rows}, ensure_ascii=False))


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == 'create':
        create(sys.argv[2], load_json(sys.argv[3]))
    elif len(sys.argv) >= 4 and sys.argv[1] == 'append':
        append(sys.argv[2], load_json(sys.argv[3]))
    elif len(sys.argv) == 3 and sys.argv[1] == 'dump':
        dump(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == 'dumpall':
        dumpall(sys.argv[2])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == '__main__':
    sys.exit(main())
