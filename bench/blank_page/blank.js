// Paints the canvas once, as the programs' first frame does (putImageData of the whole screen),
// notes when, and has a worker keep the page where there is one to have.
'use strict';
(function () {
  var canvas = document.getElementById('screen');
  var pixels = new ImageData(canvas.width, canvas.height);
  for (var i = 3; i < pixels.data.length; i += 4) pixels.data[i] = 255;
  canvas.getContext('2d').putImageData(pixels, 0, 0);
  window.blankFrameMs = performance.now();
  if (/^https?:$/.test(location.protocol) && 'serviceWorker' in navigator) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('blank_worker.js');
    });
  }
})();
