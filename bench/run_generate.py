"""Generation benchmark: a list of 1,000 categories with 100 products each, generated end to end
by zantrove-cli generate, next to cp -r of the same output tree.

The first generation writes every file anew and is reported on its own; the timed ones write over
the files of the last, as a trader's next generation does. Figures: median wall time of the whole process, its peak resident memory (from wait4; this
includes the launcher's memory before exec, a few MB), and the bytes written."""
import os
import shutil
import statistics
import subprocess
import sys
import time

build, work = sys.argv[1], os.path.abspath(sys.argv[2])
runs = int(os.environ.get('BENCH_RUNS', '5'))
categories = int(os.environ.get('BENCH_CATEGORIES', '1000'))
per = int(os.environ.get('BENCH_PER', '100'))
cli = os.path.join(build, 'zantrove-cli')
fill = os.path.join(build, 'bench', 'generate_bench')
program = os.path.join(work, 'program')


def run(cmd, **kw):
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, **kw)
    err = proc.stderr.read().decode()
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit('failed: %s\n%s' % (' '.join(cmd), err))
    return wall, usage.ru_maxrss / 1024.0


shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
subprocess.run([cli, '--program-dir', program, 'new', 'Bench'], check=True, stdout=subprocess.DEVNULL)
listdir = os.path.join(program, 'Price Lists', 'Default')
subprocess.run([fill, 'fill', listdir, str(categories), str(per)], check=True)
# The list's upload folder, whatever its letter case.
upload = next(os.path.join(listdir, e) for e in os.listdir(listdir) if e.lower() == 'upload files')

# The list as a trader's list would be: written out to disk long before it is generated.
os.sync()
# The first generation writes every file anew; it is reported on its own. The timed runs are the trader's
# next generations, over the files of the last.
first_wall, first_rss = run([cli, '--program-dir', program, 'generate', 'Bench', '--locale', 'en_AU'])
gen_walls, gen_rss = [], []
for _ in range(runs):
    wall, rss = run([cli, '--program-dir', program, 'generate', 'Bench', '--locale', 'en_AU'])
    gen_walls.append(wall)
    gen_rss.append(rss)

files = 0
size = 0
for root, _, names in os.walk(upload):
    for name in names:
        files += 1
        size += os.path.getsize(os.path.join(root, name))

os.sync()
copy_walls = []
for i in range(runs):
    target = os.path.join(work, 'copy%d' % i)
    wall, _ = run(['cp', '-r', upload, target])
    copy_walls.append(wall)
    shutil.rmtree(target)

gen = statistics.median(gen_walls)
copy = statistics.median(copy_walls)
print('list: %d categories x %d products (both sides); %d runs each (median)' % (categories, per, runs))
print('%-34s %10s %10s   %s' % ('measurement', 'seconds', 'peak MB', 'each run (s)'))
print('%-34s %10.3f %10.1f   %s' % ('zantrove-cli generate', gen, max(gen_rss), ' '.join('%.3f' % w for w in gen_walls)))
print('%-34s %10.3f %10s   %s' % ('cp -r of the output tree', copy, '-', ' '.join('%.3f' % w for w in copy_walls)))
print('%-34s %10.3f %10.1f' % ('first generation (files anew)', first_wall, first_rss))
print('output: %d files, %.1f MB' % (files, size / 1e6))
print('generate / cp -r: %.2fx (goal: at most 3x); peak memory %.0f MB (goal: under 400 MB)' % (
    gen / copy, max(gen_rss + [first_rss])))
