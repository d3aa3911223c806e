// The page around the screen: the canvas sized and placed in whole device pixels (the largest
// whole number of them per screen pixel that fits, or filling the window, in the VGA's shape or
// the PC monitor's 4:3, and on a touch screen as large as fits), the touch key bar, the field
// that takes the keys with its input methods, and the question before leaving a form half filled.
(function () {
  'use strict';

  var touch = window.matchMedia('(pointer: coarse)');
  var kSettleMs = [1000, 3000];  // for a screen reader to be done with a newly active window
  var kRefocusMs = 200;
  var touched = false;  // a touch seen: a touch screen, whatever the pointer query says

  function onTouchScreen() {
    return touched || touch.matches;
  }

  // Whether a length of device pixels is a whole number of 64ths of a CSS pixel, the unit
  // engines lay pages out in: only then is it drawn to the device pixel everywhere.
  function exactInCss(devicePixels, ratio) {
    var units = devicePixels / ratio * 64;
    return Math.abs(units - Math.round(units)) < 1e-6;
  }

  // The screen's size in device pixels for a room of roomWidth x roomHeight CSS pixels. Its scale
  // is chosen in CSS pixels, so that a browser zoom (more device pixels to a CSS pixel, fewer CSS
  // pixels across) enlarges it: a whole number of CSS pixels per screen pixel where that fits,
  // shown as the smallest whole number of device pixels at least that large when the room has
  // them, for square blocks; else that many CSS pixels in whole device pixels, pixelated. A zoom
  // never makes it smaller in CSS pixels while it fits. A room smaller than the screen, a phone
  // (its window cannot grow), Fill and 4:3 (which stretches the lines unevenly anyway) use all
  // the room there is.
  function screenSize(width, height, roomWidth, roomHeight, fourThree, fill, ratio) {
    var shownHeight = fourThree ? width * 3 / 4 : height;
    var cssScale = Math.min(roomWidth / width, roomHeight / shownHeight);
    var scale = cssScale * ratio;  // device pixels per screen pixel
    if (cssScale >= 1 && !fourThree && !fill && !onTouchScreen()) {
      var least = Math.floor(cssScale + 1e-9) * ratio;
      var fits = Math.floor(cssScale * ratio + 1e-9);
      var block = Math.ceil(least - 1e-9);
      scale = block <= fits ? block : least;
      for (var k = block; k <= fits; k++) {
        if (exactInCss(width * k, ratio) && exactInCss(height * k, ratio)) {
          scale = k;
          break;
        }
      }
    }
    return { width: Math.floor(width * scale + 1e-6), height: Math.floor(shownHeight * scale + 1e-6) };
  }

  // The smallest whole number of CSS pixels that is a whole number of device pixels: a box
  // placed on a multiple of it starts on a device pixel in every engine.
  function wholeStep(ratio) {
    for (var step = 1; step <= 64; step++) {
      if (Math.abs(step * ratio - Math.round(step * ratio)) < 1e-6) return step;
    }
    return 1;
  }

  // CSS lengths are kept in 64ths of a pixel: rounding up keeps the far edge on its device pixel.
  function cssLength(devicePixels, ratio) {
    return Math.ceil(devicePixels / ratio * 64) / 64;
  }

  function fit() {
    var canvas = document.getElementById('screen');
    var room = document.getElementById('room').getBoundingClientRect();
    var ratio = window.devicePixelRatio || 1;
    var roomWidth = Math.floor(room.width * ratio), roomHeight = Math.floor(room.height * ratio);
    var size = screenSize(canvas.width, canvas.height, room.width, room.height,
                          document.getElementById('shape').checked,
                          document.getElementById('fill').checked, ratio);
    var step = wholeStep(ratio);
    var place = function (start, roomLength, length) {
      return Math.max(0, Math.floor((start + (roomLength - length) / 2 / ratio) / step) * step);
    };
    // Placed in the page, which scrolls when a short window puts the controls below the screen.
    canvas.style.left = place(room.left + window.scrollX, roomWidth, size.width) + 'px';
    // Upright on a phone the room is far taller than the screen: the screen goes to its top, by
    // the thumb's reach of the key bar rather than in the middle of the empty space.
    var top = onTouchScreen() ? Math.ceil(room.top / step) * step
                              : place(room.top + window.scrollY, roomHeight, size.height);
    canvas.style.top = top + 'px';
    canvas.style.width = cssLength(size.width, ratio) + 'px';
    canvas.style.height = cssLength(size.height, ratio) + 'px';
    canvas.classList.add('placed');
  }

  // A new device pixel ratio (a zoom, another screen) does not always resize the window.
  function watchRatio() {
    var query = window.matchMedia('(resolution: ' + window.devicePixelRatio + 'dppx)');
    query.addEventListener('change', function () {
      fit();
      watchRatio();
    }, { once: true });
  }

  // A choice of the screen's shape or size, remembered from page to page under key.
  function setUpChoice(id, key, onValue, offValue) {
    var box = document.getElementById(id);
    try {
      box.checked = localStorage.getItem(key) === onValue;
    } catch (e) { /* storage may be off; the choice is then not remembered */ }
    box.addEventListener('change', function () {
      try {
        localStorage.setItem(key, box.checked ? onValue : offValue);
      } catch (e) { /* as above */ }
      // After a click the keys go back to the program; from the keyboard the focus stays.
      if (!box.matches(':focus-visible')) {
        document.getElementById('typing').focus();
      }
      fit();
    });
  }

  // An on-screen keyboard covers the bottom of the window without resizing it (only the visual
  // viewport shrinks): the page is made as tall as what is still seen, so that the key bar and
  // the controls sit above the keyboard and the screen fits what is left.
  function fitVisibleArea() {
    var seen = window.visualViewport;
    var main = document.querySelector('main');
    var height = onTouchScreen() && seen ? seen.offsetTop + seen.height : 0;
    main.style.height = height > 0 && height < window.innerHeight - 1 ? height + 'px' : '';
    fit();
  }

  // Each button sends the key its data-key names, in the PC's codes (dom_keys.h).
  function setUpKeyBar() {
    var bar = document.getElementById('keybar');
    var pressedAfterEnd = false;  // not the tap whose key ended the program
    bar.addEventListener('pointerdown', function (event) {
      var button = event.target.closest('button');
      if (!button) return;
      event.preventDefault();  // keep the focus, and the on-screen keyboard, where they are
      pressedAfterEnd = WebConsole.ended();
      if (!pressedAfterEnd) WebConsole.giveKeys(WebConsole.keyCodes(button.dataset.key));
    });
    // After the end a tap starts the program again, once the tap is over.
    bar.addEventListener('click', function (event) {
      var button = event.target.closest('button');
      if (!button) return;
      if (pressedAfterEnd) WebConsole.restart();
      else if (event.detail === 0)  // keyboard
        WebConsole.giveKeys(WebConsole.keyCodes(button.dataset.key));
    });
    var show = function () {
      bar.hidden = !onTouchScreen();
      document.documentElement.classList.toggle('touch', onTouchScreen());
      fitVisibleArea();
    };
    if (window.visualViewport) {
      window.visualViewport.addEventListener('resize', fitVisibleArea);
      window.visualViewport.addEventListener('scroll', fitVisibleArea);
    }
    touch.addEventListener('change', show);
    window.addEventListener('touchstart', function () {
      touched = true;
      show();
    }, { once: true, capture: true });
    show();
  }

  function giveText(text) {
    var bytes = [];
    Array.from(text).forEach(function (character) {
      var byte = Module._WebUnicodeToCp437(character.codePointAt(0));
      if (byte > 0) bytes.push(byte);
    });
    if (bytes.length > 0) WebConsole.giveKeys(bytes);
  }

  // Orca goes back to its reading mode, even in a text field, when Firefox's window is activated
  // or its application object is replaced (both happen just after a first load), and comes back
  // to focus mode only when the focus lands on the field again: the focus goes off the field and,
  // a moment later, back, 1 s and 3 s after the load while no key has been pressed, and 1 s after
  // the window takes the focus. Only while the field has the focus, and never after a pointer
  // or a touch: a reader who taps or clicks is no screen reader's, and a blur would close a
  // phone's on-screen keyboard under the finger.
  // A key pressed since a move was planned means the reader is at the keys already (and a
  // screen reader in focus mode): the move is left out; one pressed while the field is let go
  // puts the focus back at once.
  function focusAgainAfterLoad(typing) {
    var pointed = false;
    var pressedAt = -Infinity;
    var letGo = false;
    var focusAgain = function (plannedAt) {
      if (pointed || pressedAt >= plannedAt || document.activeElement !== typing) return;
      typing.blur();
      letGo = true;
      setTimeout(function () {
        letGo = false;
        if (!pointed && document.activeElement === document.body) typing.focus();
      }, kRefocusMs);
    };
    ['pointerdown', 'touchstart', 'mousedown'].forEach(function (type) {
      window.addEventListener(type, function () { pointed = true; }, { capture: true, once: true });
    });
    window.addEventListener('keydown', function () {
      pressedAt = performance.now();
      if (letGo && document.activeElement === document.body) typing.focus();
    }, true);
    window.addEventListener('load', function () {
      kSettleMs.forEach(function (ms) {
        setTimeout(function () { focusAgain(0); }, ms);  // any key since the page began
      });
    });
    window.addEventListener('focus', function () {
      var plannedAt = performance.now();
      setTimeout(function () { focusAgain(plannedAt); }, kSettleMs[0]);
    });
  }

  // The keys are typed into a hidden field, on both pages: a text field is what every screen
  // reader hands keys to, and gives them back to whenever the focus lands there again. The keys
  // the program reads are taken on keydown (web_console.js); text that comes without one (input
  // methods, compose keys, an on-screen keyboard) reaches the program from here, and the field
  // stays empty. A tap on the screen focuses it; the form's brings up the on-screen keyboard,
  // the none (inputmode none: its key bar has the keys it reads).
  function setUpTyping() {
    var typing = document.getElementById('typing');
    var room = document.getElementById('room');
    var typed = typing.inputMode !== 'none';
    // A tap's pointer press and the mouse press browsers make of it would take the focus away.
    room.addEventListener('pointerdown', function (event) {
      if (event.pointerType !== 'mouse') event.preventDefault();
    });
    room.addEventListener('mousedown', function (event) { event.preventDefault(); });
    room.addEventListener('pointerup', function () { typing.focus(); });
    // The keys back on the screen: bring it back into sight in a page scrolled to the controls.
    typing.addEventListener('focus', function () { window.scrollTo(0, 0); });
    typing.addEventListener('beforeinput', function (event) {
      if (event.isComposing || /Composition/.test(event.inputType)) return;  // at its end
      event.preventDefault();
      if (event.inputType === 'insertText' && event.data) giveText(event.data);
      else if (event.inputType === 'deleteContentBackward')
        WebConsole.giveKeys(WebConsole.keyCodes('backspace'));
      else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph')
        WebConsole.giveKeys(WebConsole.keyCodes('enter'));
    });
    // Text that came without a cancellable beforeinput (some on-screen keyboards) is in the field.
    var composing = false;
    typing.addEventListener('input', function (event) {
      if (composing || event.isComposing || !typing.value) return;
      giveText(typing.value);
      typing.value = '';
    });
    typing.addEventListener('compositionstart', function () { composing = true; });
    typing.addEventListener('compositionend', function (event) {
      composing = false;
      typing.value = '';
      giveText(event.data || '');
    });
    // On a touch screen the form's field waits for a tap: focused at load it would cover half
    // the screen with the keyboard before the reader has seen the form.
    if (!typed || !onTouchScreen()) typing.focus();
    focusAgainAfterLoad(typing);
    if (!typed) return;
    // Half filled means something typed: Enter alone only walks past empty answers.
    var typedText = false;
    window.addEventListener('keydown', function (event) {
      if (Array.from(event.key).length === 1 && WebConsole.keyTaken(event)) typedText = true;
    }, true);
    typing.addEventListener('beforeinput', function (event) {
      if (event.data) typedText = true;
    }, true);
    window.addEventListener('beforeunload', function (event) {
      if (!typedText || !WebConsole.busy()) return;
      event.preventDefault();
      event.returnValue = '';  // older browsers ask only when this is set
    });
  }

  // The place the program reports (the menu and its highlighted entry, the question), written
  // out for forced colours; the live line already says it, so it is hidden from readers.
  function showPlace(reported) {
    var line = document.getElementById('place');
    if (!reported || !reported.entry) {
      line.textContent = '';
      return;
    }
    var mark = document.createElement('mark');
    mark.textContent = reported.entry;
    line.replaceChildren(reported.title ? reported.title + ': ' : '', mark);
  }

  window.addEventListener('DOMContentLoaded', function () {
    WebConsole.onFrame(showPlace);
    setUpChoice('shape', 'screenShape', '4:3', 'vga');
    setUpChoice('fill', 'screenSize', 'fill', 'whole');
    setUpKeyBar();
    setUpTyping();
    window.addEventListener('resize', fit);
    watchRatio();
    fit();
  });
})();
