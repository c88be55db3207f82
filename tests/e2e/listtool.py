#!/usr/bin/python3
"""Fills a price list's dBASE tables for the browser tests, the way another dBASE tool would (python3-dbf).

  listtool.py append FILE JSON        appends the rows of the JSON list to the dBASE table FILE
  listtool.py registry FILE NAME JSON sets the fields of the JSON object in the registry row whose PLNAME is NAME

Field names are matched without regard to case; memo fields take text with CR LF line ends.
"""
import json
import sys

import dbf


def append(path, rows):
    table = dbf.Table(path)
    table.open(dbf.READ_WRITE)
    try:
        for row in rows:
            table.append({key.lower(): value for key, value in row.items()})
    finally:
        table.close()


def registry(path, name, values):
    table = dbf.Table(path)
    table.open(dbf.READ_WRITE)
    try:
        found = False
        for record in table:
            if record.plname.strip() == name:
                with record:
                    for key, value in values.items():
                        record[key.lower()] = value
                found = True
        if not found:
            sys.exit('listtool: no list named %s' % name)
    finally:
        table.close()


def main(argv):
    if len(argv) == 4 and argv[1] == 'append':
        append(argv[2], json.loads(argv[3]))
    elif len(argv) == 5 and argv[1] == 'registry':
        registry(argv[2], argv[3], json.loads(argv[4]))
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main(sys.argv)
