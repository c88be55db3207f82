// One headless Chromium for a file of browser tests, with a throwaway profile. Clean-ups the tests push are run
// after the file's last test, newest first, before the browser closes.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { before, after } = require('node:test');
const { chromium } = require('playwright-core');

function useBrowser() {
  const shared = { browser: null, cleanups: [] };
  let userData;
  before(async () => {
    userData = fs.mkdtempSync(path.join(os.tmpdir(), 'zt-e2e-chromium-'));
    shared.browser = await chromium.launchPersistentContext(userData, {
      executablePath: '/usr/bin/chromium',
      headless: true,
      args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    });
  });
  after(async () => {
    for (const c of shared.cleanups.reverse()) await c();
    if (shared.browser) await shared.browser.close();
    fs.rmSync(userData, { recursive: true, force: true });
  });
  return shared;
}

module.exports = { useBrowser };
