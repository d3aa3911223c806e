// The page's keys module under node (fake_page.mjs): which key events the programs get and as
// what bytes, which stay the browser's, the way to the page's controls and back, and the keys
// after the program's end.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { FakePage, plain } from './fake_page.mjs';

// A page with the keys listening; what reached the program is in page.given.
function listening() {
  const page = new FakePage();
  const { PageCodes, PageKeys } = page.load('page_codes.js', 'page_keys.js');
  PageCodes.load();
  PageKeys.load();
  page.given = [];
  page.ended = false;
  PageKeys.listen({
    ended: () => page.ended,
    keys: (bytes, timeStamp) => page.given.push({ bytes: plain(bytes), timeStamp }),
    breakKey: () => page.given.push('break'),
    restart: () => page.given.push('restart'),
  });
  page.typing.focus();
  page.keys = PageKeys;
  return page;
}

describe('the page\'s keys', () => {
  it('gives the program its keys in PC bytes, and leaves the browser the others', () => {
    const page = listening();
    // key, event options, the bytes the PC gives (written out, so that they stay an oracle of
    // their own), whether the program takes it from the browser
    const cases = [
      ['ArrowUp', {}, [0, 72], true], ['PageDown', {}, [0, 81], true], ['End', {}, [0, 79], true],
      ['ArrowLeft', { shift: true }, [0, 75], true], ['ArrowUp', { ctrl: true }, [0, 141], false],
      ['Insert', {}, [0, 82], false], ['F1', {}, [0, 59], false], ['F12', {}, [0, 134], false],
      ['Tab', {}, [9], false], ['Tab', { shift: true }, [0, 15], false],
      ['Enter', {}, [13], true], ['Enter', { ctrl: true }, [10], false],
      ['Escape', {}, [27], true], ['Backspace', {}, [8], true],
      ['Backspace', { ctrl: true }, [127], false], ['Backspace', { alt: true }, [0, 14], false],
      ['a', { code: 'KeyA' }, [97], true], ['A', { code: 'KeyA', shift: true }, [65], true],
      [' ', { code: 'Space' }, [32], true], ['\u00e9', {}, [130], true], ['\u20ac', {}, [], false],
      ['\u263a', {}, [1], false],  // a glyph of a control code: the program would take it as one
      ['c', { code: 'KeyC', ctrl: true }, [3], true], ['x', { code: 'KeyX', ctrl: true }, [24], false],
      ['\u0441', { code: 'KeyC', ctrl: true }, [3], true],  // Ctrl+C on a Cyrillic layout
      ['x', { code: 'KeyX', alt: true }, [0, 45], false], ['-', { code: 'Minus', alt: true }, [0, 130], false],
      ['@', { code: 'KeyQ', ctrl: true, alt: true, altGraph: true }, [64], true],
      ['a', { code: 'KeyA', meta: true }, null, false], ['Shift', { shift: true }, null, false],
      ['Pause', { code: 'Pause', ctrl: true }, 'break', true],
      ['\\', { code: 'Backslash', ctrl: true }, 'break', true],
    ];
    for (const [key, options, bytes, taken] of cases) {
      const what = `${JSON.stringify(options)} ${key}`;
      page.given = [];
      page.now += 10;
      const event = { key, code: options.code || '', ctrlKey: !!options.ctrl, altKey: !!options.alt,
                      shiftKey: !!options.shift, metaKey: !!options.meta,
                      getModifierState: (name) => name === 'AltGraph' && !!options.altGraph };
      assert.deepEqual(plain(page.keys.bytes(event)), bytes, `${what}: bytes`);
      assert.equal(page.keys.taken(event), taken, `${what}: taken`);
      assert.equal(page.keyDown(key, options), taken, `${what}: kept from the browser`);
      const want = !taken ? [] : bytes === 'break' ? ['break'] : [{ bytes, timeStamp: page.now }];
      assert.deepEqual(page.given, want, `${what}: given to the program`);
    }
  });

  it('leaves an input method\'s keys to it', () => {
    const page = listening();
    assert.equal(page.keyDown('a', { code: 'KeyA', composing: true }), false);
    assert.deepEqual(page.given, []);
  });

  it('takes the keys to the first control shown with Ctrl+Alt+F, and back with Esc', () => {
    const page = listening();
    page.shape.laidOut = false;  // hidden on this screen: the next control is the first
    assert.equal(page.keyDown('f', { code: 'KeyF', ctrl: true, alt: true }), true);
    assert.equal(page.document.activeElement, page.keybarButton);
    // The control's own keys are the browser's, even those the program would read.
    for (const key of ['Enter', 'ArrowDown', 'a'])
      assert.equal(page.keyDown(key, { code: key === 'a' ? 'KeyA' : '' }), false, key);
    assert.deepEqual(page.given, []);
    assert.equal(page.keyDown('Escape'), true);
    assert.equal(page.document.activeElement, page.typing);
    assert.equal(page.keyDown('Escape'), true);
    assert.deepEqual(page.given, [{ bytes: [27], timeStamp: page.now }], 'Esc at the screen is the program\'s');
  });

  it('starts the program again with Enter after its end, and with no other key', () => {
    const page = listening();
    page.ended = true;
    assert.equal(page.keyDown('a', { code: 'KeyA' }), false);
    assert.equal(page.keyDown('Enter', { repeat: true }), false, 'a held Enter from before the end');
    assert.deepEqual(page.given, []);
    assert.equal(page.keyDown('Enter'), true);
    assert.deepEqual(page.given, ['restart']);
    // In the controls Esc stays there: the screen has nothing to give the keys to.
    page.shape.focus();
    assert.equal(page.keyDown('Escape'), false);
    assert.equal(page.document.activeElement, page.shape);
  });
});
