// The web pages in headless Chromium or Firefox (WEB_BROWSER, as the tests take it): page load to
// first frame, from a file and over local HTTP with and without the service worker in control,
// and key to frame over a walk through the issue (medians and the slowest). Goals: the first
// frame within 100 ms of navigation start, every key's frame within one display frame (16 ms).
import { engine, launchBrowser, openPage, pageUrl, servePages } from '../tests/web/browser.mjs';

const kLoads = 15;
const kHttpLoads = 5;

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const ms = (value) => `${value.toFixed(1)} ms`;

async function firstFrames(browser, name) {
  const fromStart = [], fromLoad = [];
  for (let i = 0; i < kLoads; i++) {
    const page = await openPage(browser, pageUrl(name));
    await page.waitForFunction(() => performance.getEntriesByType('navigation')[0].loadEventEnd > 0);
    const t = await page.evaluate(() => ({
      frame: window.textConsole.timing.firstFrameMs,
      load: performance.getEntriesByType('navigation')[0].loadEventStart,
    }));
    fromStart.push(t.frame);
    fromLoad.push(t.frame - t.load);
    await page.close();
  }
  console.log(`${name}: first frame ${ms(median(fromStart))} after navigation start, ` +
              `${ms(median(fromLoad))} from the load event (median of ${kLoads}; ` +
              `slowest ${ms(Math.max(...fromStart))})`);
}

async function frameAfterStart(opener, url) {
  const page = await openPage(opener, url);
  const frame = await page.evaluate(() => window.textConsole.timing.firstFrameMs);
  return { page, frame };
}

// Over HTTP: each load in a fresh profile (no worker yet), then in one where the worker,
// installed by a first visit, answers from its kept copy.
async function firstFramesOverHttp(browser, name) {
  const server = await servePages();
  try {
    const fresh = [];
    for (let i = 0; i < kHttpLoads; i++) {
      const context = await browser.createBrowserContext();
      const { frame } = await frameAfterStart(context, server.url(name));
      fresh.push(frame);
      await context.close();
    }
    const context = await browser.createBrowserContext();
    const first = await frameAfterStart(context, server.url(name));
    await first.page.waitForFunction(async () => {
      await navigator.serviceWorker.ready;
      return navigator.serviceWorker.controller !== null;
    });
    await first.page.close();
    const kept = [];
    for (let i = 0; i < kHttpLoads; i++) {
      const { page, frame } = await frameAfterStart(context, server.url(name));
      if (!(await page.evaluate(() => navigator.serviceWorker.controller !== null)))
        throw new Error('the service worker did not answer');
      kept.push(frame);
      await page.close();
    }
    await context.close();
    console.log(`${name} over local HTTP: first frame ${ms(median(fresh))} after navigation ` +
                `start on a first visit, ${ms(median(kept))} with the service worker in control ` +
                `(medians of ${kHttpLoads}; slowest ${ms(Math.max(...fresh))}, ` +
                `${ms(Math.max(...kept))})`);
  } finally {
    await server.close();
  }
}

// Every review and news article opened, paged and closed; then the menus walked.
function walkKeys() {
  const keys = ['ArrowDown', 'Enter'];
  for (let k = 0; k < 9; k++) {
    keys.push('Enter', 'ArrowDown', 'PageDown', 'End', 'PageUp', 'Home', 'Escape', 'ArrowDown');
  }
  keys.push('Escape', 'ArrowDown', 'Enter');
  for (let k = 0; k < 4; k++) keys.push('Enter', 'PageDown', 'End', 'Escape', 'ArrowDown');
  keys.push('Escape', 'ArrowDown', 'Enter', 'Escape', 'ArrowDown', 'Enter', 'Escape');
  for (let k = 0; k < 8; k++) keys.push('ArrowUp');
  return keys;
}

async function keyToFrame(browser) {
  const page = await openPage(browser, pageUrl('index.html'));
  // Also the time to the next animation frame, when the browser shows what was drawn.
  await page.evaluate(() => {
    window.toPaint = [];
    window.addEventListener('keydown', (event) => {
      const pressed = event.timeStamp;
      requestAnimationFrame(() => window.toPaint.push(performance.now() - pressed));
    });
  });
  const keys = walkKeys();
  for (const key of keys) {
    await page.keyboard.press(key);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
  }
  const drawn = await page.evaluate(() => window.textConsole.timing.keyToFrameMs);
  const painted = await page.evaluate(() => window.toPaint);
  console.log(`issueview: key to frame drawn ${ms(median(drawn))} median, ` +
              `${ms(Math.max(...drawn))} slowest, over ${drawn.length} keys of ${keys.length}`);
  const sorted = painted.slice().sort((a, b) => a - b);
  console.log(`issueview: key to the next animation frame ${ms(median(painted))} median, ` +
              `${ms(sorted[Math.floor(sorted.length * 0.9)])} at the 90th percentile, ` +
              `${ms(sorted[sorted.length - 1])} slowest (the headless browser's frame clock)`);
  await page.close();
}

const browser = await launchBrowser();
try {
  console.log(`== web pages (headless ${engine === 'firefox' ? 'Firefox ESR' : 'Chromium'})`);
  await firstFrames(browser, 'index.html');
  await firstFrames(browser, 'siteapp.html');
  await firstFramesOverHttp(browser, 'index.html');
  await firstFramesOverHttp(browser, 'siteapp.html');
  await keyToFrame(browser);
} finally {
  await browser.close();
}
