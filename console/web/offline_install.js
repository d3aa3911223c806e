// Served over HTTP(S), the page names its web app manifest and has the service worker keep the
// edition for use offline (service_worker.js); opened from a file it does neither and needs
// neither. When a newer edition's worker takes over, the reader is told once, politely.
(function () {
  'use strict';
  if (!/^https?:$/.test(location.protocol) || !('serviceWorker' in navigator)) return;
  var kNewEdition = 'A new edition is ready: reload to read it.';
  var manifest = document.createElement('link');
  manifest.rel = 'manifest';
  manifest.href = 'manifest.webmanifest';
  document.head.append(manifest);
  // A page answered by a worker is of that worker's edition, and a page whose program could not
  // start is of none worth keeping: either is behind a worker that takes over later.
  var behind = navigator.serviceWorker.controller !== null;
  var takenOver = false;
  var told = false;
  function tellIfBehind() {
    if (told || !behind || !takenOver) return;
    told = true;
    WebConsole.notify(kNewEdition);
  }
  Module.onAbort = function () {
    behind = true;
    tellIfBehind();
  };
  navigator.serviceWorker.addEventListener('controllerchange', function () {
    takenOver = true;
    tellIfBehind();
  });
  // After the load, so that the first frame waits for nothing.
  window.addEventListener('load', function () {
    navigator.serviceWorker.register('service_worker.js', { updateViaCache: 'none' })
      .catch(function () {
        /* no worker (private window, blocked): the page works as before, online only */
      });
  });
})();
