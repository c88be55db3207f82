"""Runs the table engine benchmark and prints a table of figures.

Each measurement is a separate process, run several times; the figures are the median wall time
of the whole process and its peak resident memory (from wait4), and, where the program reports it,
the time of the measured loop alone. Peak memory is the process's own high-water mark (VmHWM),
as it reports it; cat reports none."""
import os
import statistics
import subprocess
import sys
import time

build, work = sys.argv[1], sys.argv[2]
runs = int(os.environ.get('BENCH_RUNS', '5'))
bench = os.path.join(build, 'bench', 'table_bench')
big = os.path.join(work, 'PriceLst.dbf')
small = os.path.join(work, 'Small.dbf')


def measure(cmd, times=runs, discard_output=False):
    walls, rss, inner, result = [], [], [], None
    for _ in range(times):
        start = time.perf_counter()
        proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL if discard_output else subprocess.PIPE,
                                stderr=subprocess.PIPE)
        out = '' if discard_output else proc.stdout.read().decode()
        err = proc.stderr.read().decode()
        _, status, usage = os.wait4(proc.pid, 0)
        walls.append(time.perf_counter() - start)
        if status != 0:
            sys.exit('failed: %s\n%s' % (' '.join(cmd), err))
        for word in out.split():
            if word.startswith('seconds='):
                inner.append(float(word[8:]))
            if word.startswith('peak_kb='):
                rss.append(float(word[8:]) / 1024.0)
            if word.startswith('result='):
                result = word[7:]
    return statistics.median(walls), (max(rss) if rss else None), (statistics.median(inner) if inner else None), result


def build_table(path, rows):
    subprocess.run([bench, 'build', path, str(rows)], check=True, stdout=subprocess.DEVNULL)


os.makedirs(work, exist_ok=True)
build_table(big, 100000)
build_table(small, 100)
files = [os.path.join(work, f) for f in os.listdir(work) if f.lower().startswith('pricelst.')]
size = sum(os.path.getsize(f) for f in files)
print('table: 100,000 rows, %s, %.1f MB with its memo file; %d runs each (median)' % (
    os.path.basename(big), size / 1e6, runs))
print()
rows = []
cat = measure(['cat'] + files, discard_output=True)
rows.append(('cat of the table files', cat))
a = measure([bench, 'read-all', big])
rows.append(('(a) read every field, Zantrove', a))
pa = measure(['/usr/bin/python3', os.path.join(os.path.dirname(__file__), 'python_dbf.py'), 'read-all', big], 1)
rows.append(('(a) read every field, python3-dbf', pa))
b = measure([bench, 'sum', big])
rows.append(('(b) sum BUYPRICE, Zantrove', b))
pb = measure(['/usr/bin/python3', os.path.join(os.path.dirname(__file__), 'python_dbf.py'), 'sum', big], 1)
rows.append(('(b) sum BUYPRICE, python3-dbf', pb))
c_big = measure([bench, 'post', big, '2000'])
rows.append(('(c) one post, 100,000-row table', c_big))
c_small = measure([bench, 'post', small, '2000'])
rows.append(('(c) one post, 100-row table', c_small))

print('%-36s %12s %12s %10s  %s' % ('measurement', 'process s', 'loop s', 'peak MB', 'result'))
for name, (wall, rss, inner, result) in rows:
    loop = ('%.6f' % inner) if inner is not None else '-'
    if name.startswith('(c)'):
        loop = '%.2f us' % (inner * 1e6)
    peak = ('%.1f' % rss) if rss is not None else '-'
    print('%-36s %12.4f %12s %10s  %s' % (name, wall, loop, peak, result or ''))
print()
if a[3] != pa[3]:
    print('WARNING: read-all results differ: %s vs %s' % (a[3], pa[3]))
if abs(float(b[3]) - float(pb[3])) > 1e-3:
    print('WARNING: sums differ: %s vs %s' % (b[3], pb[3]))
print('(a) python3-dbf / Zantrove, whole process: %.1fx (goal: at least 20x)' % (pa[0] / a[0]))
print('(b) Zantrove / cat, whole process: %.2fx (goal: at most 5x)' % (b[0] / cat[0]))
print('(c) post in 100,000 rows / post in 100 rows: %.2fx (goal: at most 2x)' % (c_big[2] / c_small[2]))
