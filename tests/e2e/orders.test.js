// Orders sent from a generated shop in headless Chromium to its order scripts, run by perl on a loopback server:
// the order number, the mail as a mail system reads it (a stand-in sendmail records it, Python's email package
// parses it), the orders page, a second post of the same order, the bag after the order, and a post from another
// site.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { ShopList, SENDMAIL, productRow, classicSettings } = require('./lib/shop');
const { useBrowser } = require('./lib/browser');
const { startServer } = require('./lib/server');

const SHOPPER = 'Zoë Ünal & "Sons" <Ltd> £5';
const NUMBER = /^[0-9]{8}-[0-9]{6}-[A-Z0-9]{6}$/;

const chrome = useBrowser();

// ---------------------------------------------------------------- the shop and its prices

// Tea and a pot, no tax; shipping one flat charge per class; delivery by post is free, by courier 4.00.
const TEA = { code: 'TEA-1', name: 'Green tea', buy: 4, markup: 1.5 };
const POT = { code: 'POT-2', name: 'Teapot', buy: 15, markup: 5 };
const SHIPPING = 2;
const COURIER = 4;

function expectedTotal(lines, delivery) {
  return lines.reduce((sum, [p, qty]) => sum + (p.buy + p.markup) * qty, 0) + SHIPPING + delivery;
}

const money = (value) => `$ ${(Math.round(value * 100) / 100).toFixed(2)}`;

const product = (p, values = {}) => productRow({
  CODE: p.code, PRODUCT: p.name, BUYPRICE: p.buy, NORMALMU: p.markup, TAXRATE: 1, WEIGHT: 1, NSHIP: 0, ...values,
});

function teaList(cgi) {
  const list = new ShopList('Tea');
  chrome.cleanups.push(() => list.remove());
  list.append('CatPics', [{ CATEGORY: 'Tea', CATID: 1 }]);
  list.append('SelOpts', [{ OPTID: 1, DISPTITLE: 'Blend', OPTIONS: 'Crème £\r\nPlain' }]);
  list.append('PriceLst', [product(TEA, { OPTID1: 1, DISPTYPE: 2 }), product(POT)]);
  list.details([[true, 'Name', 60, 30]]);
  list.payments([[true, 'Card']]);
  list.deliveries([[true, 'Post', 0], [true, 'Courier', COURIER]]);
  list.regions([['Home', 0, true, true]]);
  list.ranges([[-1, [SHIPPING, 0, 0, 0, 0, 0]]]);
  list.generate(classicSettings({
    COther: { TaxSep: 0, TaxSH: 0, ShowEx: 1, RCreate: 0 },
    CGI: { ScriptPath: '/cgi-bin/', Perl: '/usr/bin/perl', SendMail: SENDMAIL, EMail: 'orders@example.com', ...cgi },
  }));
  return list;
}

async function serve(list, charset) {
  const server = await startServer({ uploadDir: list.uploadDir, cgiDir: list.cgiDir, charset,
    env: { ZT_SENDMAIL_RECORD: list.sendmailRecord } });
  chrome.cleanups.push(() => server.close());
  return server;
}

// ---------------------------------------------------------------- the shopper's side

async function openShop(server) {
  const page = await chrome.browser.newPage();
  const dialogs = [];
  page.on('dialog', async (d) => { dialogs.push(d.message()); await d.accept(); });
  await page.goto(`${server.url}/retail.html`);
  return { page, dialogs, frame: (name) => page.frame({ name }) };
}

// Puts 2 tea (the first blend, where it has blends) and a pot in the bag, checks out by the second delivery method
// (courier) in a tax region when given, and returns the summary's order number.
async function orderTea(shop, server, { region } = {}) {
  const f = shop.frame('Price_Page');
  await f.goto(`${server.url}/n1.html`);
  if (await f.locator('select[name="item0sel1"]').count()) await f.selectOption('select[name="item0sel1"]', { index: 0 });
  await f.locator('input[name="item0"]').fill('2');
  await f.locator('input[name="item0"] + input[type="button"]').click();
  await f.locator('input[name="item1"]').fill('1');
  await f.locator('input[name="item1"] + input[type="button"]').click();
  await shop.frame('Header').locator('input[value="Checkout"]').click();
  await f.waitForSelector('select[name="delivmethods"]');
  await f.fill('input[name="pdet0"]', 'zoe@example.com');
  await f.fill('input[name="pdet1"]', SHOPPER);
  if (region) await f.selectOption('select[name="whichtax"]', { label: region });
  await f.selectOption('select[name="delivmethods"]', { index: 1 });
  await f.locator('input[value="Continue"]').click();
  const text = await f.evaluate(() => document.body.innerText);
  const number = /Order number: (\S+)/.exec(text)?.[1];
  assert.match(number || text, NUMBER);
  return number;
}

async function cartCodes(shop) {
  await shop.frame('Header').locator('input[value="View Cart"]').click();
  return shop.frame('Price_Page').evaluate(() =>
    Array.from(document.querySelector('table').rows).slice(2).map((r) => r.cells[0].textContent));
}

async function repost(server, script) {
  const res = await fetch(`${server.url}${script.url}`, { method: 'POST', body: script.body,
    headers: { 'content-type': 'application/x-www-form-urlencoded' } });
  return { status: res.status, text: await res.text() };
}

// ---------------------------------------------------------------- tests

for (const charset of ['windows-1252', 'UTF-8']) {
  test(`the mail script, pages labelled ${charset}: a standard mail with the order number, sent once`, async () => {
    const list = teaList({ ScriptName: 1 });
    const server = await serve(list, charset);
    const shop = await openShop(server);
    const number = await orderTea(shop, server);
    await shop.frame('Price_Page').locator('input[value="Send Order"]').click();
    await shop.frame('Price_Page').waitForURL(/ztvmail\.pl$/);
    const f = shop.frame('Price_Page');
    assert.equal(await f.evaluate(() => document.title), `Order ${number}`);
    assert.ok((await f.evaluate(() => document.body.innerText)).includes(`Order number: ${number}`));
    assert.equal(server.scripts.at(-1).status, 200);

    const mail = list.mail();
    assert.equal(mail.headers.subject[0], `Web Order v2.0 ${number}`);
    assert.equal(mail.headers.from[0], 'orders@example.com');
    assert.equal(mail.headers['reply-to'][0], 'zoe@example.com');
    assert.deepEqual(mail.parts.map((p) => [p.type, p.charset]), [['text/plain', 'utf-8'], ['text/html', 'utf-8']]);
    assert.ok(mail.longest <= 998);
    const plain = mail.parts[0].text;
    assert.ok(plain.includes(SHOPPER), plain);
    assert.ok(plain.includes(money(expectedTotal([[TEA, 2], [POT, 1]], COURIER))), plain);
    if (charset === 'windows-1252') assert.ok(plain.includes('Blend: Crème £'), plain);
    // The prices the pages put in the cart are the shop's prices the script checks against.
    assert.ok(!plain.includes('differ'), plain);

    // The bag is empty once the order is confirmed.
    assert.deepEqual(await cartCodes(shop), []);
    assert.equal(shop.dialogs.length, 2, 'the two "added" alerts, nothing after');

    // The same post again (Send pressed twice, the confirmation reloaded): confirmed, not mailed again.
    fs.rmSync(`${list.sendmailRecord}.msg`);
    const again = await repost(server, server.scripts.at(-1));
    assert.equal(again.status, 200);
    assert.ok(again.text.includes(`Order number: ${number}`));
    assert.equal(fs.existsSync(`${list.sendmailRecord}.msg`), false);
    await shop.page.close();
  });
}

test('the order-file script makes the missing orders page and stores the order once', async () => {
  const orders = fs.mkdtempSync(path.join(os.tmpdir(), 'zt-e2e-orders-'));
  chrome.cleanups.push(() => fs.rmSync(orders, { recursive: true, force: true }));
  const list = teaList({ ScriptName: 4, OrderFilePath: `${orders}/` });
  const server = await serve(list);
  const shop = await openShop(server);
  const number = await orderTea(shop, server);
  await shop.frame('Price_Page').locator('input[value="Send Order"]').click();
  await shop.frame('Price_Page').waitForURL(/ztvfile\.pl$/);
  assert.equal(await shop.frame('Price_Page').evaluate(() => document.title), `Order ${number}`);
  assert.deepEqual(await cartCodes(shop), []);

  const page = () => fs.readFileSync(path.join(orders, 'orders.html'), 'utf8');
  assert.equal(page().split(`Order number: ${number}`).length, 2);
  assert.ok(page().includes(SHOPPER.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')), page());
  assert.ok(page().includes(money(expectedTotal([[TEA, 2], [POT, 1]], COURIER))));
  assert.ok(fs.readFileSync(path.join(orders, '.htaccess'), 'utf8').includes('Require all denied'));

  assert.ok(!page().includes('differ'), page());

  const again = await repost(server, server.scripts.at(-1));
  assert.equal(again.status, 200);
  assert.equal(page().split(`Order number: ${number}`).length, 2);

  // The same order with its total changed to 1.00 in the details, under another number: stored, with a warning.
  const total = (Math.round(expectedTotal([[TEA, 2], [POT, 1]], COURIER) * 100) / 100).toFixed(2);
  const sent = server.scripts.at(-1);
  const tampered = sent.body.toString('latin1').split(`%24+${total}`).join('%24+1.00')
    .replace(/ordernumber=[^&]*/, 'ordernumber=20261213-120000-TAMPER');
  assert.notEqual(tampered, sent.body.toString('latin1'));
  const forged = await repost(server, { url: sent.url, body: Buffer.from(tampered, 'latin1') });
  assert.equal(forged.status, 200);
  const entry = page().slice(page().indexOf('<!--Order 20261213-120000-TAMPER '));
  assert.ok(entry.includes(`The prices in this order differ from the shop's: the details do not show the total ${total}.`),
    entry);
  await shop.page.close();
});

test('an order that cannot be stored tells the shopper and keeps the bag', async () => {
  const list = teaList({ ScriptName: 4, OrderFilePath: '/nonexistent/zantrove/orders/' });
  const server = await serve(list);
  const shop = await openShop(server);
  await orderTea(shop, server);
  await shop.frame('Price_Page').locator('input[value="Send Order"]').click();
  await shop.frame('Price_Page').waitForURL(/ztvfile\.pl$/);
  const text = await shop.frame('Price_Page').evaluate(() => document.body.innerText);
  assert.ok(text.includes('Your order was not received'), text);
  assert.ok(text.includes('orders@example.com'), text);
  assert.equal(server.scripts.at(-1).status, 500);
  assert.equal(server.scripts.at(-1).code, 1);
  assert.deepEqual(await cartCodes(shop), ['TEA-1', 'POT-2']);
  await shop.page.close();
});

test('a post from another site with markup shows no markup and runs no script', async () => {
  const list = teaList({ ScriptName: 1 });
  const server = await serve(list);
  const other = await startServer({ uploadDir: fs.mkdtempSync(path.join(os.tmpdir(), 'zt-e2e-other-')), cgiDir: '/' });
  chrome.cleanups.push(() => other.close());
  const page = await chrome.browser.newPage();
  const dialogs = [];
  page.on('dialog', async (d) => { dialogs.push(d.message()); await d.accept(); });
  await page.goto(`${other.url}/record`);
  const attack = '<TABLE><TR><TD>Order</TD></TR></TABLE><script>document.title="owned";alert("script")</script>' +
    '<img src=x onerror="document.title=\'owned\';alert(\'img\')"><a href="javascript:alert(1)" id=link>x</a>' +
    '<BODY onload="alert(\'body\')"><svg onload="alert(\'svg\')"></svg>';
  await page.setContent(`<form method="POST" action="${server.url}/cgi-bin/ztvmail.pl">
    <input name="OrderDetails"><input name="email" value="x@example.com"></form>`);
  await page.locator('input[name="OrderDetails"]').evaluate((input, value) => { input.value = value; }, attack);
  await Promise.all([page.waitForURL(/ztvmail\.pl$/), page.evaluate(() => document.forms[0].submit())]);
  await page.waitForLoadState('load');
  assert.match(await page.title(), /^Order [0-9]{8}-[0-9]{6}-[A-Z0-9]{6}$/);
  assert.deepEqual(dialogs, []);
  assert.equal(await page.locator('img, svg, a, script:not(:last-of-type)').count(), 0);
  const text = await page.evaluate(() => document.body.innerText);
  assert.ok(text.includes('<script>document.title="owned"'), text);
  assert.equal(await page.locator('td').first().textContent(), 'Order');
  await page.close();
});

test('the script works tax and shipping out again: an honest order agrees, a changed region or delivery is flagged',
  async () => {
    // Regional tax, shipping taxed at the region's rate, one weight range below 500 and the open-ended row.
    const list = new ShopList('Regions', { regional: true });
    chrome.cleanups.push(() => list.remove());
    list.append('CatPics', [{ CATEGORY: 'Tea', CATID: 1 }]);
    list.append('PriceLst', [product(TEA, { WEIGHT: 250 }), product(POT, { WEIGHT: 900 })]);
    list.details([[true, 'Name', 60, 30]]);
    list.payments([[true, 'Card']]);
    list.deliveries([[true, 'Post', 0], [true, 'Express', 7.5]]);
    list.regions([['Home', 20, true, true], ['Abroad', 0, true, false]]);
    const ranges = [[500, 3], [-1, 6]];
    list.ranges(ranges.map(([to, a]) => [to, [a, 0, 0, 0, 0, 0]]));
    list.generate(classicSettings({
      COther: { TaxSep: 1, TaxSH: 1, ShowEx: 0, RCreate: 0 },
      CGI: { ScriptName: 1, ScriptPath: '/cgi-bin/', Perl: '/usr/bin/perl', SendMail: SENDMAIL,
        EMail: 'orders@example.com' },
    }));
    // The order's figures from the prices and the rules: the whole weight of class A against the ranges, the
    // delivery charge, and the region's rate on the goods and on the shipping.
    const figures = (rate, delivery) => {
      const goods = (TEA.buy + TEA.markup) * 2 + (POT.buy + POT.markup);
      const weight = 2 * 250 + 900;
      const shipping = ranges.find(([to]) => to === -1 || weight <= to)[1] + delivery;
      const tax = (goods + shipping) * rate;
      return { goods, tax, shipping, total: goods + tax + shipping };
    };
    const server = await serve(list);
    const shop = await openShop(server);
    const f = shop.frame('Price_Page');
    await orderTea(shop, server, { region: 'Home' });
    await f.locator('input[value="Send Order"]').click();
    await f.waitForURL(/ztvmail\.pl$/);
    const honest = figures(0.2, 7.5);
    let plain = list.mail().parts[0].text;
    assert.ok(plain.includes(money(honest.total)), plain);
    assert.ok(!plain.includes('differ'), plain);

    // The same post with Abroad and Post chosen but the figures of Home and Express: both are flagged, with the
    // figures the shop's rules give.
    const sent = server.scripts.at(-1).body.toString('latin1');
    assert.match(sent, /&cartchoices=1\+0\+1&/);
    const body = sent.replace(/&cartchoices=[^&]*/, '&cartchoices=1+1+0')
      .replace(/ordernumber=[^&]*/, 'ordernumber=20261213-120000-REGION');
    const forged = await repost(server, { url: server.scripts.at(-1).url, body: Buffer.from(body, 'latin1') });
    assert.equal(forged.status, 200);
    const changed = figures(0, 0);
    plain = list.mail().parts[0].text;
    const two = (v) => (Math.round(v * 100) / 100).toFixed(2);
    assert.ok(plain.includes(`tax ${two(honest.tax)}, by the shop's rates ${two(changed.tax)}; shipping ` +
      `${two(honest.shipping)}, by the shop's charges ${two(changed.shipping)}.`), plain);
    await shop.page.close();
  });

for (const choice of [1, 4]) {
  test(`the sample shop, as a new list has it, with the ${choice === 1 ? 'mail' : 'order-file'} script: an order ` +
    'with options, tax and shipping agrees with the shop\'s figures', async () => {
    const orders = fs.mkdtempSync(path.join(os.tmpdir(), 'zt-e2e-sample-'));
    chrome.cleanups.push(() => fs.rmSync(orders, { recursive: true, force: true }));
    const list = new ShopList(`Sample${choice}`, { sample: true });
    chrome.cleanups.push(() => list.remove());
    list.generate({ CGI: { ScriptName: choice, ScriptPath: '/cgi-bin/', Perl: '/usr/bin/perl', SendMail: SENDMAIL,
      EMail: 'orders@example.com', OrderFilePath: `${orders}/` } });
    const server = await serve(list);
    const shop = await openShop(server);
    const f = shop.frame('Price_Page');
    await f.goto(`${server.url}/n1.html`);
    // Two of the first product with the last choice of each of its option lists, three of the second.
    for (const list of await f.locator('select[name^="item0sel"]').all()) {
      await list.selectOption({ index: (await list.locator('option').count()) - 1 });
    }
    for (const [n, quantity] of [[0, 2], [1, 3]]) {
      await f.locator(`input[name="item${n}"]`).fill(String(quantity));
      await f.locator(`input[name="item${n}"] ~ input[type="button"]`).click();
    }
    await shop.frame('Header').locator('input[value="Checkout"]').click();
    await f.waitForSelector('input[name="pdet0"]');
    for (const input of await f.locator('input[name^="pdet"]').all()) {
      await input.fill((await input.getAttribute('name')) === 'pdet0' ? 'ann@example.com' : 'Ann');
    }
    await f.selectOption('select[name="delivmethods"]', { index: 1 });
    await f.locator('input[onclick*="verifyorder"]').click();
    await f.waitForSelector('input[type="submit"]');
    const total = await f.evaluate(() => document.body.innerText.match(/Total[^\n]*/g).at(-1));
    await f.locator('input[type="submit"]').click();
    await f.waitForURL(choice === 1 ? /ztvmail\.pl$/ : /ztvfile\.pl$/);
    const stored = choice === 1 ? list.mail().parts[0].text : fs.readFileSync(path.join(orders, 'orders.html'), 'utf8');
    assert.match(stored, /Order number: [0-9]{8}-[0-9]{6}-[A-Z0-9]{6}/);
    assert.ok(stored.includes(total.split(/\s+/).at(-1)), `${total}\n${stored}`);
    assert.ok(!stored.includes('differ'), stored);
    await shop.page.close();
  });
}
