// The sample list's shop as a new list gets it (the installed information file, with the switches of today's
// browsers on), driven in headless Chromium on a desktop and on a phone: the bag kept in the browser, a price page
// opened on its own, the phone layout, axe-core's checks, and the comfort of the bag and the checkout. Last, the
// switches off give the classic pages.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { chromium } = require('playwright-core');
const axe = require('axe-core');
const { ShopList } = require('./lib/shop');
const { startServer } = require('./lib/server');

const SHOTS = process.env.ZT_E2E_SHOTS || '';
const PHONE = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 3 };
const DESKTOP = { viewport: { width: 1280, height: 900 } };
const BAG_NOTICE = 'Your bag from an earlier visit has been emptied: the shop has changed since then.';

let browser;
const cleanups = [];

before(async () => {
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  for (const c of cleanups.reverse()) await c();
  if (browser) await browser.close();
});

// ---------------------------------------------------------------- helpers

function sampleList(name = 'Sample') {
  const list = new ShopList(name, { sample: true });
  cleanups.push(() => list.remove());
  return list;
}

async function serve(list) {
  const server = await startServer({ uploadDir: list.uploadDir, cgiDir: list.cgiDir });
  cleanups.push(() => server.close());
  return server;
}

// A browser context of its own (its own storage): a shopper on one device.
async function shopper(options = DESKTOP) {
  const context = await browser.newContext(options);
  cleanups.push(() => context.close());
  return context;
}

// A page that records its dialogs (accepting them, or answering prompts with page.answer).
async function newPage(context) {
  const page = await context.newPage();
  page.dialogs = [];
  page.on('dialog', async (d) => {
    page.dialogs.push(d.message());
    if (d.type() === 'prompt') {
      if (page.answer === null) await d.dismiss(); else await d.accept(page.answer || '');
    } else if (d.type() === 'confirm' && page.refuse) {
      await d.dismiss();
    } else {
      await d.accept();
    }
  });
  return page;
}

const frame = (page, name) => page.frame({ name });

// Opens the retail shop and waits for both frames.
async function openShop(page, server, file = 'retail.html') {
  await page.goto(`${server.url}/${file}`);
  await frame(page, 'Price_Page').waitForLoadState();
  await frame(page, 'Header').waitForLoadState();
}

async function showPricePage(page, server, file) {
  await frame(page, 'Price_Page').goto(`${server.url}/${file}`);
}

// Adds item n with a quantity and returns the in-page confirmation.
async function add(page, n, quantity) {
  const f = frame(page, 'Price_Page');
  await f.locator(`input[name="item${n}"]`).fill(String(quantity));
  await f.locator(`input[name="item${n}"] ~ input[type="button"]`).click();
  return f.locator('#ztnote').textContent();
}

async function header(page, caption) {
  await frame(page, 'Header').locator(`input[value="${caption}"]`).click();
}

// The bag's lines as [code, quantity], read from the bag view.
async function bagLines(page) {
  await header(page, 'View Bag');
  const f = frame(page, 'Price_Page');
  await f.waitForFunction(() => document.querySelector('table'));
  return f.evaluate(() => Array.from(document.querySelector('table').rows).slice(2)
    .filter((r) => r.querySelector('input[type="number"]'))
    .map((r) => [r.cells[0].textContent, r.querySelector('input[type="number"]').value]));
}

async function shot(page, name) {
  if (SHOTS) await page.screenshot({ path: path.join(SHOTS, name), fullPage: true });
}

// axe-core's critical and serious findings in a frame's document, as "rule: target" texts.
async function axeFindings(target) {
  await target.evaluate(axe.source);
  const results = await target.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
  return results.violations.filter((v) => v.impact === 'critical' || v.impact === 'serious')
    .flatMap((v) => v.nodes.map((n) => `${v.id}: ${n.target.join(' ')}`));
}

// ---------------------------------------------------------------- the bag kept

test('the bag is kept across a reload, a new tab and a return, and dropped when it is old or damaged', async (t) => {
  const list = sampleList();
  list.generate();
  const server = await serve(list);
  const context = await shopper();
  const page = await newPage(context);
  await openShop(page, server);
  await showPricePage(page, server, 'n1.html');

  await t.test('adding confirms in the page, without an alert', async () => {
    assert.equal(await add(page, 0, 2), '2 x KN-101 - Aran Crew Neck Jumper\nadded to your bag.');
    await add(page, 3, 1);
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(await bagLines(page), [['KN-101', '2'], ['KN-104', '1']]);
  });

  await t.test('a reload, a new tab and a return find the same bag', async () => {
    await page.reload();
    assert.deepEqual(await bagLines(page), [['KN-101', '2'], ['KN-104', '1']]);
    const tab = await newPage(context);
    await openShop(tab, server);
    assert.deepEqual(await bagLines(tab), [['KN-101', '2'], ['KN-104', '1']]);
    await tab.close();
    // Leaving the shop and coming back through the front page.
    await page.goto('about:blank');
    await page.goto(`${server.url}/shop.html`);
    await page.locator('input[onclick="goshopn()"]').click();
    await page.waitForURL(/\/retail\.html$/);
    await frame(page, 'Header').waitForLoadState();
    assert.deepEqual(await bagLines(page), [['KN-101', '2'], ['KN-104', '1']]);
    assert.deepEqual(page.dialogs, []);
  });

  const stored = () => page.evaluate(() => Object.entries(localStorage).filter(([k]) => k.startsWith('zantrove-bag:')));

  await t.test('one entry per shop folder and side', async () => {
    const entries = await stored();
    assert.equal(entries.length, 1);
    assert.equal(entries[0][0], 'zantrove-bag:/:n');
  });

  // Each case changes the kept bag, loads the shop again and expects it empty with the notice.
  const dropped = [
    ['a bag kept longer than 30 days', (s) => { const b = JSON.parse(s); b.saved -= 31 * 86400000; return JSON.stringify(b); }],
    ['a damaged bag', () => '{"stamp":'],
    ['a bag with a price that is not a number', (s) => { const b = JSON.parse(s); b.items[0][4] = 'free'; return JSON.stringify(b); }],
  ];
  for (const [name, change] of dropped) {
    await t.test(`${name} is dropped with a notice`, async () => {
      await showPricePage(page, server, 'n1.html');
      await add(page, 0, 1);
      const [[key, value]] = await stored();
      await page.evaluate(([k, v]) => localStorage.setItem(k, v), [key, change(value)]);
      await page.reload();
      await frame(page, 'Price_Page').waitForSelector('#ztnote');
      assert.equal(await frame(page, 'Price_Page').locator('#ztnote').textContent(), BAG_NOTICE);
      assert.deepEqual(await bagLines(page), []);
      assert.deepEqual(await stored(), []);
    });
  }

  await t.test('a bag kept before the list changed is dropped with a notice', async () => {
    await showPricePage(page, server, 'n1.html');
    await add(page, 0, 1);
    // The same shop generated again from the same tables keeps the bag.
    list.generate();
    await page.reload();
    assert.equal((await bagLines(page)).length, 1);
    // The list's product table changes (its prices may have), and the shop is generated anew.
    const products = fs.readdirSync(list.listDir).find((f) => f.toLowerCase() === 'pricelst.dbf');
    const later = new Date(Date.now() + 60000);
    fs.utimesSync(path.join(list.listDir, products), later, later);
    list.generate();
    await page.reload();
    await frame(page, 'Price_Page').waitForSelector('#ztnote');
    assert.equal(await frame(page, 'Price_Page').locator('#ztnote').textContent(), BAG_NOTICE);
    assert.deepEqual(await bagLines(page), []);
  });

  await t.test('a category page opened on its own loads its frameset, and Add to Bag works', async () => {
    const alone = await newPage(context);
    await alone.goto(`${server.url}/n2.html`);
    await alone.waitForURL(/\/retail\.html#n2\.html$/);
    await frame(alone, 'Price_Page').waitForURL(/\/n2\.html$/);
    assert.equal(await add(alone, 1, 3), '3 x AC-202 - Merino Scarf\nadded to your bag.');
    assert.deepEqual(await bagLines(alone), [['AC-202', '3']]);
    await alone.close();
  });
});

// ---------------------------------------------------------------- phones

test('on a phone nothing scrolls sideways, text and controls are large enough, the header fits', async (t) => {
  const list = sampleList();
  list.generate();
  const server = await serve(list);
  const page = await newPage(await shopper(PHONE));
  await openShop(page, server);

  // Measures a frame's document: sideways scrolling, the smallest text, the lowest control.
  const measure = (f) => f.evaluate(() => {
    const visible = (e) => { const r = e.getBoundingClientRect(); return r.width > 0 && r.height > 0; };
    const texts = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      if (n.textContent.trim() && n.parentElement && visible(n.parentElement)) {
        texts.push([parseFloat(getComputedStyle(n.parentElement).fontSize), n.textContent.trim()]);
      }
    }
    const controls = Array.from(document.querySelectorAll('input:not([type=hidden]), select, button'))
      .filter(visible).map((e) => [e.getBoundingClientRect().height, e.name || e.value]);
    const min = (list) => list.reduce((a, b) => (b[0] < a[0] ? b : a), [Infinity, '']);
    return { sideways: document.documentElement.scrollWidth - document.documentElement.clientWidth,
      text: min(texts), control: min(controls),
      keypads: Array.from(document.querySelectorAll('input[name^=item]:not([type=checkbox])'), (e) => e.inputMode),
      rowDisplay: document.querySelector('form table tr') && getComputedStyle(document.querySelector('form table tr')).display };
  });
  const check = (m, where) => {
    assert.ok(m.sideways <= 0, `${where}: scrolls sideways by ${m.sideways} px`);
    assert.ok(m.text[0] >= 16, `${where}: text "${m.text[1]}" is ${m.text[0]} px`);
    assert.ok(m.control[0] >= 44, `${where}: control ${m.control[1]} is ${m.control[0]} px high`);
  };

  await t.test('the top page sets no sideways scrolling and the header frame is no taller than its content', async () => {
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 390);
    const h = frame(page, 'Header');
    check(await measure(h), 'header');
    const [frameHeight, contentBottom] = await h.evaluate(() =>
      [window.innerHeight, Math.ceil(document.forms[0].getBoundingClientRect().bottom)]);
    assert.ok(frameHeight <= contentBottom + 16, `header frame ${frameHeight} px for ${contentBottom} px of content`);
  });

  await t.test('a category page: one product per block, number keypads', async () => {
    await showPricePage(page, server, 'n1.html');
    const m = await measure(frame(page, 'Price_Page'));
    check(m, 'category page');
    assert.equal(m.rowDisplay, 'block');
    assert.ok(m.keypads.length > 0 && m.keypads.every((k) => k === 'numeric'), m.keypads.join());
    await add(page, 0, 1);
    await shot(page, 'phone-category.png');
  });

  await t.test('the bag, the checkout and the summary', async () => {
    await header(page, 'View Bag');
    check(await measure(frame(page, 'Price_Page')), 'bag');
    await header(page, 'Checkout');
    const f = frame(page, 'Price_Page');
    await f.waitForSelector('input[name="pdet0"]');
    check(await measure(f), 'checkout');
    await fillDetails(f);
    await f.locator('input[value="Continue"]').click();
    await f.waitForSelector('input[type="submit"]');
    check(await measure(f), 'summary');
    await shot(page, 'phone-summary.png');
  });

  await t.test('on a desktop the grid keeps its columns', async () => {
    const desk = await newPage(await shopper());
    await openShop(desk, server);
    await showPricePage(desk, server, 'n1.html');
    assert.equal((await measure(frame(desk, 'Price_Page'))).rowDisplay, 'table-row');
  });
});

const DETAILS = { pdet0: 'ann@example.com', pdet1: 'Ann Shopper', pdet2: '1 High Street', pdet3: 'Leeds',
  pdet4: 'LS1 1AA', pdet5: 'United Kingdom', pdet6: '0113 000 000' };

async function fillDetails(f, details = DETAILS) {
  for (const [name, value] of Object.entries(details)) await f.locator(`input[name="${name}"]`).fill(value);
}

// ---------------------------------------------------------------- accessibility

test('axe-core finds nothing critical or serious on the front page, a category page, the checkout and the summary',
  async () => {
    const list = sampleList();
    list.generate();
    const server = await serve(list);
    const page = await newPage(await shopper());
    await page.goto(`${server.url}/shop.html`);
    const findings = { front: await axeFindings(page.mainFrame()) };
    await openShop(page, server);
    findings.top = await axeFindings(page.mainFrame());
    findings.header = await axeFindings(frame(page, 'Header'));
    await showPricePage(page, server, 'n1.html');
    findings.category = await axeFindings(frame(page, 'Price_Page'));
    await add(page, 0, 1);
    await header(page, 'View Bag');
    findings.bag = await axeFindings(frame(page, 'Price_Page'));
    await header(page, 'Checkout');
    const f = frame(page, 'Price_Page');
    await f.waitForSelector('input[name="pdet0"]');
    findings.checkout = await axeFindings(f);
    await fillDetails(f);
    await f.locator('input[value="Continue"]').click();
    await f.waitForSelector('input[type="submit"]');
    findings.summary = await axeFindings(f);
    assert.deepEqual(findings, { front: [], top: [], header: [], category: [], bag: [], checkout: [], summary: [] });
  });

// ---------------------------------------------------------------- comfort

test('the bag and the checkout: sub-total, quantities, a question before emptying, checked and kept details',
  async (t) => {
    const list = sampleList();
    list.generate();
    const server = await serve(list);
    const page = await newPage(await shopper());
    await openShop(page, server);
    await showPricePage(page, server, 'n2.html');
    await add(page, 0, 1);
    await add(page, 1, 2);

    const subTotal = () => frame(page, 'Price_Page').evaluate(() => {
      const row = Array.from(document.querySelector('table').rows).find((r) => /Sub-Total/.test(r.textContent));
      return row && row.cells[row.cells.length - 1].textContent;
    });

    await t.test('the bag shows its sub-total, and a quantity changed there counts', async () => {
      await header(page, 'View Bag');
      const before = await subTotal();
      const lines = await frame(page, 'Price_Page').evaluate(() => Array.from(document.querySelector('table').rows)
        .slice(2).filter((r) => r.querySelector('input[type="number"]'))
        .map((r) => parseFloat(r.cells[r.cells.length - 1].textContent.replace(/[^0-9.]/g, ''))));
      assert.equal(before, `$ ${lines.reduce((a, b) => a + b, 0).toFixed(2)}`);
      const qty = frame(page, 'Price_Page').locator('input[type="number"]').first();
      await qty.fill('3');
      await qty.press('Tab');
      assert.deepEqual(await bagLines(page), [['AC-201', '3'], ['AC-202', '2']]);
      for (const bad of ['0', '-2', 'x']) {
        const box = frame(page, 'Price_Page').locator('input[type="number"]').first();
        await box.evaluate((e, v) => { e.type = 'text'; e.value = v; e.dispatchEvent(new Event('change')); }, bad);
        assert.equal(page.dialogs.pop(), 'Please enter a quantity of 1 or more.');
        assert.deepEqual(await bagLines(page), [['AC-201', '3'], ['AC-202', '2']]);
      }
    });

    await t.test('Empty Bag asks first', async () => {
      page.refuse = true;
      await header(page, 'Empty Bag');
      assert.equal(page.dialogs.pop(), 'Empty the bag?');
      assert.equal((await bagLines(page)).length, 2);
      page.refuse = false;
    });

    await t.test('the checkout requires the details in use and an e-mail address of the right shape', async () => {
      await header(page, 'Checkout');
      const f = frame(page, 'Price_Page');
      await f.waitForSelector('input[name="pdet0"]');
      const cases = [
        [{}, 'Please fill in: E-mail Address', 'pdet0'],
        [{ pdet0: 'ann@example.com' }, 'Please fill in: Name', 'pdet1'],
        [{ ...DETAILS, pdet4: '   ' }, 'Please fill in: Postcode', 'pdet4'],
        [{ ...DETAILS, pdet0: 'ann.example.com' }, 'Please give an e-mail address such as name@example.com.', 'pdet0'],
        [{ ...DETAILS, pdet0: 'ann@example' }, 'Please give an e-mail address such as name@example.com.', 'pdet0'],
      ];
      for (const [details, message, focused] of cases) {
        await f.locator('input[type="reset"]').click();
        await fillDetails(f, details);
        await f.locator('input[value="Continue"]').click();
        assert.equal(page.dialogs.pop(), message);
        assert.equal(await f.evaluate(() => document.activeElement.name), focused);
        assert.equal(await f.locator('input[type="submit"]').count(), 0);
      }
    });

    await t.test('the details survive Back from the summary', async () => {
      const f = frame(page, 'Price_Page');
      await fillDetails(f);
      await f.selectOption('select[name="delivmethods"]', { index: 1 });
      await f.locator('input[value="Continue"]').click();
      await f.waitForSelector('input[type="submit"]');
      // Back (the summary is written into the checkout's place, so Back leaves the checkout too), then to the
      // checkout again.
      await f.evaluate(() => history.back());
      await f.waitForFunction(() => !document.querySelector('input[type="submit"]'));
      await header(page, 'Checkout');
      await f.waitForSelector('input[name="pdet0"]');
      for (const [name, value] of Object.entries(DETAILS)) {
        assert.equal(await f.locator(`input[name="${name}"]`).inputValue(), value);
      }
      assert.equal(await f.evaluate(() => document.forms[0].delivmethods.selectedIndex), 1);
    });

    await t.test('the trade entry: Cancel stays, a wrong password stays with a message, the right one goes in',
      async () => {
        const front = await newPage(await shopper());
        await front.goto(`${server.url}/shop.html`);
        const trade = front.locator('input[onclick="goshopr()"]');
        front.answer = null;
        await trade.click();
        assert.equal(front.url(), `${server.url}/shop.html`);
        front.answer = 'letmein';
        await trade.click();
        await front.locator('#tradenote').filter({ hasText: 'That password is not right.' }).waitFor();
        assert.equal(front.url(), `${server.url}/shop.html`);
        front.answer = '../retail.html?';
        await trade.click();
        assert.equal(await front.locator('#tradenote').textContent(), 'That password is not right.');
        front.answer = 'tradeacc';
        await trade.click();
        await front.waitForURL(/\/tradeacc\/reseller\.html$/);
      });
  });

// ---------------------------------------------------------------- classic

test('with the switches off the pages are the classic pages, byte for byte', () => {
  const list = sampleList();
  const installed = fs.readFileSync(path.join(list.programDir, 'Db-d', 'Default.If'), 'latin1');
  const read = () => {
    const files = {};
    const walk = (dir, rel) => {
      for (const name of fs.readdirSync(dir).sort()) {
        const file = path.join(dir, name);
        if (fs.statSync(file).isDirectory()) walk(file, `${rel}${name}/`);
        else files[rel + name] = fs.readFileSync(file);
      }
    };
    walk(list.uploadDir, '');
    return files;
  };
  // An information file of an earlier version: no section for the switches.
  list.generateWith(installed.slice(0, installed.indexOf('[Modern]')));
  const classic = read();
  list.generateWith(installed.replace(/^([NR](KeepBag|Phone|Access|Comfort))=1$/gm, '$1=0'));
  const off = read();
  assert.deepEqual(Object.keys(off), Object.keys(classic));
  for (const name of Object.keys(classic)) assert.ok(off[name].equals(classic[name]), name);
  for (const name of Object.keys(classic).filter((n) => n.endsWith('.html'))) {
    assert.ok(!/localStorage|viewport|LANG=/.test(classic[name].toString('latin1')), name);
  }
  list.generate();
  assert.ok(read()['retail.html'].toString('latin1').includes('localStorage'));
});
