// The program's own codes and words, by name, as the programs are built with them: the PC key
// codes the page sends or looks for (dom_keys.h) and what the page says of the program
// (page_phrases.h). Asked of the module once it has started; until then there are none.
var PageCodes = (function () {
  'use strict';

  var kExtendedFlag = 0x100;  // a code with this bit is 0 and then the scan code in the low byte
  var keys = {};
  var phrases = {};

  function load() {
    var name, i;
    for (i = 0; (name = Module._WebPageKeyName(i)); i++)
      keys[UTF8ToString(name)] = bytesOf(Module._WebPageKeyCode(i));
    for (i = 0; (name = Module._WebPhraseName(i)); i++)
      phrases[UTF8ToString(name)] = UTF8ToString(Module._WebPhraseText(i));
  }

  // A PC code from the key tables: [], [byte] or [0, scan code].
  function bytesOf(code) {
    if (code < 0) return [];
    return code & kExtendedFlag ? [0, code & 0xFF] : [code];
  }

  return {
    load: load,
    bytesOf: bytesOf,
    // The key bytes of a named key (enter, esc, up, pgdn...): a new array each time.
    key: function (name) { return (keys[name] || []).slice(); },
    phrase: function (name) { return phrases[name] || ''; },
  };
})();
