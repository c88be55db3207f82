#!/usr/bin/env python3
"""Kills and races zantrove-cli on real lists and checks that a list is always the old one or the
new one: never mixed, never unopenable, no product lost, no crash (not part of the test command;
the tests run a few trials of each, this runs as many as asked): import, backup, generate, restore, new,
two imports and two generates at once.

Usage: scripts/fault-runs.py BUILD_DIR [TRIALS] [SEED] [CAMPAIGN...]
CAMPAIGN: import, backup, generate, two-imports, readers, restore, new, two-generates (all when none given).
BUILD_DIR needs zantrove-cli; bench/generate_bench (a build with -DZT_BUILD_BENCH=ON) fills the big list
quickly, else it is filled by an import."""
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
only = set(sys.argv[4:])


def wanted(campaign):
    return not only or campaign in only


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
if os.path.exists(fill):
    subprocess.run([fill, 'fill', list_folder(base, 'Full'), '200', '100'], check=True, stdout=subprocess.DEVNULL)
else:
    rows = ['Category,Code,Short Description,Buy Price'] + [
        'Group %d,P-%d,Product %d,%d' % (i % 200, i, i, i % 90 + 1) for i in range(20000)]
    open(os.path.join(work, 'fill.csv'), 'w').write('\r\n'.join(rows) + '\r\n')
    cli_run(base, 'import-products', 'Full', os.path.join(work, 'fill.csv'), check=True)
cli_run(base, 'new', 'Target', '--empty', check=True)
source = os.path.join(work, 'products.csv')
cli_run(base, 'export-products', 'Full', source, check=True)
old_target = export(base, 'Target')

results = {}
# Halves of the import file.
lines = open(source, 'rb').read().split(b'\r\n')
header, rows = lines[0], [r for r in lines[1:] if r]
halves = []
for i, part in enumerate((rows[:len(rows) // 2], rows[len(rows) // 2:])):
    path = os.path.join(work, 'half%d.csv' % i)
    open(path, 'wb').write(b'\r\n'.join([header] + part) + b'\r\n')
    halves.append(path)


def note(what, outcome):
    results.setdefault(what, {}).setdefault(outcome, 0)
    results[what][outcome] += 1


def fresh():
    program = os.path.join(work, 'p')
    shutil.rmtree(program, ignore_errors=True)
    shutil.copytree(base, program, symlinks=True)
    return program


if wanted('import'):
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

if wanted('backup'):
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

if wanted('generate'):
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

if wanted('two-imports'):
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

if wanted('readers') and wanted('import'):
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

if wanted('restore'):
    # Restore: the Full list backed up with pictures and inserts, then changed; a killed restore leaves the backed-up
    # list or the changed one, nothing half-unpacked, and the next backup clears the unfinished archives.
    def list_tree(folder):
        skip = ('upload files', 'cgi-bin')
        out = {}
        for root, dirs, files in os.walk(folder):
            rel_root = os.path.relpath(root, folder)
            if rel_root == '.':
                dirs[:] = [d for d in dirs if d.lower() not in skip and not d.startswith(('.zantrove', '.zt-'))]
                files = [f for f in files if not f.startswith(('.zantrove', '.zt-'))]
            for n in files:
                path = os.path.join(root, n)
                out[os.path.relpath(path, folder)] = open(path, 'rb').read()
        return out


    program = fresh()
    full = list_folder(program, 'Full')
    for i in range(400):
        path = os.path.join(full, 'image files', 'p%d.jpg' % i)
        open(path, 'wb').write(bytes([i % 256]) * 8192)
    open(os.path.join(full, 'html inserts', 'about.html'), 'w').write('<p>About</p>')
    cli_run(program, 'backup', 'Full', check=True)
    backups = os.path.join(program, 'Backup Files', os.path.relpath(full, program))
    archive = sorted(n for n in os.listdir(backups) if n.endswith('.zip'))[-1]
    restored_tree = list_tree(full)
    cli_run(program, 'import-products', 'Full', halves[0], check=True)
    for i in range(0, 400, 2):
        os.remove(os.path.join(full, 'image files', 'p%d.jpg' % i))
    os.makedirs(os.path.join(full, 'image files', 'new'))
    for i in range(100):
        open(os.path.join(full, 'image files', 'new', 'n%d.jpg' % i), 'wb').write(b'n' * 8192)
    os.remove(os.path.join(full, 'html inserts', 'about.html'))
    restore_base = os.path.join(work, 'restore-base')
    shutil.copytree(program, restore_base, symlinks=True)
    changed_tree = list_tree(full)


    def fresh_restore():
        program = os.path.join(work, 'r')
        shutil.rmtree(program, ignore_errors=True)
        shutil.copytree(restore_base, program, symlinks=True)
        return program


    restore_time = timed(fresh_restore(), 'restore', 'Full', archive)
    for t in range(trials):
        program = fresh_restore()
        killed_after(['restore', 'Full', archive], random.uniform(0, restore_time * 1.1), program)
        opened = export(program, 'Full')  # the next command finishes or drops what the restore left
        folder = list_folder(program, 'Full')
        tree = list_tree(folder)
        leftovers = [n for n in ('.zantrove-restoring', '.zantrove-staged', '.zantrove-journal')
                     if os.path.exists(os.path.join(folder, n))]
        outcome = ('UNOPENABLE' if not isinstance(opened, bytes) else 'LEFTOVERS %s' % leftovers if leftovers
                   else 'restored' if tree == restored_tree else 'as it was' if tree == changed_tree else 'MIXED')
        note('kill -9 during restore', outcome)
        cli_run(program, 'backup', 'Full', check=True)
        parts = [n for n in os.listdir(os.path.join(program, 'Backup Files', os.path.relpath(folder, program)))
                 if '.part-' in n]
        note('backup after a killed restore', 'PARTIAL ARCHIVES LEFT %d' % len(parts) if parts else 'no partial archive')

if wanted('new'):
    # New: a killed `new` leaves no list or a whole one, and never blocks the name.
    program = fresh()
    new_time = timed(program, 'new', 'Fresh')
    new_products = export(program, 'Fresh')
    for t in range(trials):
        program = fresh()
        killed_after(['new', 'Fresh'], random.uniform(0, new_time * 1.1), program)
        listed = cli_run(program, 'lists').stdout
        if 'Fresh,' not in listed:
            again = cli_run(program, 'new', 'Fresh')
            outcome = 'no list, name free' if again.returncode == 0 else 'NAME BLOCKED: ' + again.stderr.strip()[:80]
        else:
            outcome = 'whole list'
        if outcome[0].islower() and export(program, 'Fresh') != new_products:
            outcome = 'INCOMPLETE LIST'
        left = [n for n in os.listdir(os.path.join(program, 'Price Lists')) if n.startswith('.zt-new-')]
        note('kill -9 during new', 'HALF-MADE FOLDER LEFT' if left else outcome)

if wanted('two-generates'):
    # Two generates of one list at once after a price change: no page keeps the old prices.
    program = fresh()
    cli_run(program, 'generate', 'Full', check=True)
    cli_run(program, 'import-products', 'Full', halves[1], check=True)
    double_base = os.path.join(work, 'double-base')
    shutil.copytree(program, double_base, symlinks=True)
    for t in range(max(12, trials // 2)):
        program = os.path.join(work, 'g')
        shutil.rmtree(program, ignore_errors=True)
        shutil.copytree(double_base, program, symlinks=True)
        procs = [subprocess.Popen([cli, '--program-dir', program, 'generate', 'Full'], stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, env=env) for _ in range(2)]
        codes = [p.wait() for p in procs]
        third = cli_run(program, 'generate', 'Full')
        stale = 'Files written: 0,' not in third.stdout
        note('two generates at once', 'STALE PAGES' if stale else 'no stale page, exits %s' % sorted(codes))

shutil.rmtree(work, ignore_errors=True)
bad = 0
for what, outcomes in results.items():
    print('%s: %s' % (what, ', '.join('%s %d' % (k, v) for k, v in sorted(outcomes.items()))))
    bad += sum(v for k, v in outcomes.items() if k.isupper() or k.split(' ')[0].isupper() or 'crash' in k)
sys.exit(1 if bad else 0)
