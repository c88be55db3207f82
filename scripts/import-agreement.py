#!/usr/bin/env python3
"""Mutates a list's own product export at random and checks, for each mutated file, that the
import's dry run and the import agree: a file the dry run accepts imports, a refused file writes
nothing, and every refusal is printed on one line of its own.

Usage: scripts/import-agreement.py BUILD_DIR [TRIALS] [SEED]   (not part of the test command)"""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

build = sys.argv[1]
trials = int(sys.argv[2]) if len(sys.argv) > 2 else 300
random.seed(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
cli = os.path.join(build, 'zantrove-cli')
work = tempfile.mkdtemp(prefix='import-agreement-')
base = os.path.join(work, 'base')


def run(program, *args):
    return subprocess.run([cli, '--program-dir', program, *args], capture_output=True, text=True, errors='replace')


run(base, 'new', 'S')
source = os.path.join(work, 'all.csv')
run(base, 'export-products', 'S', source)
original = open(source, 'rb').read()


def mutate(data):
    b = bytearray(data)
    for _ in range(random.randint(1, 4)):
        i = random.randrange(len(b))
        k = random.random()
        if k < 0.3:
            b[i] = random.choice([0, 1, 0x1a, 9, 10, 13, 34, 44, 59, 0x7f, 0x80, 0xff, ord('x'), ord('9')])
        elif k < 0.5:
            del b[i:i + random.randint(1, 20)]
        elif k < 0.7:
            b[i:i] = bytes([random.choice([0, 34, 44, 10, 13, ord('.'), ord('-')])])
        elif k < 0.8:
            b = b[:i]
        else:
            j = random.randrange(len(b))
            b[i:i] = b[j:j + random.randint(1, 40)]
    return bytes(b)


def tables(program):
    folder = os.path.join(program, 'Price Lists', 'Default')
    return {n: open(os.path.join(folder, n), 'rb').read() for n in sorted(os.listdir(folder))
            if os.path.isfile(os.path.join(folder, n))}


known = re.compile(r'^(File: |To add: |To update: |Left alone |Not in the file |Categories to create: |'
                   r'Option sets to create: |Columns not imported: |Refused rows: |  line \d+, |Dry run: |Imported: )')
faults = 0
outcomes = {}
for t in range(trials):
    mutated = os.path.join(work, 'm.csv')
    open(mutated, 'wb').write(mutate(original))
    program = os.path.join(work, 'p')
    shutil.rmtree(program, ignore_errors=True)
    shutil.copytree(base, program)
    before = tables(program)
    dry = run(program, 'import-products', 'S', mutated, '--dry-run')
    real = run(program, 'import-products', 'S', mutated)
    outcomes[(dry.returncode, real.returncode)] = outcomes.get((dry.returncode, real.returncode), 0) + 1
    problems = []
    if dry.returncode != real.returncode:
        problems.append('dry run %d, import %d: %s' % (dry.returncode, real.returncode, real.stderr.strip()))
    if real.returncode != 0 and tables(program) != before:
        problems.append('a refused import changed the list')
    for line in dry.stdout.splitlines():
        if not known.match(line):
            problems.append('a line that is not one problem: %r' % line[:120])
    if len(dry.stderr.strip().splitlines()) > 1:
        problems.append('an error of several lines: %r' % dry.stderr[:200])
    if problems:
        faults += 1
        kept = os.path.join(work, 'fault%d.csv' % t)
        shutil.copy(mutated, kept)
        print('trial %d (%s): %s' % (t, kept, '; '.join(problems)))
print('%d trials, %d with faults; (dry run, import) exit codes: %s' % (trials, faults, outcomes))
sys.exit(1 if faults else 0)
