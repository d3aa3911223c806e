// The web edition as hosts serve it (hosting_server.mjs): under a strict Content-Security-Policy,
// from a folder of the site, with pretty addresses (308 from X.html to X) and with files cached
// for a year as immutable, across deploys of new, broken and mended editions, and beside other
// pages of the same origin that the service worker must leave alone. What is checked is what the
// reader sees: the screen drawn, the line under it, what the browser refused.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { canvasPixels, launchBrowser, pageUrl, paths, tempDir } from './browser.mjs';
import { hostPages, kImmutable, kStrictPolicy } from './hosting_server.mjs';

const kNewEdition = 'A new edition is ready: reload to read it.';
const kSource = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../console/web');
const kSettleMs = 15000;

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

// A deploy of the built folder, changed by change(folder) and stamped again as the build stamps
// it, so that its worker keeps what the folder now holds.
function deployOf(change = () => {}) {
  const folder = tempDir('web-deploy-');
  fs.cpSync(paths.pages, folder, { recursive: true });
  change(folder);
  execFileSync('cmake', [`-DWEB_DIR=${folder}`, `-DWORKER=${kSource}/service_worker.js`, '-P',
                         `${kSource}/stamp_edition.cmake`]);
  return folder;
}

// An edition whose issue shows its highlighted first entry as shown: 'Introduction' in other
// letters.
function relabelled(shown) {
  return (folder) => {
    const file = path.join(folder, 'issueview.wasm');
    const bytes = fs.readFileSync(file);
    const at = bytes.indexOf('Introduction');
    assert.ok(at >= 0 && bytes.indexOf('Introduction', at + 1) < 0, 'the label once in the module');
    bytes.write(shown, at, 'latin1');
    fs.writeFileSync(file, bytes);
  };
}

// A deploy that broke half way: the module cut short, everything else as it should be.
function cutShort(folder) {
  const file = path.join(folder, 'issueview.wasm');
  fs.writeFileSync(file, fs.readFileSync(file).subarray(0, 4096));
}

// A page opened as a reader opens it; refused: what the policy refused, errors: what went wrong.
async function visit(opener, url, { drawn = true } = {}) {
  const page = await opener.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') page.errors.push(message.text());
  });
  await page.evaluateOnNewDocument(() => {
    window.refused = [];
    document.addEventListener('securitypolicyviolation', (event) => {
      window.refused.push(`${event.violatedDirective} ${event.blockedURI}`);
    });
  });
  await page.setViewport({ width: 1000, height: 600 });
  await page.goto(url);
  if (drawn) await shown(page);
  return page;
}

async function shown(page) {
  await page.waitForFunction(() => window.textConsole && window.textConsole.timing.frames > 0,
                             { timeout: kSettleMs });
}

async function reload(page, options = { drawn: true }) {
  await page.reload();
  if (options.drawn) await shown(page);
}

// The canvas as drawn, with the cursor's blink held off.
async function drawnScreen(page) {
  await page.evaluate(() => window.textConsole.holdCursor(false));
  return canvasPixels(page);
}

const screenText = (page) => page.$eval('#mirror', (mirror) =>
  Array.from(mirror.children, (row) => row.textContent).join('\n'));
const statusText = (page) => page.$eval('#status', (line) => line.textContent);
const refused = (page) => page.evaluate(() => window.refused);

// Until the page is in a worker's hands and the browser has finished with whatever worker the
// server now has (installed and in control, or failed).
async function settled(page) {
  await page.waitForFunction(async () => {
    const registration = await navigator.serviceWorker.ready;
    await registration.update();
    const next = registration.installing || registration.waiting;
    if (next) {
      await new Promise((done) => {
        const check = () => {
          if (next.state === 'redundant' || next.state === 'activated') done();
        };
        next.addEventListener('statechange', check);
        check();
      });
    }
    return navigator.serviceWorker.controller !== null;
  }, { timeout: kSettleMs });
}

// What became of the worker of the deploy the page came from: 'activated' or 'redundant'.
async function workerOfDeploy(page) {
  const handle = await page.waitForFunction(async () => {
    if (document.readyState !== 'complete') return false;
    const registration = await navigator.serviceWorker.register('service_worker.js');
    const worker = registration.installing || registration.waiting || registration.active;
    await new Promise((done) => {
      const check = () => {
        if (worker.state === 'redundant' || worker.state === 'activated') done();
      };
      worker.addEventListener('statechange', check);
      check();
    });
    return worker.state;
  }, { timeout: kSettleMs });
  return handle.jsonValue();
}

async function told(page) {
  await page.waitForFunction((text) => document.getElementById('status').textContent === text,
                             { timeout: kSettleMs }, kNewEdition);
}

describe('hosted under a strict policy, in a folder, with pretty addresses', () => {
  it('draws both pages on the first visit and on every later one, by either address', async () => {
    const server = await hostPages({ folder: paths.pages, base: '/qax/', policy: kStrictPolicy,
                                     prettyUrls: true, cacheControl: kImmutable });
    const context = await browser.createBrowserContext();
    try {
      const fromDisk = {};
      for (const name of ['index.html', 'siteapp.html']) {
        const page = await visit(browser, pageUrl(name));
        fromDisk[name] = await drawnScreen(page);
        await page.close();
      }
      const cases = [
        { address: '', name: 'index.html' }, { address: 'siteapp.html', name: 'siteapp.html' },
        { address: 'siteapp', name: 'siteapp.html' }, { address: 'index.html', name: 'index.html' },
        { address: 'index', name: 'index.html' },
      ];
      // The first round installs the worker; the second is answered by it.
      for (const round of ['first visit', 'kept by the worker']) {
        for (const c of cases) {
          const page = await visit(context, server.url(c.address));
          const what = `${c.address || 'the folder'}, ${round}`;
          assert.ok((await drawnScreen(page)).equals(fromDisk[c.name]), `${what}: the screen`);
          assert.deepEqual(await refused(page), [], `${what}: nothing refused`);
          assert.deepEqual(page.errors, [], `${what}: no errors`);
          if (round === 'first visit') await settled(page);
          else {
            assert.equal(await page.evaluate(() => navigator.serviceWorker.controller !== null),
                         true, `${what}: answered by the worker`);
          }
          assert.equal(await statusText(page), '', `${what}: nothing to tell`);
          await page.close();
        }
      }
      assert.ok(server.requests.includes('/qax/issueview.wasm'), 'the module is a file of its own');
    } finally {
      await context.close();
      await server.close();
    }
  });
});

describe('cached for a year as immutable, across deploys', () => {
  let editions;
  before(() => {
    const first = deployOf();
    const second = deployOf(relabelled('INTRODUCTION'));
    const third = deployOf(relabelled('introduction'));
    const broken = deployOf(relabelled('introduction'));
    cutShort(broken);
    editions = { first, second, third, broken };
  });
  after(() => {
    for (const folder of Object.values(editions)) fs.rmSync(folder, { recursive: true });
  });

  const hosting = (folder) => hostPages({ folder, base: '/qax/', policy: kStrictPolicy,
                                          prettyUrls: true, cacheControl: kImmutable });

  it('shows a reader each new edition after telling them once; a broken one never', async () => {
    const server = await hosting(editions.first);
    const context = await browser.createBrowserContext();
    try {
      const page = await visit(context, server.url(''));
      await settled(page);
      assert.match(await screenText(page), /─Introduction/);
      assert.equal(await statusText(page), '', 'a first visit has nothing to tell');

      server.deploy(editions.second);
      await reload(page);
      assert.match(await screenText(page), /─Introduction/, 'the kept edition answers at once');
      await told(page);
      await reload(page);
      assert.match(await screenText(page), /─INTRODUCTION/, 'the new edition after a reload');
      await settled(page);
      assert.equal(await statusText(page), '', 'told once');

      server.deploy(editions.broken);
      await reload(page);
      await settled(page);
      await reload(page);
      await settled(page);
      assert.match(await screenText(page), /─INTRODUCTION/,
                   'the broken deploy never replaces the edition the reader has');
      assert.equal(await statusText(page), '', 'nor is it announced');

      server.deploy(editions.third);
      await reload(page);
      await told(page);
      await reload(page);
      assert.match(await screenText(page), /─introduction/,
                   'the good deploy that follows');
      assert.deepEqual(await refused(page), []);
      assert.deepEqual(page.errors, []);
      await page.close();
    } finally {
      await context.close();
      await server.close();
    }
  });

  it('mends a reader who first came during a broken deploy once a good one follows', async () => {
    const server = await hosting(editions.broken);
    const context = await browser.createBrowserContext();
    try {
      const page = await visit(context, server.url(''), { drawn: false });
      assert.equal(await workerOfDeploy(page), 'redundant', 'the broken deploy is not kept');
      server.deploy(editions.third);
      // Its module is cut short in the browser's cache for a year; the worker fetches past it.
      await reload(page, { drawn: false });
      await told(page);
      await reload(page);
      assert.match(await screenText(page), /─introduction/);
      assert.equal(await statusText(page), '');
      await page.close();
    } finally {
      await context.close();
      await server.close();
    }
  });
});

describe('beside other pages of the same origin', () => {
  it('leaves every page that is not of the edition to the server', async () => {
    // The edition at the root of a shared origin, with another page in the same folder.
    const server = await hostPages({ folder: paths.pages, base: '/' });
    const context = await browser.createBrowserContext();
    try {
      server.page('/guestbook', '<!doctype html><title>Guestbook</title><p>First entry');
      const issue = await visit(context, server.url(''));
      await settled(issue);
      await issue.close();
      const other = await context.newPage();
      await other.goto(server.url('guestbook'));
      assert.equal(await other.$eval('p', (p) => p.textContent), 'First entry');
      server.page('/guestbook', '<!doctype html><title>Guestbook</title><p>Second entry');
      await other.reload();
      assert.equal(await other.$eval('p', (p) => p.textContent), 'Second entry',
                   'the page as the server has it now, not a kept copy');
      await other.close();
    } finally {
      await context.close();
      await server.close();
    }
  });
});
