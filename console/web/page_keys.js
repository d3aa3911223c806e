// Key events turned into PC key codes (asked of the programs' key tables), which of them the
// programs act on, and the way to the page's own controls and back. What a key then does is the
// console's (web_console.js): it listens with handlers for the program's keys, its break and its
// start again.
var PageKeys = (function () {
  'use strict';

  // The browser's key names the PC's key tables know (web_keys.cpp), filled at start.
  var keyIndex = {};
  // Alt with one of these keys gives the scan code of the character it types on a US keyboard.
  var kAltCodeCharacters = {
    Minus: '-', Equal: '=', BracketLeft: '[', BracketRight: ']', Semicolon: ';', Quote: "'",
    Backquote: '`', Backslash: '\\', Comma: ',', Period: '.', Slash: '/',
  };
  // What the programs act on: Enter, Esc, Backspace, Ctrl+C, typed characters, and these moves.
  // Every other key (F keys, Alt and Ctrl with others, Tab) is the browser's.
  var kMoves = ['up', 'down', 'left', 'right', 'home', 'end', 'pgup', 'pgdn'];
  var kReadKeys = { Enter: 'enter', Escape: 'esc', Backspace: 'backspace' };
  var readScanCodes = {};

  function load() {
    for (var i = 0; ; i++) {
      var name = Module._WebKeyName(i);
      if (!name) break;
      keyIndex[UTF8ToString(name)] = i;
    }
    kMoves.forEach(function (move) { readScanCodes[PageCodes.key(move)[1]] = true; });
  }

  // The character a key types on a US keyboard, by its place (event.code), for Alt.
  function usCharacter(code) {
    var match = /^Key([A-Z])$/.exec(code) || /^Digit([0-9])$/.exec(code);
    if (match) return match[1].toLowerCase();
    return kAltCodeCharacters[code] || '';
  }

  // Ctrl+Alt+F takes the keys to the page's controls; no program reads Ctrl+Alt with a letter.
  function isControlsKey(event) {
    return event.ctrlKey && event.altKey && !event.metaKey && event.code === 'KeyF';
  }

  function altGraphHeld(event) {
    return !!(event.getModifierState && event.getModifierState('AltGraph'));
  }

  // The PC key bytes for a key event: an array, 'break', or null for a key the program
  // does not read.
  function pcBytes(event) {
    var key = event.key;
    var ctrl = event.ctrlKey, alt = event.altKey;
    if (event.metaKey) return null;
    if (ctrl && (event.code === 'Pause' || key === 'Pause' || key === 'Cancel' ||
                 key === '\\' || event.code === 'Backslash')) return 'break';
    var chars = Array.from(key);
    if (chars.length === 1 && (altGraphHeld(event) || (!ctrl && !alt))) {
      var byte = Module._WebUnicodeToCp437(chars[0].codePointAt(0));
      return byte > 0 ? [byte] : [];
    }
    if (key in keyIndex) {
      return PageCodes.bytesOf(Module._WebKeyCode(keyIndex[key], event.shiftKey ? 1 : 0,
                                                  alt ? 1 : 0, ctrl ? 1 : 0));
    }
    if (ctrl && !alt) {
      var letter = /^Key([A-Z])$/.exec(event.code);
      var typed = /^[a-z]$/i.test(key) ? key.toUpperCase() : letter && letter[1];
      if (typed) return [typed.charCodeAt(0) - 64];
    }
    if (alt && !ctrl) {
      var scan = Module._WebAltScanCode(usCharacter(event.code).charCodeAt(0) || 0);
      if (scan > 0) return [0, scan];
    }
    return null;
  }

  // Whether the programs act on the key: only those keys are kept from the browser.
  function programReads(event, bytes) {
    if (bytes === 'break') return true;
    if (bytes.length === 2) return bytes[0] === 0 && !!readScanCodes[bytes[1]];
    if (bytes.length !== 1) return false;
    if ((event.ctrlKey || event.altKey) && !altGraphHeld(event))
      return bytes[0] === PageCodes.key('ctrlC')[0];
    if (event.key in kReadKeys) return bytes[0] === PageCodes.key(kReadKeys[event.key])[0];
    return bytes[0] >= 0x20;
  }

  // The page's controls below the screen (the 4:3 box, the key bar, the file's link): while one
  // has the focus, keys work it as on any page, and Esc gives them back to the program.
  function controlHasFocus() {
    var focused = document.activeElement;
    return !!focused && !!focused.closest('#below');
  }

  function focusControls() {
    var controls = Array.from(document.querySelectorAll('#below a, #below input, #below button'))
      .filter(function (control) { return control.offsetParent !== null; });
    if (controls.length > 0) controls[0].focus();
  }

  function giveKeysBack() {
    document.getElementById('typing').focus();
  }

  // handlers: ended() whether the program has ended, keys(bytes, timeStamp) and
  // breakKey(timeStamp) for the program, restart() after its end.
  function listen(handlers) {
    window.addEventListener('keydown', function (event) {
      if (event.isComposing || event.keyCode === 229) return;  // the input method's own keys
      if (isControlsKey(event)) {
        event.preventDefault();
        focusControls();
        return;
      }
      if (controlHasFocus()) {
        if (event.key === 'Escape' && !handlers.ended()) {
          event.preventDefault();
          giveKeysBack();
        }
        return;
      }
      if (handlers.ended()) {
        if (event.key === 'Enter' && !event.repeat) {
          event.preventDefault();
          handlers.restart();
        }
        return;
      }
      var bytes = pcBytes(event);
      if (bytes === null || !programReads(event, bytes)) return;
      event.preventDefault();
      if (bytes === 'break') handlers.breakKey(event.timeStamp);
      else handlers.keys(bytes, event.timeStamp);
    }, true);
  }

  return {
    load: load,
    listen: listen,
    bytes: pcBytes,
    // Whether the program takes the key the event gives.
    taken: function (event) {
      var bytes = pcBytes(event);
      return bytes !== null && programReads(event, bytes);
    },
  };
})();
