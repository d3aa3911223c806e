// The page's codes module under node (fake_page.mjs): the keys the page names give the bytes the
// browser's keys of those names give in the PC's key tables, and the page's words are the
// programs' own.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { FakePage, keyTable, plain } from './fake_page.mjs';

function loadedCodes() {
  const { PageCodes } = new FakePage().load('page_codes.js');
  PageCodes.load();
  return PageCodes;
}

describe('the page\'s codes', () => {
  it('gives each named key the bytes of the browser\'s key of that name', () => {
    const codes = loadedCodes();
    const t = keyTable();
    const plainScan = (key) => [0, t.extended.find((row) => row.key === key).plain];
    const cases = [
      ['up', plainScan('ArrowUp')], ['down', plainScan('ArrowDown')],
      ['left', plainScan('ArrowLeft')], ['right', plainScan('ArrowRight')],
      ['home', plainScan('Home')], ['end', plainScan('End')], ['pgup', plainScan('PageUp')],
      ['pgdn', plainScan('PageDown')], ['enter', [t.control.enter]], ['esc', [t.control.esc]],
      ['backspace', [t.control.backspace]], ['ctrlC', ['C'.charCodeAt(0) - 64]],
    ];
    assert.deepEqual(Object.keys(t.page).sort(), cases.map(([name]) => name).sort(),
                     'every key the page names is here');
    for (const [name, want] of cases) assert.deepEqual(plain(codes.key(name)), want, name);
  });

  it('gives no bytes for a name it does not know, and a copy the caller may change', () => {
    const codes = loadedCodes();
    assert.deepEqual(plain(codes.key('F13')), []);
    codes.key('up').push(1);
    assert.deepEqual(plain(codes.key('up')), [0, 72]);
  });

  it('has every one of the page\'s words, as the programs are built with them', () => {
    const codes = loadedCodes();
    for (const [name, text] of Object.entries(keyTable().phrases))
      assert.equal(codes.phrase(name), text, name);
    assert.equal(codes.phrase('again'), ', again');
  });
});
