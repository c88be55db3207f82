// The pictures of a generated shop in headless Chromium: the logo, the category picture, the thumbnails and a
// background, taken from the list's "image files" folder by the generation, show on the retail and the reseller pages.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { ShopList, CLASSIC } = require('./lib/shop');
const { useBrowser } = require('./lib/browser');
const { startServer } = require('./lib/server');

// A 2 x 1 PNG: a picture the browser can decode, with a width to see.
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAADklEQVR4nGP4z8DwH4QBEfcD/ePF9e8AAAAASUVORK5CYII=', 'base64');

const chrome = useBrowser();

// Every picture of a page: its address and whether the browser could show it; and the body's background.
async function picturesOf(server, file) {
  const page = await chrome.browser.newPage();
  try {
    await page.goto(`${server.url}/${file}`, { waitUntil: 'load' });
    return await page.evaluate(async () => {
      const images = [...document.images].map((i) => ({ src: i.getAttribute('src'), shown: i.complete && i.naturalWidth === 2 }));
      const bg = document.body.getAttribute('background');
      const background = bg ? (await fetch(new URL(bg, document.baseURI))).status : null;
      return { images, background };
    });
  } finally {
    await page.close();
  }
}

test('the pictures the pages name are in the shop and show', async () => {
  const list = new ShopList('Pictures');
  chrome.cleanups.push(() => list.remove());
  list.append('CatPics', [{ CATEGORY: 'Hats', CATID: 1, PICFILE: 'hats.png' }]);
  list.append('PriceLst', [
    { CODE: 'H1', PRODUCT: 'Cap', CATID: 1, BUYPRICE: 5, TAXRATE: 1, NORMALMU: 1, RESELLERMU: 0, THUMBNAIL: 'Cap.png',
      OPTID1: -1, OPTID2: -1, OPTID3: -1, OPTID4: -1, DISPTYPE: 3, QTYWEIGHT: 1 },
    { CODE: 'H2', PRODUCT: 'Beret', CATID: 1, BUYPRICE: 6, TAXRATE: 1, NORMALMU: 1, RESELLERMU: 0,
      THUMBNAIL: 'missing.png', OPTID1: -1, OPTID2: -1, OPTID3: -1, OPTID4: -1, DISPTYPE: 3, QTYWEIGHT: 1 },
  ]);
  const images = path.join(list.listDir, 'image files');
  for (const name of ['logo.png', 'hats.png', 'cap.png', 'paper.png']) fs.writeFileSync(path.join(images, name), PNG);

  const { stdout, stderr } = list.generateWithOutput({
    Shop: { Logo: 'logo.png', LogoPos: 0, BGImage: 'paper.png' },
    Spec: { RBGImage: 'paper.png' },
    COther: { RCreate: 1, UseSameThumb: 1, UseSameCatPics: 1 },
    Modern: CLASSIC, // a price page opened on its own stays itself
  });
  assert.match(stdout, /^Files written: \d+, left alone: 0, removed: 0$/m);
  // The missing thumbnail is told, with its page and product; the run still finishes.
  assert.match(stderr, /^n1\.html: the picture "missing\.png" of product H2 is not in the "image files" folder$/m);

  const server = await startServer({ uploadDir: list.uploadDir, cgiDir: list.cgiDir });
  chrome.cleanups.push(() => server.close());
  const front = await picturesOf(server, 'shop.html');
  assert.deepEqual(front, { images: [{ src: 'logo.png', shown: true }], background: 200 });
  const retail = await picturesOf(server, 'n1.html');
  assert.deepEqual(retail.images, [
    { src: 'hats.png', shown: true }, { src: 'Cap.png', shown: true }, { src: 'missing.png', shown: false }]);
  const reseller = await picturesOf(server, 'tradeacc/r1.html');
  assert.deepEqual(reseller, {
    images: [{ src: '../hats.png', shown: true }, { src: '../Cap.png', shown: true },
      { src: '../missing.png', shown: false }],
    background: 200,
  });
});
