// The plain edition (read/ beside the interactive pages), in headless Chromium or Firefox
// (browser.mjs): valid HTML by Debian's tidy, axe-core in a light and a dark scheme, every link
// and picture found by a walk from the index, every line of every article in its page in order,
// nothing wider than a 320 CSS px window, the pages with script off, under a strict CSP and
// offline, the web font's glyphs against the VGA raster the interactive page draws, and each
// page's link into the interactive edition showing the same screen.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { after, before, describe, it } from 'node:test';

import {
  canvasPixels, isFirefox, kWidth, launchBrowser, openPage, pageUrl, paths, screen,
} from './browser.mjs';

const require = createRequire(import.meta.url);
const kAxeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const kEdition = path.resolve(paths.pages, 'read');
const kSources = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../content');
const kNarrow = { width: 320, height: 640 };

const editionUrl = (name) => pathToFileURL(path.join(kEdition, name)).href;
const htmlFiles = () => fs.readdirSync(kEdition).filter((name) => name.endsWith('.html')).sort();
const collapse = (text) => text.replace(/\s+/g, ' ').trim();

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

async function openEditionPage(url, viewport = { width: 1000, height: 700 }) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') page.errors.push(message.text());
  });
  await page.setViewport(viewport);
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

async function axeViolations(page) {
  await page.addScriptTag({ content: kAxeSource });
  return page.evaluate(async () => (await window.axe.run()).violations.map(
    (v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
}

// A picture's glyph rows as the source draws them (UTF-8, 80 characters each).
function pictureRows(file) {
  const lines = fs.readFileSync(path.join(kSources, 'pictures', file), 'utf8').split('\n');
  const first = lines.indexOf('glyphs') + 1;
  return lines.slice(first, first + 25).map((line) => Array.from(line).slice(1, 81).join(''));
}

// The index's entries, in its order: the menus' order, the reviews first, as the articles are
// numbered.
async function indexEntries() {
  const page = await openEditionPage(editionUrl('index.html'));
  const entries = await page.$$eval('#reviews ol a, #news ol a',
    (links) => links.map((link) => link.getAttribute('href')));
  await page.close();
  return entries;
}

// The web folder over local HTTP with the right types and these headers on every answer.
async function serveFolder(headers) {
  const types = { '.html': 'text/html', '.css': 'text/css', '.png': 'image/png',
                  '.woff2': 'font/woff2', '.svg': 'image/svg+xml', '.xml': 'application/xml',
                  '.js': 'text/javascript', '.webmanifest': 'application/manifest+json' };
  const root = path.resolve(paths.pages);
  const requests = [];
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://x');
    requests.push(url.pathname);
    const file = path.join(root, path.normalize(decodeURIComponent(url.pathname)));
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                              ...headers });
    response.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: (name) => `http://127.0.0.1:${server.address().port}/${name}`,
    requests,
    close: () => new Promise((done) => {
      server.close(done);
      server.closeAllConnections();
    }),
  };
}

describe('the plain edition\'s files', () => {
  it('is valid HTML, as Debian\'s tidy reads it', () => {
    for (const name of htmlFiles()) {
      const result = spawnSync('tidy', ['-q', '-e', '--doctype', 'html5',
                                        path.join(kEdition, name)], { encoding: 'utf8' });
      assert.equal(result.stderr, '', `${name}: tidy says`);
      assert.equal(result.status, 0, name);
    }
  });

  it('has an index and fifteen entries, each in the sitemap in full', () => {
    const sitemap = fs.readFileSync(path.join(kEdition, 'sitemap.xml'), 'utf8');
    const named = [...sitemap.matchAll(/<loc>([^<]+)<\/loc>/g)].map((m) => m[1]);
    assert.equal(named.length, 16);
    for (const url of named) assert.match(url, /^https?:\/\/[^/]+\/.*read\/[a-z0-9-]+\.html$/);
    assert.deepEqual(named.map((url) => url.replace(/.*\//, '')).sort(), htmlFiles());
  });
});

describe('the pages in the browser', () => {
  it('link to each other so that a walk from the index finds every page, and every link lands', async () => {
    const seen = new Set();
    const queue = ['index.html'];
    const ids = new Map();
    const targets = [];
    while (queue.length > 0) {
      const name = queue.shift();
      if (seen.has(name)) continue;
      seen.add(name);
      const page = await openEditionPage(editionUrl(name));
      const found = await page.evaluate(() => ({
        ids: Array.from(document.querySelectorAll('[id]'), (e) => e.id),
        links: Array.from(document.querySelectorAll('a[href]'), (a) => a.href),
        pictures: Array.from(document.images, (img) => ({
          src: img.src, drawn: img.complete && img.naturalWidth === 720 && img.naturalHeight === 400,
        })),
        sheets: Array.from(document.querySelectorAll('link[rel=stylesheet], link[rel=icon]'),
                           (l) => l.href),
      }));
      ids.set(name, new Set(found.ids));
      for (const picture of found.pictures) assert.ok(picture.drawn, `${name}: ${picture.src}`);
      for (const href of [...found.links, ...found.sheets]) {
        const url = new URL(href);
        assert.equal(url.protocol, 'file:', `${name} links off the folder: ${href}`);
        const file = fileURLToPath(url);
        assert.ok(fs.existsSync(file), `${name}: ${href} is not there`);
        targets.push({ from: name, file, hash: url.hash });
        if (path.dirname(file) === kEdition && file.endsWith('.html')) {
          queue.push(path.basename(file));
        }
      }
      assert.deepEqual(page.errors, [], name);
      await page.close();
    }
    assert.deepEqual([...seen].sort(), htmlFiles());
    // Anchors inside the edition name an element of their page; the interactive page's are
    // screens, tried below.
    for (const { from, file, hash } of targets) {
      if (!hash || path.dirname(file) !== kEdition) continue;
      assert.ok(ids.get(path.basename(file)).has(hash.slice(1)), `${from}: ${hash} in ${file}`);
    }
  });

  it('hold every line of every article, in order', async () => {
    const entries = await indexEntries();
    const articles = fs.readdirSync(path.join(kSources, 'articles')).sort();
    assert.equal(entries.length, articles.length);
    for (let i = 0; i < articles.length; i++) {
      const page = await openEditionPage(editionUrl(entries[i]));
      const text = collapse(await page.$eval('main', (main) => main.innerText));
      let at = 0;
      const lines = fs.readFileSync(path.join(kSources, 'articles', articles[i]), 'utf8')
        .split('\n').map(collapse).filter((line) => line !== '');
      for (const line of lines) {
        const found = text.indexOf(line, at);
        assert.ok(found >= 0, `${entries[i]} (${articles[i]}) lacks, after what came before: "${line}"`);
        at = found + line.length;
      }
      await page.close();
    }
  });

  it('hold the introduction\'s and the credits\' words as the pictures show them', async () => {
    const introduction = await openEditionPage(editionUrl('introduction.html'));
    const text = collapse(await introduction.$eval('main', (main) => main.innerText));
    let at = 0;
    for (const row of pictureRows('13_introduction.pic').slice(6, 21)) {
      const line = collapse(row.slice(5));
      if (!line) continue;
      const found = text.indexOf(line, at);
      assert.ok(found >= 0, `the introduction lacks "${line}"`);
      at = found + line.length;
    }
    await introduction.close();
    const credits = await openEditionPage(editionUrl('credits.html'));
    const names = await credits.$$eval('.members li', (items) => items.map((li) => li.textContent));
    const drawn = pictureRows('14_credits.pic').slice(9, 12)
      .flatMap((row) => row.slice(21).split('∙').map(collapse)).filter(Boolean);
    assert.deepEqual(names, drawn);
    const boards = await credits.$$eval('.sites th', (cells) => cells.map((th) => th.textContent));
    assert.equal(boards.length, 9);
    assert.equal(boards[0], 'Cinder Hollow');
    await credits.close();
  });

  it('give a review\'s facts and scores as terms, not only in the picture', async () => {
    const page = await openEditionPage(editionUrl('reviews-destination-mars.html'));
    const terms = await page.$$eval('dl dt', (dts) => dts.map((dt) => `${dt.textContent}=${dt.nextElementSibling.textContent}`));
    assert.ok(terms.includes('Name=Destination: Mars'), terms.join('; '));
    assert.ok(terms.includes('Publisher=Unknown'));
    assert.ok(terms.includes('Overall=04/10'));
    assert.equal(await page.$eval('h1', (h1) => h1.innerText.replace(/\s+/g, ' ')), '-=[ DESTINATION: MARS ]=-');
    assert.match(await page.$eval('img', (img) => img.alt), /Destination: Mars.*overall 04\/10/);
    await page.close();
  });

  it('never scroll sideways in a window 320 CSS px wide', async () => {
    for (const name of htmlFiles()) {
      const page = await openEditionPage(editionUrl(name), kNarrow);
      const widest = await page.evaluate(() => document.documentElement.scrollWidth);
      assert.ok(widest <= kNarrow.width, `${name} is ${widest} px wide`);
      await page.close();
    }
  });

  it('find nothing for axe-core to report, in a light and in a dark scheme', async () => {
    for (const scheme of ['light', 'dark']) {
      // Firefox's protocol has no media emulation: a browser of its own, set to the scheme.
      const inScheme = isFirefox && scheme === 'dark'
        ? await launchBrowser({ 'layout.css.prefers-color-scheme.content-override': 0 }) : browser;
      for (const name of htmlFiles()) {
        const page = await inScheme.newPage();
        if (!isFirefox) await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
        await page.goto(editionUrl(name), { waitUntil: 'load' });
        assert.equal(await page.evaluate(() => matchMedia('(prefers-color-scheme: dark)').matches),
                     scheme === 'dark');
        assert.deepEqual(await axeViolations(page), [], `${name}, ${scheme}`);
        await page.close();
      }
      if (inScheme !== browser) await inScheme.close();
    }
  });

  it('print black on white without the links between pages', {
    skip: isFirefox && 'Firefox\'s protocol cannot show a page as printed',
  }, async () => {
    const page = await openEditionPage(editionUrl('reviews-d-generation.html'));
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
    await page.emulateMediaType('print');
    const looks = await page.evaluate(() => {
      const style = (selector) => getComputedStyle(document.querySelector(selector));
      return { page: style('html').backgroundColor, ink: style('.text p').color,
               panel: style('.text').backgroundColor, turn: style('.turn').display,
               trail: style('.trail').display };
    });
    assert.deepEqual(looks, { page: 'rgb(255, 255, 255)', ink: 'rgb(0, 0, 0)',
                              panel: 'rgb(255, 255, 255)', turn: 'none', trail: 'none' });
    await page.close();
  });
});

// The VGA web font: a line drawn in it, at the default 16 px, dot for dot as the interactive
// page's canvas shows the same cells of the title screen (row 11, "Issue #3 - 10/19/1991", and
// row 12, its underline of C4h lines that carry their eighth dot into the ninth).
describe('the web font', () => {
  it('draws the PC\'s glyphs, as the VGA raster of the interactive page does', async () => {
    const rows = pictureRows('01_main_menu.pic');
    const first = 29, count = 21;  // columns 30-50
    const interactive = await openPage(browser, pageUrl('index.html'));
    const raster = await canvasPixels(interactive);
    await interactive.close();
    const page = await openEditionPage(editionUrl('index.html'));
    for (const row of [10, 11]) {
      const text = Array.from(rows[row]).slice(first, first + count).join('');
      const drawn = await page.evaluate(async (line) => {
        await document.fonts.load('16px "QAX VGA"', line);
        const canvas = document.createElement('canvas');
        canvas.width = 9 * line.length;
        canvas.height = 16;
        const context = canvas.getContext('2d');
        context.fillStyle = '#000';
        context.fillRect(0, 0, canvas.width, canvas.height);
        context.fillStyle = '#fff';
        context.font = '16px "QAX VGA"';
        context.textBaseline = 'alphabetic';
        context.fillText(line, 0, 12);
        return Array.from(context.getImageData(0, 0, canvas.width, canvas.height).data);
      }, text);
      let differ = 0;
      for (let y = 0; y < 16; y++) {
        for (let x = 0; x < 9 * count; x++) {
          const inFont = drawn[(y * 9 * count + x) * 4] > 127;
          const at = ((row * 16 + y) * kWidth + first * 9 + x) * 4;
          const onCanvas = raster[at] + raster[at + 1] + raster[at + 2] > 0;
          if (inFont !== onCanvas) differ++;
        }
      }
      assert.equal(differ, 0, `row ${row + 1} "${text}": dots that differ`);
    }
    assert.equal(await page.evaluate(() => document.fonts.check('16px "QAX VGA"')), true);
    assert.match(await page.$eval('.text, main', (e) => getComputedStyle(e).fontFamily), /QAX VGA/);
    await page.close();
  });
});

describe('the pages without script, under a strict CSP and offline', () => {
  it('read whole with JavaScript off, and the interactive pages lead there', async () => {
    // Firefox's protocol runs nothing in a page with JavaScript off, so there the pages come
    // with script-src 'none', which lets no script of theirs run either.
    const server = isFirefox ? await serveFolder({ 'Content-Security-Policy': "script-src 'none'" })
      : null;
    try {
      for (const start of ['index.html', 'siteapp.html']) {
        const page = await browser.newPage();
        page.errors = [];
        if (!isFirefox) await page.setJavaScriptEnabled(false);
        await page.goto(server ? server.url(start) : pageUrl(start), { waitUntil: 'load' });
        assert.equal(await page.evaluate(() => typeof window.textConsole), 'undefined',
                     `${start}: no script ran`);
        const link = await page.$$eval('a', (links) => links.filter((a) => a.textContent ===
          'Read the issue as plain pages' && a.getClientRects().length > 0).map((a) => a.href));
        assert.ok(link.length >= 1, `${start}: a visible link to the plain pages`);
        await page.goto(link[0], { waitUntil: 'load' });
        assert.equal(await page.$eval('h1', (h1) => h1.textContent), 'The QAX Report #3');
        await Promise.all([page.waitForNavigation(),
                           page.click('#reviews a[href="reviews-d-generation.html"]')]);
        assert.match(await page.$eval('.text', (text) => text.textContent),
                     /bloodshot eyes to prove it/);
        await page.close();
      }
    } finally {
      if (server) await server.close();
    }
  });

  it('load everything they need from their own folder under default-src \'self\'', async () => {
    const server = await serveFolder({ 'Content-Security-Policy': "default-src 'self'" });
    try {
      const base = server.url('read/');
      for (const name of ['index.html', 'reviews-spellcasting-201.html', 'credits.html']) {
        const page = await openEditionPage(base + name);
        await page.evaluate(() => document.fonts.ready);
        const state = await page.evaluate(() => ({
          font: document.fonts.check('16px "QAX VGA"'),
          styled: getComputedStyle(document.documentElement).fontFamily,
          pictures: Array.from(document.images).every((img) => img.naturalWidth === 720),
        }));
        assert.equal(state.font, true, `${name}: the font`);
        assert.match(state.styled, /QAX VGA/, `${name}: the style sheet`);
        assert.equal(state.pictures, true, `${name}: the pictures`);
        assert.deepEqual(page.errors, [], `${name}: errors`);
        await page.close();
      }
      assert.ok(server.requests.includes('/read/vga.woff2') &&
                server.requests.includes('/read/edition.css'));
    } finally {
      await server.close();
    }
  });
  it('open offline once read online, styled, with the font and the picture', async () => {
    // The interactive page installs the service worker, which keeps what it has served.
    const server = await serveFolder({});
    const page = await browser.newPage();
    const url = server.url('read/reviews-treehouse.html');
    try {
      await page.goto(server.url('index.html'), { waitUntil: 'load' });
      await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller,
                                 { timeout: 15000 });
      await page.goto(url, { waitUntil: 'load' });
      await page.evaluate(() => document.fonts.ready);
    } finally {
      await server.close();
    }
    await page.goto(url, { waitUntil: 'load' });
    const state = await page.evaluate(async () => {
      await document.fonts.ready;
      return { heading: document.querySelector('h1').textContent,
               font: document.fonts.check('16px "QAX VGA"'),
               styled: getComputedStyle(document.documentElement).fontFamily,
               picture: document.images[0].naturalWidth };
    });
    assert.deepEqual(state, { heading: '-=[ THE TREEHOUSE ]=-', font: true,
                              styled: '"QAX VGA", monospace', picture: 720 });
    await page.close();
  });
});

// Each page's link into the interactive edition opens the same screen there.
describe('the way into the interactive edition', () => {
  const rowText = (cells, row) => {
    let text = '';
    for (let column = 0; column < 80; column++) text += String.fromCharCode(cells[(row * 80 + column) * 2]);
    return text;
  };
  for (const [name, row, words] of [
    ['reviews-willy-beamish.html', 1, 'Willy Beamish'],
    ['news-turbo-c-v3-0.html', 8, 'Turbo C++ v3.0'],
    ['credits.html', 5, 'Quasar Art Xchange'],
  ]) {
    it(`${name} leads to that screen`, async () => {
      const page = await openEditionPage(editionUrl(name));
      const href = await page.$eval('.turn a[href^="../index.html#"]', (a) => a.href);
      await page.close();
      const interactive = await openPage(browser, href);
      let last = '';
      for (let tries = 0; tries < 100 && !last.includes(words); tries++) {
        last = rowText((await screen(interactive)).cells, row);
        if (!last.includes(words)) await new Promise((resolve) => setTimeout(resolve, 30));
      }
      assert.ok(last.includes(words), `${href}: row ${row + 1} shows "${last.trim()}"`);
      await interactive.close();
    });
  }
});
