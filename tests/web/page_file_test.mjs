// The page's file module under node (fake_page.mjs): the status line at the program's end, the
// files it left offered as links to save, and what is said of the end.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { FakePage } from './fake_page.mjs';

function ended(files, code, notice = '') {
  const page = new FakePage({ files });
  const { PageCodes, PageFile } = page.load('page_codes.js', 'page_file.js');
  PageCodes.load();
  const told = PageFile.showEnd('siteapp', code, notice);
  const links = page.status.childNodes.filter((node) => typeof node !== 'string');
  return { status: page.status.textContent, told, links };
}

describe('the page\'s file', () => {
  it('says the end, the exit code and the files left, in the status line and aloud', () => {
    const cases = [
      { files: {}, code: 0,
        status: 'siteapp has ended. Press Enter or tap the screen to start it again.',
        told: 'siteapp has ended. Enter starts it again.' },
      { files: { 'APPLY.TXT': 'Name', saved: null }, code: 2,
        status: 'siteapp has ended with exit code 2; its file: APPLY.TXT. Press Enter or tap the ' +
                'screen to start it again.',
        told: 'siteapp has ended with exit code 2. Its file is a link below the screen: Tab to it. ' +
              'Enter starts it again.' },
      { files: { '.qaxapp': 'Name', 'b.txt': 'x' }, code: 0, notice: 'A new edition is ready.',
        status: 'siteapp has ended; its file: .qaxapp, b.txt (your browser may save it without its ' +
                'leading dot). Press Enter or tap the screen to start it again. A new edition is ready.',
        told: 'siteapp has ended. Its file is a link below the screen: Tab to it. Enter starts it again.' },
    ];
    for (const { files, code, notice, status, told } of cases) {
      const end = ended(files, code, notice);
      assert.equal(end.status, status);
      assert.equal(end.told, told);
    }
  });

  it('offers each file as a link that saves it under its own name, with its bytes', () => {
    const { links } = ended({ '.qaxapp': 'Name: Ada', sub: null }, 0);
    assert.equal(links.length, 1, 'a folder is no file');
    assert.equal(links[0].tagName, 'A');
    assert.equal(links[0].download, '.qaxapp');
    assert.equal(links[0].textContent, '.qaxapp');
    assert.equal(links[0].href, 'blob:kept');
  });

  it('offers nothing where the program has no folder', () => {
    const end = ended(null, 0);
    assert.deepEqual(end.links, []);
    assert.equal(end.told, 'siteapp has ended. Enter starts it again.');
  });
});
