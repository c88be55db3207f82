// Makes price lists and generates shops with zantrove-cli for the browser tests. The rows of the tables are written
// by other tools: dBASE rows by listtool.py (python3-dbf), Paradox tables by the pxpeer test peer (pxlib).
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync, spawnSync } = require('node:child_process');

const REPO = path.resolve(__dirname, '..', '..', '..');
const CLI = process.env.ZT_CLI || path.join(REPO, 'build', 'zantrove-cli');
const PXPEER = process.env.ZT_PXPEER || path.join(REPO, 'build', 'tests', 'peers', 'pxpeer');
const LISTTOOL = path.join(__dirname, '..', 'listtool.py');
const SENDMAIL = path.join(REPO, 'tests', 'peers', 'fake-sendmail.pl');
const MAIL_PARTS = path.join(REPO, 'tests', 'peers', 'mail-parts.py');

function run(file, args, input) {
  return execFileSync(file, args, { input, encoding: 'latin1', stdio: ['pipe', 'pipe', 'pipe'] });
}

// The file of a folder whose name matches without regard to letter case.
function entry(folder, name) {
  const found = fs.readdirSync(folder).find((n) => n.toLowerCase() === name.toLowerCase());
  if (!found) throw new Error(`${name} not found in ${folder}`);
  return path.join(folder, found);
}

// Sets keys of an INI text: sections = { Section: { Key: value, ... } }; each key's line is replaced or added.
function setIni(text, sections) {
  const lines = text.split(/\r\n/);
  for (const [section, keys] of Object.entries(sections)) {
    let start = lines.findIndex((l) => l.trim().toLowerCase() === `[${section.toLowerCase()}]`);
    if (start < 0) { lines.push(`[${section}]`); start = lines.length - 1; }
    for (const [key, value] of Object.entries(keys)) {
      let end = start + 1;
      while (end < lines.length && !lines[end].startsWith('[')) end++;
      const at = lines.slice(start + 1, end).findIndex((l) => l.split('=')[0].toLowerCase() === key.toLowerCase());
      const text = `${key}=${value}`;
      if (at >= 0) lines[start + 1 + at] = text; else lines.splice(end, 0, text);
    }
  }
  return lines.join('\r\n');
}

class ShopList {
  // A new empty list in a fresh program folder; regional: the list's tax rates per region; sample: the sample
  // list's products and checkout lists instead.
  constructor(name, { regional = false, sample = false } = {}) {
    this.programDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zt-e2e-'));
    this.name = name;
    const args = ['--program-dir', this.programDir, 'new', name];
    if (!sample) args.push('--empty');
    if (regional) args.push('--regional-tax');
    const rel = run(CLI, args).trim();
    this.listDir = path.join(this.programDir, ...rel.split('\\').filter(Boolean));
    this.sendmailRecord = path.join(this.programDir, 'sendmail');
    // The empty list still has the template's checkout rows: each shop puts in its own.
  }

  get uploadDir() { return entry(this.listDir, 'Upload Files'); }
  get cgiDir() { return entry(this.listDir, 'cgi-bin'); }

  // Rows appended to a dBASE table of the list ("PriceLst", "CatPics", "SelOpts").
  append(stem, rows) { run('/usr/bin/python3', [LISTTOOL, 'append', entry(this.listDir, `${stem}.Dbf`), JSON.stringify(rows)]); }
  // Fields of the list's registry row.
  registry(values) {
    run('/usr/bin/python3', [LISTTOOL, 'registry', entry(entry(this.programDir, 'Db-d'), 'Sequences.Dbf'), this.name,
      JSON.stringify(values)]);
  }
  // A Paradox table of the list written anew: fields "Name:T[:size]", rows as arrays.
  paradox(stem, fields, rows) {
    const file = entry(this.listDir, `${stem}.db`);
    fs.rmSync(file);
    const cell = (v) => (typeof v === 'boolean' ? (v ? 'T' : 'F') : String(v));
    run(PXPEER, ['create', file], [fields.join('\t'), ...rows.map((r) => r.map(cell).join('\t'))].join('\n') + '\n');
  }
  // The retail checkout tables and the tax regions.
  details(rows) { this.paradox('NPDet', ['Use:L', 'Name:A:40', 'Max:I', 'Size:I'], rows); }
  payments(rows) { this.paradox('NPMeth', ['Use:L', 'Name:A:40'], rows); }
  deliveries(rows) { this.paradox('NDMeth', ['Use:L', 'Name:A:40', 'Charge:$'], rows); }
  regions(rows) { this.paradox('TaxRegions', ['Region:A:40', 'Rate:N', 'Use:L', 'CantDelete:L'], rows); }
  // Shipping ranges: rows of [RangeTo, [A, B, C, D, E, F]]; -1 is the open-ended row.
  ranges(rows, stem = 'NShip') {
    this.paradox(stem, ['RangeTo:I', 'OField:I', 'A:$', 'B:$', 'C:$', 'D:$', 'E:$', 'F:$'],
      rows.map(([to, charges]) => [to, to === -1 ? 1 : 0, ...charges]));
  }

  // Generates the shop with the list's information file changed by sections; returns the CLI's output.
  generate(sections = {}, locale = 'en_US') {
    const base = fs.readFileSync(entry(entry(this.programDir, 'Db-d'), 'Default.If')).toString('latin1');
    return this.generateWith(setIni(base, sections), locale);
  }

  // Generates the shop from the text of an information file.
  generateWith(infoText, locale = 'en_US') {
    const info = path.join(this.programDir, 'shop.If2');
    fs.writeFileSync(info, Buffer.from(infoText, 'latin1'));
    return run(CLI, ['--program-dir', this.programDir, 'generate', this.name, '--info', info, '--locale', locale]);
  }

  // The same, with the CLI's output and its messages: { stdout, stderr }.
  generateWithOutput(sections = {}, locale = 'en_US') {
    const base = fs.readFileSync(entry(entry(this.programDir, 'Db-d'), 'Default.If')).toString('latin1');
    const info = path.join(this.programDir, 'shop.If2');
    fs.writeFileSync(info, Buffer.from(setIni(base, sections), 'latin1'));
    const out = spawnSync(CLI, ['--program-dir', this.programDir, 'generate', this.name, '--info', info, '--locale',
      locale], { encoding: 'latin1' });
    if (out.status !== 0) throw new Error(`generate failed: ${out.stderr}`);
    return { stdout: out.stdout, stderr: out.stderr };
  }

  // The last mail the stand-in sendmail recorded, as Python's email package reads it strictly: { headers (lower-case
  // names, lists of values), type, longest (line, in bytes), parts: [{ type, charset, encoding, text }] }.
  mail() { return JSON.parse(execFileSync('/usr/bin/python3', [MAIL_PARTS, `${this.sendmailRecord}.msg`], { encoding: 'utf8' })); }

  remove() { fs.rmSync(this.programDir, { recursive: true, force: true }); }
}

// The switches of the information file's Modern section all off: the classic shop's pages.
const CLASSIC = { NKeepBag: 0, NPhone: 0, NAccess: 0, NComfort: 0, RKeepBag: 0, RPhone: 0, RAccess: 0, RComfort: 0 };

// A product row of category 1 with every field the price pages read, values on top.
function productRow(values) {
  return {
    CATID: 1, RESELLERMU: 0, URLADDRESS: '', NSPEC: false, RSPEC: false, RSHIP: 0, THUMBNAIL: '', USEBOTH: false,
    QTYWEIGHT: 1, OPTID1: -1, OPTID2: -1, OPTID3: -1, OPTID4: -1, NL1: false, NL2: false, NL3: false, NL4: false,
    DISPTYPE: 3, ...values,
  };
}

// The settings of a classic shop (the switches of today's browsers off; the installed information file has them on)
// with the captions and messages the tests find its buttons by; extra sections replace these whole.
function classicSettings(extra = {}) {
  return {
    Modern: CLASSIC,
    Frame: { NMaxCart: 0, NAdded1: 'of', NAdded2: '(', NAdded3: 'added', NQty: 'Please enter a quantity of 1 or more',
      NFull: 'The cart is full', NIsEmpty: 'The cart is empty', NView: 'View Cart', NEmpty: 'Empty Cart',
      NCheckOut: 'Checkout' },
    COut: { NComplete: 'Continue', NNoneSelected: 'Nothing ordered yet' },
    COrd: { NCapSub: 'Sub-total', NCapTax: 'Tax', NCapSH: 'Shipping', NCapTotal: 'Total', NSBTitle: 'Send Order',
      NRemove: 'Remove' },
    ...extra,
  };
}

module.exports = { ShopList, SENDMAIL, setIni, CLASSIC, productRow, classicSettings };
