// Generated shops driven in headless Chromium: the front page, the cart, the checkout page, the order summary and
// the order posted to the mail script (run by perl, with a stand-in sendmail) or to a recording address.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { ShopList, SENDMAIL, productRow, classicSettings } = require('./lib/shop');
const { useBrowser } = require('./lib/browser');
const { startServer } = require('./lib/server');

const SHOTS = process.env.ZT_E2E_SHOTS || '';
const SHOPPER = 'Ann "Annie" O\'Neil & <Sons>';

const chrome = useBrowser();

// ---------------------------------------------------------------- the expected amounts, from the rules

// Shipping charge of an amount of one class: ranges are [bound, charges A..F], the last row covers what lies above.
function shipCharge(ranges, amount, cls, perItem) {
  if (amount <= 0) return 0;
  const q = Math.ceil(amount);
  let row = ranges.find(([to]) => to !== -1 && q <= to) || ranges[ranges.length - 1];
  return perItem ? q * row[1][cls] : row[1][cls];
}

// lines: { ex, inc, qty, weight, perWeight, cls }; order: { ranges, perItem, perType, regionRate (regional tax) or
// null, taxed, delivery, shipTaxRate (fraction) or null }.
function expectedTotals(lines, order) {
  let totex = 0;
  let tottax = 0;
  let totship = 0;
  const perClass = [0, 0, 0, 0, 0, 0];
  for (const l of lines) {
    const w = l.ex * l.qty;
    totex += w;
    if (order.taxed) tottax += order.regionRate != null ? w * (order.regionRate / 100) : l.inc * l.qty - w;
    const amount = (l.qty / l.perWeight) * l.weight;
    if (order.perType) totship += shipCharge(order.ranges, amount, l.cls, order.perItem);
    else perClass[l.cls] += amount;
  }
  if (!order.perType) perClass.forEach((a, cls) => { totship += shipCharge(order.ranges, a, cls, order.perItem); });
  totship += order.delivery;
  if (order.shipTaxRate != null) tottax += totship * order.shipTaxRate;
  return { totex, tottax, totship, tot: totex + tottax + totship };
}

// An amount as the shop shows it.
function money(value, { symbol = '$', after = false, sep = '.' } = {}) {
  const text = (Math.round(value * 100) / 100).toFixed(2).replace('.', sep);
  return after ? `${text} ${symbol}` : `${symbol} ${text}`;
}

// ---------------------------------------------------------------- page helpers

async function openShop(server, file = 'retail.html') {
  const page = await chrome.browser.newPage();
  const dialogs = [];
  page.on('dialog', async (d) => {
    dialogs.push(d.message());
    if (d.type() === 'prompt') await d.accept(page.promptAnswer || '');
    else await d.accept();
  });
  await page.goto(`${server.url}/${file}`);
  return { page, dialogs };
}

const frame = (page, name) => page.frame({ name });

// Shows a price page in the content frame.
async function showPricePage(page, server, file) {
  await frame(page, 'Price_Page').goto(`${server.url}/${file}`);
}

// Fills item n's quantity (text, or true/false for a check box), picks options, presses its add button and returns
// the alert text.
async function add(shop, n, quantity, options = {}) {
  const f = frame(shop.page, 'Price_Page');
  const before = shop.dialogs.length;
  for (const [k, label] of Object.entries(options)) await f.selectOption(`select[name="item${n}sel${k}"]`, { label });
  const input = f.locator(`input[name="item${n}"]`);
  if (typeof quantity === 'boolean') await input.setChecked(quantity);
  else await input.fill(String(quantity));
  await f.locator(`input[name="item${n}"] + input[type="button"]`).click();
  assert.equal(shop.dialogs.length, before + 1, 'one alert');
  return shop.dialogs[before];
}

async function headerButton(shop, caption) {
  const before = shop.dialogs.length;
  await frame(shop.page, 'Header').locator(`input[value="${caption}"]`).click();
  return shop.dialogs.slice(before);
}

// The cells of every row of the content frame's first table, as text.
async function tableRows(page) {
  return frame(page, 'Price_Page').evaluate(() =>
    Array.from(document.querySelector('table').rows, (r) => Array.from(r.cells, (c) => c.textContent)));
}

async function cartCodes(page) {
  return (await tableRows(page)).slice(2).map((r) => r[0]);
}

// ---------------------------------------------------------------- the shops

const GOODS_RANGES = [[5, [1, 2, 0, 0, 0, 0]], [10, [2.5, 4, 0, 0, 0, 0]], [-1, [4, 6, 0, 0, 0, 0]]];
const PEN = { code: 'PEN-1', ex: 3, inc: 3.2, weight: 1, perWeight: 1, cls: 0 };
const INK = { code: 'INK-2', ex: 0.05, inc: 0.06, weight: 1, perWeight: 1, cls: 0 };
const BOX = { code: 'BOX-3', ex: 12, inc: 14, weight: 3, perWeight: 1, cls: 1 };

// A list with product-based tax rates: pens with a colour option, ink below one dollar, boxes with a check box.
function goodsList() {
  const list = new ShopList('Goods');
  chrome.cleanups.push(() => list.remove());
  list.append('CatPics', [{ CATEGORY: 'Stationery', CATID: 1 }]);
  list.append('SelOpts', [{ OPTID: 1, DISPTITLE: 'Colour', OPTIONS: 'Red\r\nBlue & "Navy" <dark>' }]);
  list.append('PriceLst', [
    productRow({ CODE: 'PEN-1', PRODUCT: 'Pen', BUYPRICE: 2, TAXRATE: 1.1, NORMALMU: 1, WEIGHT: 1, NSHIP: 0,
      OPTID1: 1, DISPTYPE: 2 }),
    productRow({ CODE: 'INK-2', PRODUCT: 'Ink', BUYPRICE: 0.04, TAXRATE: 1.25, NORMALMU: 0.01, WEIGHT: 1, NSHIP: 0 }),
    productRow({ CODE: 'BOX-3', PRODUCT: 'Box', BUYPRICE: 10, TAXRATE: 1.2, NORMALMU: 2, WEIGHT: 3, NSHIP: 1,
      DISPTYPE: 0 }),
  ]);
  list.details([[true, 'Name', 60, 30], [false, 'Company', 40, 20], [true, 'Notes', 80, 40]]);
  list.payments([[true, 'Card'], [false, 'Barter'], [true, 'Cheque']]);
  list.deliveries([[true, 'Post', 0], [true, 'Courier', 5], [false, 'Drone', 9]]);
  list.regions([['Home', 10, true, true]]);
  list.ranges(GOODS_RANGES);
  return list;
}

async function serve(list) {
  const server = await startServer({ uploadDir: list.uploadDir, cgiDir: list.cgiDir,
    env: { ZT_SENDMAIL_RECORD: list.sendmailRecord } });
  chrome.cleanups.push(() => server.close());
  return server;
}

async function shot(page, name) {
  if (SHOTS) await page.screenshot({ path: path.join(SHOTS, name), fullPage: true });
}

// ---------------------------------------------------------------- tests

test('product-based tax: front page, cart, checkout, summary and the mailed order', async (t) => {
  const list = goodsList();
  list.generate(classicSettings({
    COther: { TaxSep: 1, TaxSH: 1, SHRate: '10.00', ShowEx: 1, RCreate: 1 },
    CGI: { ScriptName: 1, ScriptPath: '/cgi-bin/', SendMail: SENDMAIL, Perl: '/usr/bin/perl',
      EMail: 'orders@example.com' },
  }));
  const server = await serve(list);

  await t.test('front page buttons and the reseller password', async () => {
    const shop = await openShop(server, 'shop.html');
    await shop.page.locator('input[onclick="goshopn()"]').click();
    await shop.page.waitForURL(/\/retail\.html$/);
    assert.ok(frame(shop.page, 'Header') && frame(shop.page, 'Price_Page'));
    await shop.page.goto(`${server.url}/shop.html`);
    shop.page.promptAnswer = 'tradeacc';
    await shop.page.locator('input[onclick="goshopr()"]').click();
    await shop.page.waitForURL(/\/tradeacc\/reseller\.html$/);
    assert.deepEqual(shop.dialogs, ['Please enter your trade password']);
    await shop.page.close();
  });

  await t.test('adding, a full cart, bad quantities, removing and emptying', async () => {
    const shop = await openShop(server);
    await showPricePage(shop.page, server, 'n1.html');
    assert.equal(await add(shop, 0, 3, { 1: 'Blue & "Navy" <dark>' }), '3 of PEN-1 ( Pen\nadded');
    for (const bad of ['0', 'abc', '0.4', '']) assert.equal(await add(shop, 1, bad), 'Please enter a quantity of 1 or more');
    assert.equal(await add(shop, 2, false), 'Please enter a quantity of 1 or more');
    assert.equal(await add(shop, 2, true), '1 of BOX-3 ( Box\nadded');
    assert.equal(await add(shop, 1, '10'), '10 of INK-2 ( Ink\nadded');
    // The alert shows the quantity as typed; the cart counts it rounded.
    assert.equal(await add(shop, 1, '1.6'), '1.6 of INK-2 ( Ink\nadded');
    assert.equal(await add(shop, 0, 1), '1 of PEN-1 ( Pen\nadded');
    assert.equal(await add(shop, 0, 4), 'The cart is full');

    await headerButton(shop, 'View Cart');
    const rows = await tableRows(shop.page);
    assert.equal(rows[0].length, 1);
    assert.equal(rows[1].length, 6, 'six columns: product-based tax with TaxSep');
    assert.deepEqual(rows[2], ['PEN-1', '3 ', 'PenColour: Blue & "Navy" <dark>', money(9), money(0.6), money(9.6)]);
    assert.deepEqual(rows.slice(2).map((r) => r[0]), ['PEN-1', 'BOX-3', 'INK-2', 'INK-2', 'PEN-1']);
    assert.deepEqual(rows[4].slice(3), [money(0.5), money(0.1), money(0.6)]);
    await shot(shop.page, 'cart-view.png');

    // Removing line 0 moves the last line into its place.
    await frame(shop.page, 'Price_Page').locator('input[value="Remove"]').first().click();
    assert.deepEqual(await cartCodes(shop.page), ['PEN-1', 'BOX-3', 'INK-2', 'INK-2']);
    await frame(shop.page, 'Price_Page').locator('input[value="Remove"]').nth(2).click();
    assert.deepEqual(await cartCodes(shop.page), ['PEN-1', 'BOX-3', 'INK-2']);

    assert.deepEqual(await headerButton(shop, 'Empty Cart'), ['The cart is empty']);
    assert.deepEqual(await headerButton(shop, 'Empty Cart'), ['The cart is empty']);
    await headerButton(shop, 'View Cart');
    assert.deepEqual(await cartCodes(shop.page), []);
    await shop.page.close();
  });

  await t.test('checkout lists, the summary with tax on shipping, and the order mailed by the script', async () => {
    const shop = await openShop(server);
    await showPricePage(shop.page, server, 'n1.html');
    await add(shop, 0, 3, { 1: 'Blue & "Navy" <dark>' });
    await add(shop, 1, 10);
    await add(shop, 2, true);
    await headerButton(shop, 'Checkout');
    const f = frame(shop.page, 'Price_Page');
    await f.waitForSelector('select[name="delivmethods"]');
    const options = (name) => f.evaluate((n) => Array.from(document.querySelector(`select[name="${n}"]`).options, (o) => o.text), name);
    assert.deepEqual(await options('paymethods'), ['Card', 'Cheque']);
    assert.deepEqual(await options('delivmethods'), ['Post', 'Courier +$5.00']);
    assert.equal(await f.locator('select[name="whichtax"]').count(), 0);
    await f.fill('input[name="pdet0"]', 'ann@example.com');
    await f.fill('input[name="pdet1"]', SHOPPER);
    await f.fill('input[name="pdet3"]', 'Leave at <the> "back" door & ring');
    await f.selectOption('select[name="delivmethods"]', { index: 1 });
    await f.selectOption('select[name="paymethods"]', { label: 'Cheque' });
    await f.locator('input[value="Continue"]').click();

    const e = expectedTotals([{ ...PEN, qty: 3 }, { ...INK, qty: 10 }, { ...BOX, qty: 1 }],
      { ranges: GOODS_RANGES, perItem: false, perType: false, regionRate: null, taxed: true, delivery: 5,
        shipTaxRate: 0.1 });
    const rows = await tableRows(shop.page);
    assert.deepEqual(rows.slice(2, 5), [
      ['PEN-1', '3', 'PenColour: Blue & "Navy" <dark>', money(9), money(0.6), money(9.6)],
      ['INK-2', '10', 'Ink ', money(0.5), money(0.1), money(0.6)],
      ['BOX-3', '1', 'Box ', money(12), money(2), money(14)],
    ]);
    assert.deepEqual(rows.slice(6), [
      ['Shipping', money(e.totship)], ['Sub-total', money(e.totex + e.totship)], ['Tax', money(e.tottax)],
      ['Total', money(e.tot)],
    ]);
    assert.equal(money(e.tot), '$ 36.30');
    const details = await f.evaluate(() => Array.from(document.querySelectorAll('table')[1].rows).slice(2)
      .map((r) => Array.from(r.cells, (c) => c.textContent)));
    assert.deepEqual(details.map(([label, value]) => [label.trim(), value]), [
      ['E-mail Address:', 'ann@example.com'], ['Name:', SHOPPER], ['Notes:', 'Leave at <the> "back" door & ring'],
      ['How would you like to pay?:', 'Cheque'], ['How should we send your order?:', 'Courier +$5.00'],
      ['Show prices including sales tax?:', 'Yes, include tax'],
    ]);
    const posted = await f.evaluate(() => document.querySelector('input[name="OrderDetails"]').value);
    assert.ok(posted.includes(`${SHOPPER.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/'/g, '&#39;')
      .replace(/</g, '&lt;').replace(/>/g, '&gt;')}`), posted);
    await shot(shop.page, 'order-summary.png');

    await f.locator('input[value="Send Order"]').click();
    await f.waitForURL(/ztvmail\.pl$/);
    const confirmation = await f.evaluate(() => document.body.textContent);
    assert.ok(confirmation.includes(SHOPPER), confirmation);
    assert.ok(confirmation.includes('Blue & "Navy" <dark>'), confirmation);
    const mail = list.mail();
    assert.equal(mail.headers.to[0], 'orders@example.com');
    assert.equal(mail.headers['reply-to'][0], 'ann@example.com');
    const html = mail.parts[1].text;
    // The script works the order out again by the shop's prices, options, tax and shipping: it agrees with the cart.
    assert.ok(!mail.parts[0].text.includes('differ'), mail.parts[0].text);
    assert.ok(html.includes('Ann &quot;Annie&quot; O&#39;Neil &amp; &lt;Sons&gt;'), html);
    assert.ok(html.includes('Colour: Blue &amp; &quot;Navy&quot; &lt;dark&gt;'), html);
    assert.ok(html.includes(money(e.tot)), html);
    await shop.page.close();
  });

  await t.test('an option text with a line break arrives intact in the summary and in OrderDetails', async () => {
    // Text inputs and selection lists drop line breaks, so the option text is handed to addtocart as a price page
    // would hand it on.
    const shop = await openShop(server);
    const text = `Engraving: ${SHOPPER}\nline two`;
    await shop.page.evaluate((cc3) => addtocart('PEN-1', 'Pen', cc3, '', '', '', 3.2, 3, 1, 1, 0, 2), text);
    await headerButton(shop, 'Checkout');
    const f = frame(shop.page, 'Price_Page');
    await f.waitForSelector('select[name="delivmethods"]');
    await f.fill('input[name="pdet0"]', 'ann@example.com');
    await f.locator('input[value="Continue"]').click();
    const cell = await f.evaluate(() => document.querySelector('table').rows[2].cells[2].textContent);
    assert.equal(cell, `Pen${text}`);
    const posted = await f.evaluate(() => document.querySelector('input[name="OrderDetails"]').value);
    const escaped = text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;')
      .replace(/'/g, '&#39;').replace(/\n/g, '&#10;');
    assert.ok(posted.includes(escaped), posted);
    await f.locator('input[value="Send Order"]').click();
    await f.waitForURL(/ztvmail\.pl$/);
    const confirmation = await f.evaluate(() => document.querySelector('table').rows[2].cells[2].textContent);
    assert.equal(confirmation, `Pen${text}`);
    assert.ok(list.mail().parts[1].text.includes(escaped));
    await shop.page.close();
  });

  await t.test('tax on shipping with a comma decimal separator, per-item and per-type shipping', async () => {
    list.registry({ RNSHIPOPT: 'F11F11' });
    list.generate(classicSettings({
      COther: { TaxSep: 0, TaxSH: 1, SHRate: '12,50', ShowEx: 1, RCreate: 0 },
      CGI: { ScriptName: 1, ScriptPath: '/cgi-bin/', SendMail: SENDMAIL, EMail: 'orders@example.com' },
    }), 'de_DE');
    const shop = await openShop(server);
    await showPricePage(shop.page, server, 'n1.html');
    await add(shop, 0, 3, { 1: 'Red' });
    await add(shop, 1, 10);
    await add(shop, 2, true);
    await headerButton(shop, 'Checkout');
    const f = frame(shop.page, 'Price_Page');
    await f.waitForSelector('select[name="delivmethods"]');
    await f.fill('input[name="pdet0"]', 'ann@example.com');
    await f.locator('input[value="Continue"]').click();
    const e = expectedTotals([{ ...PEN, qty: 3 }, { ...INK, qty: 10 }, { ...BOX, qty: 1 }],
      { ranges: GOODS_RANGES, perItem: true, perType: true, regionRate: null, taxed: true, delivery: 0,
        shipTaxRate: 0.125 });
    const eur = { symbol: '€', after: true, sep: ',' };
    const rows = await tableRows(shop.page);
    assert.deepEqual(rows[3], ['INK-2', '10', 'Ink ', money(0.6, eur)]);
    assert.deepEqual(rows.slice(6), [
      ['Sub-total', money(e.totex + e.tottax, eur)], ['Shipping', money(e.totship, eur)], ['Total', money(e.tot, eur)],
    ]);
    assert.equal(money(e.totship, eur), '34,00 €');
    // The mail script, working the order out again by item and by type, with the rate written with a comma, agrees.
    await f.locator('input[value="Send Order"]').click();
    await f.waitForURL(/ztvmail\.pl$/);
    const plain = list.mail().parts[0].text;
    assert.ok(plain.includes(money(e.tot, eur)), plain);
    assert.ok(!plain.includes('differ'), plain);
    await shop.page.close();
  });
});

test('regional tax: plain-text order details, weight ranges without an open-ended row', async (t) => {
  const list = new ShopList('Regions', { regional: true });
  chrome.cleanups.push(() => list.remove());
  list.append('CatPics', [{ CATEGORY: 'Tea', CATID: 1 }]);
  list.append('PriceLst', [
    productRow({ CODE: 'TEA-1', PRODUCT: 'Green tea', BUYPRICE: 4, TAXRATE: 1, NORMALMU: 1, WEIGHT: 250, NSHIP: 0 }),
    productRow({ CODE: 'POT-2', PRODUCT: 'Teapot', BUYPRICE: 15, TAXRATE: 1, NORMALMU: 5, WEIGHT: 900, NSHIP: 0 }),
  ]);
  list.details([[true, 'Name', 60, 30]]);
  list.payments([[true, 'Card']]);
  list.deliveries([[true, 'Post', 0], [true, 'Express', 7.5]]);
  list.regions([['Home', 20, true, true], ['Abroad', 0, true, false], ['Old', 5, false, false]]);
  const ranges = [[500, [3, 0, 0, 0, 0, 0]], [1000, [6, 0, 0, 0, 0, 0]]];
  list.ranges(ranges);
  list.generate(classicSettings({
    COther: { TaxSep: 1, TaxSH: 1, SHRate: '5.00', ShowEx: 0, RCreate: 0 },
    CGI: { ScriptName: 0, ScriptPath: '/record' },
    COrd: { NCapSub: 'Sub-total', NCapTax: 'Tax', NCapSH: 'Shipping', NCapTotal: 'Total', NSBTitle: 'Send Order',
      NTitle: 'Your Order', NRemove: 'Remove', NPDHead: 'Your details' },
  }), 'en_US');
  const server = await serve(list);
  const tea = { code: 'TEA-1', ex: 5, inc: 5, weight: 250, perWeight: 1, cls: 0 };
  const pot = { code: 'POT-2', ex: 20, inc: 20, weight: 900, perWeight: 1, cls: 0 };

  for (const { region, rate, delivery } of [{ region: 0, rate: 20, delivery: 1 }, { region: 1, rate: 0, delivery: 0 }]) {
    await t.test(`region ${region}, delivery ${delivery}`, async () => {
      const shop = await openShop(server);
      await showPricePage(shop.page, server, 'n1.html');
      await add(shop, 0, 2);
      await add(shop, 1, 1);
      await headerButton(shop, 'View Cart');
      const cart = await tableRows(shop.page);
      assert.equal(cart[1].length, 4, 'the cart view has no tax columns under regional rates');
      assert.deepEqual(cart[2], ['TEA-1', '2 ', 'Green tea ', money(10)]);
      await headerButton(shop, 'Checkout');
      const f = frame(shop.page, 'Price_Page');
      await f.waitForSelector('select[name="whichtax"]');
      assert.deepEqual(await f.evaluate(() => Array.from(document.querySelector('select[name="whichtax"]').options, (o) => o.text)),
        ['Home', 'Abroad']);
      await f.fill('input[name="pdet0"]', 'tea@example.com');
      await f.fill('input[name="pdet1"]', SHOPPER);
      await f.selectOption('select[name="whichtax"]', { index: region });
      await f.selectOption('select[name="delivmethods"]', { index: delivery });
      await f.locator('input[value="Continue"]').click();
      // 2 x 250 + 900 = 1400 weighs more than the largest bound: the last row's charge.
      const e = expectedTotals([{ ...tea, qty: 2 }, { ...pot, qty: 1 }],
        { ranges, perItem: false, perType: false, regionRate: rate, taxed: true, delivery: delivery ? 7.5 : 0,
          shipTaxRate: rate / 100 });
      const rows = await tableRows(shop.page);
      assert.deepEqual(rows[2], ['TEA-1', '2', 'Green tea ', money(10), money(10 * rate / 100), money(10 * (1 + rate / 100))]);
      assert.deepEqual(rows.slice(5), [
        ['Shipping', money(e.totship)], ['Sub-total', money(e.totex + e.totship)], ['Tax', money(e.tottax)],
        ['Total', money(e.tot)],
      ]);
      await f.locator('input[value="Send Order"]').click();
      await f.waitForURL(/\/record$/);
      const body = new URLSearchParams(server.posts.at(-1));
      const plain = body.get('OrderDetails');
      assert.equal(body.get('subject'), 'Web Order v2.0');
      assert.ok(plain.includes(`${'Total'.padStart(22)}  ${money(e.tot)}\r\n\r\n`) ||
        plain.includes(`${'Total'.padStart(22)}  ${money(e.tot)}\n\n`), plain);
      assert.ok(plain.includes(`Name: ${SHOPPER}`), plain);
      assert.ok(plain.includes(`${'Shipping'.padStart(22)}  ${money(e.totship)}`), plain);
      await shop.page.close();
    });
  }
});
