"""Spreadsheet transfer benchmark: a list of 1,000 categories with 100 products each (filled by
generate_bench), timed as whole zantrove-cli processes:

- export-products of the whole list (comma, UTF-8);
- import-products of that file into an empty list: every product, category and option set new;
- import-products of the file with every buy price changed into the full list: every product
  updated;
- import-products of the same file again: every product checked and left alone.

Each figure is the median wall time of BENCH_RUNS runs, with the process's peak resident memory
(from wait4). Goal: each under 3 seconds."""
import csv
import io
import os
import shutil
import statistics
import subprocess
import sys
import time

build, work = sys.argv[1], os.path.abspath(sys.argv[2])
runs = int(os.environ.get('BENCH_RUNS', '3'))
categories = int(os.environ.get('BENCH_CATEGORIES', '1000'))
per = int(os.environ.get('BENCH_PER', '100'))
cli = os.path.join(build, 'zantrove-cli')
fill = os.path.join(build, 'bench', 'generate_bench')
program = os.path.join(work, 'program')


def timed(cmd):
    """Wall time and peak memory of one process, waited for with wait4."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out = proc.stdout.read()
    err = proc.stderr.read()
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit('failed: %s\n%s%s' % (' '.join(cmd), out.decode(), err.decode()))
    return wall, usage.ru_maxrss / 1024.0, out.decode()


def cli_cmd(*args):
    return [cli, '--program-dir', program] + list(args)


shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
subprocess.run(cli_cmd('new', 'Bench'), check=True, stdout=subprocess.DEVNULL)
listdir = os.path.join(program, 'Price Lists', 'Default')
subprocess.run([fill, 'fill', listdir, str(categories), str(per)], check=True)

export_file = os.path.join(work, 'products.csv')
changed_file = os.path.join(work, 'changed.csv')
results = {}


def measure(name, make_cmd, check=None):
    walls, rss = [], []
    for i in range(runs):
        wall, peak, out = timed(make_cmd(i))
        if check:
            check(out)
        walls.append(wall)
        rss.append(peak)
    results[name] = (statistics.median(walls), max(rss))


def expect(text):
    def check(out):
        if text not in out:
            sys.exit('unexpected output, wanted %r:\n%s' % (text, out))
    return check


products = categories * per
measure('export-products (%d products)' % products, lambda i: cli_cmd('export-products', 'Bench', export_file),
        expect('Exported %d products' % products))
size = os.path.getsize(export_file)

# Every buy price changed by one cent.
with open(export_file, encoding='utf-8-sig', newline='') as f:
    rows = list(csv.reader(f))
price = rows[0].index('Buy Price')
for row in rows[1:]:
    row[price] = '%.2f' % (float(row[price]) + 0.01)
buf = io.StringIO()
csv.writer(buf, lineterminator='\r\n').writerows(rows)
with open(changed_file, 'w', encoding='utf-8-sig', newline='') as f:
    f.write(buf.getvalue())


def into_empty(i):
    name = 'Empty %d' % i
    subprocess.run(cli_cmd('new', name, '--empty'), check=True, stdout=subprocess.DEVNULL)
    return cli_cmd('import-products', name, export_file)


measure('import-products, all new', into_empty, expect('To add: %d\n' % products))
measure('import-products, all updated', lambda i: cli_cmd('import-products', 'Bench',
                                                          changed_file if i % 2 == 0 else export_file),
        expect('To update: %d\n' % products))
last = changed_file if (runs - 1) % 2 == 0 else export_file  # the file the list now holds
measure('import-products, all left alone', lambda i: cli_cmd('import-products', 'Bench', last),
        expect('Left alone (the same in the file and the list): %d\n' % products))

print('list: %d categories x %d products; file %.1f MB; %d runs each (median)' % (
    categories, per, size / 1e6, runs))
print('%-44s %10s %10s' % ('measurement', 'seconds', 'peak MB'))
for name, (wall, peak) in results.items():
    print('%-44s %10.3f %10.1f' % (name, wall, peak))
print('goal: each under 3 seconds')
