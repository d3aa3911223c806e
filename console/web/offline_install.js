// Served over HTTP(S), the page names its web app manifest and has the service worker keep both
// pages for use offline (service_worker.js); opened from a file it does neither and needs neither.
(function () {
  'use strict';
  if (!/^https?:$/.test(location.protocol) || !('serviceWorker' in navigator)) return;
  var manifest = document.createElement('link');
  manifest.rel = 'manifest';
  manifest.href = 'manifest.webmanifest';
  document.head.append(manifest);
  // After the load, so that the first frame waits for nothing.
  window.addEventListener('load', function () {
    navigator.serviceWorker.register('service_worker.js').catch(function () {
      /* no worker (private window, blocked): the page works as before, online only */
    });
  });
})();
