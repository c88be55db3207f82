#!/usr/bin/env python3
"""Kills and races zantrove-cli on real lists and checks that a list is always the old one or the
new one: never mixed, never unopenable, no product lost, no crash (not part of the test command;
the tests run a few trials of each, this runs as many as asked).

Usage: scripts/fault-runs.py BUILD_DIR [TRIALS] [SEED]
BUILD_DIR needs zantrove-cli and bench/generate_bench (a build with -DZT_BUILD_BENCH=ON)."""
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

build = os.path.abspath(sys.argv[1])
trials = int(sys.argv[2]) if len(sys.argv) > 2 else 20
random.seed(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
cli = os.path.join(build, 'zantrove-cli')
fill = os.path.join(build, 'bench', 'generate_bench')
work = tempfile.mkdtemp(prefix='fault-runs-')
base = os.path.join(work, 'base')
env = dict(os.environ, ZANTROVE_LOCK_WAIT_MS='60000')


def cli_run(program, *args, check=False):
    p = subprocess.run([cli, '--program-dir', program, *args], capture_output=True, text=True,
                       errors='replace', env=env)
    if check and p.returncode != 0:
        sys.exit('failed: %s\n%s' % (' '.join(args), p.stderr))
    return p


def list_folder(program, name):
    lists = cli_run(program, 'lists', check=True).stdout.splitlines()
    for line in lists[1:]:
        cells = line.split(',')
        if cells[0].strip('"') == name:
            folder = cells[1].strip('"').replace('\\', '/')
            return os.path.join(program, folder)
    sys.exit('no list %s' % name)


def export(program, name):
    out = os.path.join(work, 'export.csv')
    if os.path.exists(out):
        os.remove(out)
    p = cli_run(program, 'export-products', name, out)
    return open(out, 'rb').read() if p.returncode == 0 else ('ERROR', p.returncode, p.stderr.strip())


def killed_after(args, delay, program):
    p = subprocess.Popen([cli, '--program-dir', program, *args], stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, env=env)
    time.sleep(delay)
    p.send_signal(signal.SIGKILL)
    p.wait()


def timed(program, *args):
    start = time.perf_counter()
    cli_run(program, *args, check=True)
    return time.perf_counter() - start


# The lists: "Full" with 20,000 products, its export as the import file, "Target" empty.
cli_run(base, 'new', 'Full', check=True)
subprocess.run([fill, 'fill', list_folder(base, 'Full'), '200', '100'], check=True, stdout=subprocess.DEVNULL)
cli_run(base, 'new', 'Target', '--empty', check=True)
source = os.path.join(work, 'products.csv')
cli_run(base, 'export-products', 'Full', source, check=True)
old_target = export(base, 'Target')

results = {}


def note(what, outcome):
    results.setdefault(what, {}).setdefault(outcome, 0)
    results[what][outcome] += 1


def fresh():
    program = os.path.join(work, 'p')
    shutil.rmtree(program, ignore_errors=True)
    shutil.copytree(base, program, symlinks=True)
    return program


# The new state of Target, and how long an import takes.
program = fresh()
import_time = timed(program, 'import-products', 'Target', source)
new_target = export(program, 'Target')
prices_new = cli_run(program, 'prices', 'Target').stdout

for t in range(trials):
    program = fresh()
    killed_after(['import-products', 'Target', source], random.uniform(0, import_time * 1.1), program)
    after = export(program, 'Target')
    note('kill -9 during import-products (20,000 rows)',
         'old' if after == old_target else 'new' if after == new_target else 'MIXED or unopenable: %r' % (after,)[:200])

# Backups: a whole backup first, then killed ones; the backup is always the whole list.
program = fresh()
full = list_folder(program, 'Full')
backup_time = timed(program, 'backup', 'Full')
backup = os.path.join(program, 'Backup Files', os.path.relpath(full, program))


def folder_bytes(folder):
    return {n: open(os.path.join(folder, n), 'rb').read() for n in sorted(os.listdir(folder))
            if os.path.isfile(os.path.join(folder, n))}


whole = folder_bytes(backup)
for t in range(trials):
    killed_after(['backup', 'Full'], random.uniform(0, backup_time * 1.1), program)
    note('kill -9 during backup', 'whole' if os.path.isdir(backup) and folder_bytes(backup) == whole
         else 'PARTIAL or missing')

# Generation: every page of a killed run is the old page or the new one (same list: the same page).
program = fresh()
gen_time = timed(program, 'generate', 'Full')
upload = os.path.join(list_folder(program, 'Full'), 'upload files')


def tree_bytes(folder):
    out = {}
    for root, _, files in os.walk(folder):
        for n in files:
            path = os.path.join(root, n)
            out[os.path.relpath(path, folder)] = open(path, 'rb').read()
    return out


pages = tree_bytes(upload)
for t in range(trials):
    killed_after(['generate', 'Full'], random.uniform(0, gen_time * 1.1), program)
    note('kill -9 during generate', 'every page whole' if tree_bytes(upload) == pages else 'A PAGE CUT OFF')

# Two imports at once: halves of the file into an empty list; no product lost.
lines = open(source, 'rb').read().split(b'\r\n')
header, rows = lines[0], [r for r in lines[1:] if r]
halves = []
for i, part in enumerate((rows[:len(rows) // 2], rows[len(rows) // 2:])):
    path = os.path.join(work, 'half%d.csv' % i)
    open(path, 'wb').write(b'\r\n'.join([header] + part) + b'\r\n')
    halves.append(path)
for t in range(max(1, trials // 4)):
    program = fresh()
    procs = [subprocess.Popen([cli, '--program-dir', program, 'import-products', 'Target', h],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env) for h in halves]
    codes = [p.wait() for p in procs]
    after = export(program, 'Target')
    count = after.count(b'\r\n') - 1 if isinstance(after, bytes) else -1
    expected = sum(len(rows) // 2 if i == 0 else len(rows) - len(rows) // 2
                   for i, c in enumerate(codes) if c == 0)
    note('two import-products at once', 'no product lost' if count == expected and min(codes) >= 0
         else 'LOST: %d of %d, exits %s' % (count, expected, codes))

# Readers during an import: no crash, and what they print is of the old or the new list.
prices_old = cli_run(fresh(), 'prices', 'Target').stdout
for t in range(max(1, trials // 2)):
    program = fresh()
    writer = subprocess.Popen([cli, '--program-dir', program, 'import-products', 'Target', source],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    time.sleep(random.uniform(0, import_time))
    gen = cli_run(program, 'generate', 'Target')
    prices = cli_run(program, 'prices', 'Target')
    writer.wait()
    note('generate during an import', 'crash (signal %d)' % -gen.returncode if gen.returncode < 0
         else 'ran' if gen.returncode == 0 else 'refused: ' + gen.stderr.strip()[:80])
    note('prices during an import', 'CRASH' if prices.returncode < 0 else
         'old' if prices.stdout == prices_old else 'new' if prices.stdout == prices_new else
         'refused' if prices.returncode != 0 else 'HALF-IMPORTED')

shutil.rmtree(work, ignore_errors=True)
bad = 0
for what, outcomes in results.items():
    print('%s: %s' % (what, ', '.join('%s %d' % (k, v) for k, v in sorted(outcomes.items()))))
    bad += sum(v for k, v in outcomes.items() if k.isupper() or k.split(' ')[0].isupper() or 'crash' in k)
sys.exit(1 if bad else 0)
