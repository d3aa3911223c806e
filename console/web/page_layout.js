// The page around the screen: the canvas at the largest whole number of device pixels per
// screen pixel that fits the window (or the PC monitor's 4:3 shape), the touch key bar, and a
// tap that brings up the on-screen keyboard.
(function () {
  'use strict';

  // What the touch key bar's buttons send, in PC codes.
  var kBarKeys = {
    up: [0, 72], down: [0, 80], left: [0, 75], right: [0, 77], pgup: [0, 73], pgdn: [0, 81],
    home: [0, 71], end: [0, 79], enter: [13], esc: [27],
  };

  function fit() {
    var canvas = document.getElementById('screen');
    var shape = document.getElementById('shape');
    var below = document.getElementById('below');
    var ratio = window.devicePixelRatio || 1;
    var width = canvas.width;
    var height = shape.checked ? width * 3 / 4 : canvas.height;
    var roomWidth = document.documentElement.clientWidth * ratio;
    var roomHeight = (window.innerHeight - below.offsetHeight) * ratio;
    var scale = Math.floor(Math.min(roomWidth / width, roomHeight / height));
    // A window smaller than the screen gets it shrunk to fit, no longer crisp.
    if (scale < 1) scale = Math.min(roomWidth / width, roomHeight / height);
    canvas.style.width = (width * scale / ratio) + 'px';
    canvas.style.height = (height * scale / ratio) + 'px';
  }

  function setUpShape() {
    var shape = document.getElementById('shape');
    try {
      shape.checked = localStorage.getItem('screenShape') === '4:3';
    } catch (e) { /* storage may be off; the shape is then not remembered */ }
    shape.addEventListener('change', function () {
      try {
        localStorage.setItem('screenShape', shape.checked ? '4:3' : 'vga');
      } catch (e) { /* as above */ }
      shape.blur();  // keys go to the program, not to the box
      fit();
    });
  }

  function setUpKeyBar() {
    var bar = document.getElementById('keybar');
    var pressedAfterEnd = false;  // not the tap whose key ended the program
    bar.addEventListener('pointerdown', function (event) {
      var button = event.target.closest('button');
      if (!button) return;
      event.preventDefault();  // keep the focus, and the on-screen keyboard, where they are
      pressedAfterEnd = WebConsole.ended();
      if (!pressedAfterEnd) WebConsole.giveKeys(kBarKeys[button.dataset.key]);
    });
    // After the end a tap starts the program again, once the tap is over.
    bar.addEventListener('click', function (event) {
      if (pressedAfterEnd && event.target.closest('button')) WebConsole.restart();
    });
    var touch = window.matchMedia('(pointer: coarse)');
    var show = function () {
      bar.hidden = !touch.matches;
      fit();
    };
    touch.addEventListener('change', show);
    window.addEventListener('touchstart', function () {
      bar.hidden = false;
      fit();
    }, { once: true });
    show();
  }

  // The form's answers are typed: a tap on the screen focuses a hidden input, which brings up
  // the on-screen keyboard; what is typed there reaches the program as keys.
  function setUpTyping() {
    var typing = document.getElementById('typing');
    if (!typing) return;
    document.getElementById('screen').addEventListener('pointerup', function (event) {
      if (event.pointerType !== 'mouse') typing.focus();
    });
    typing.addEventListener('beforeinput', function (event) {
      event.preventDefault();
      if (event.inputType === 'insertText' && event.data) {
        var bytes = [];
        Array.from(event.data).forEach(function (character) {
          var byte = Module._WebUnicodeToCp437(character.codePointAt(0));
          if (byte > 0) bytes.push(byte);
        });
        WebConsole.giveKeys(bytes);
      } else if (event.inputType === 'deleteContentBackward') {
        WebConsole.giveKeys([8]);
      } else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
        WebConsole.giveKeys([13]);
      }
    });
  }

  window.addEventListener('DOMContentLoaded', function () {
    setUpShape();
    setUpKeyBar();
    setUpTyping();
    window.addEventListener('resize', fit);
    fit();
  });
})();
