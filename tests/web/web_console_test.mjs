// The page's console under node (fake_page.mjs), with every script before it as the page's
// script holds them: the keys waiting for the program and its wait for the next, a break, the
// frames handed on and timed, and the program's end.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { FakePage, plain } from './fake_page.mjs';

const kNoKey = -2;
const kBreak = -1;
const kGlyphsAt = 1 << 20;  // where the device's glyph table is in the module's memory
const kCellsAt = 1 << 19;

function started() {
  const page = new FakePage({ files: {} });
  for (let byte = 0; byte < 256; byte++) page.context.HEAPU32[(kGlyphsAt >> 2) + byte] = byte || 32;
  const { WebConsole } = page.load('page_codes.js', 'page_keys.js', 'page_screen.js',
                                   'page_reader.js', 'page_file.js', 'page_beep.js',
                                   'web_console.js');
  WebConsole.start(kGlyphsAt, { columns: 80, rows: 25, cellWidth: 9, cellHeight: 16,
                                cursorFirstLine: 13, cursorLines: 2 });
  page.typing.focus();
  page.console = WebConsole;
  return page;
}

// The program waits for a key: what it is woken with, once it is.
function waitKey(page) {
  const woken = [];
  page.console.waitKey((key) => woken.push(key));
  return woken;
}

describe('the page\'s console', () => {
  it('keeps the keys for the program, and wakes it with the first when it waits', () => {
    const page = started();
    assert.equal(page.console.takeKey(), kNoKey);
    page.keyDown('a', { code: 'KeyA' });
    assert.equal(page.console.takeKey(), 'a'.charCodeAt(0));
    const woken = waitKey(page);
    assert.equal(page.console.waiting(), true);
    page.keyDown('ArrowDown');
    assert.deepEqual(woken, [0], 'an extended key: 0 first');
    assert.equal(page.console.waiting(), false);
    assert.equal(page.console.takeKey(), 80, 'then its scan code');
    page.keyDown('b', { code: 'KeyB' });
    page.console.dropKeys();
    assert.equal(page.console.takeKey(), kNoKey);
  });

  it('drops the keys at a break and wakes a waiting program with it', () => {
    const page = started();
    page.keyDown('a', { code: 'KeyA' });
    const woken = waitKey(page);
    page.keyDown('Pause', { code: 'Pause', ctrl: true });
    assert.deepEqual(woken, [kBreak]);
    assert.equal(page.console.breakRequested(), true);
    page.keyDown('b', { code: 'KeyB' });
    assert.equal(page.console.takeKey(), kBreak, 'every read after a break');
  });

  it('is busy once the reader typed, not for the page\'s own keys, and not after the end', () => {
    const page = started();
    page.console.giveKeys(page.console.keyCodes('down'), true);
    assert.equal(page.console.busy(), false, 'the walk to an address');
    page.keyDown('x', { code: 'KeyX' });
    assert.equal(page.console.busy(), true);
    page.console.programEnded(0);
    assert.equal(page.console.busy(), false);
  });

  it('hands each frame on with the place, and times it from the key', () => {
    const page = started();
    const heard = [];
    page.console.onFrame((place) => heard.push(plain(place)));
    page.console.speak([], [], { kind: 'menu', title: [77], entry: [78], number: 1, words: [79] });
    page.now = 500;
    page.console.showFrame(0, kCellsAt, 1, 25, 1, 1, 0xffffff);
    page.now = 600;
    page.keyDown('ArrowDown');
    page.now = 612;
    page.console.showFrame(0, kCellsAt, 0, 0, 1, 2, 0xffffff);
    assert.deepEqual(heard, [{ kind: 'menu', title: 'M', entry: 'N', number: 1, words: 'O' }, heard[0]]);
    assert.deepEqual(plain(page.console.timing), { frames: 2, firstFrameMs: 500, keyMs: 0, keyToFrameMs: [12] });
  });

  it('says the end, and starts the program again with Enter, a bar key or a tap', () => {
    for (const again of [
      (page) => page.keyDown('Enter'),
      (page) => page.console.giveKeys(page.console.keyCodes('enter'), true),
      (page) => page.canvas.dispatchEvent({ type: 'click' }),
    ]) {
      const page = started();
      page.console.programEnded(3);
      assert.equal(page.console.ended(), true);
      assert.equal(page.console.exitCode(), 3);
      assert.match(page.status.textContent, /^siteapp has ended with exit code 3\. Press Enter/);
      page.console.giveKeys(page.console.keyCodes('esc'), true);
      page.keyDown('a', { code: 'KeyA' });
      assert.equal(page.reloads, 0);
      again(page);
      assert.equal(page.reloads, 1);
    }
  });

  it('adds what the page has to tell to the status line, before the end and after it', () => {
    const page = started();
    page.console.notify('A new edition is ready.');
    assert.equal(page.status.textContent, 'A new edition is ready.');
    page.console.programEnded(0);
    assert.match(page.status.textContent, /start it again\. A new edition is ready\.$/);
  });
});
