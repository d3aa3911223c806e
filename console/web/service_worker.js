// Keeps the two pages, its manifest and its icon for use offline. A page is asked of the
// server first, through navigation preload (the request leaves while this worker starts, so an
// online visit waits no longer than without it), and kept; without the server the kept copy
// answers. Where a browser has no navigation preload, and for the manifest and the icon, the
// kept copy answers at once and the server's answer is kept for the next visit.
'use strict';

var kCache = 'qax-report-pages';
var kKept = ['index.html', 'siteapp.html', 'manifest.webmanifest', 'icon.svg'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(kCache).then(function (cache) {
    return cache.addAll(kKept);
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  var preload = self.registration.navigationPreload;
  event.waitUntil(Promise.all([preload ? preload.enable() : null, self.clients.claim()]));
});

function keep(cache, key, response) {
  if (response && response.ok) cache.put(key, response.clone());
  return response;
}

self.addEventListener('fetch', function (event) {
  var request = event.request;
  var url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin) return;
  // The folder itself is the issue.
  var key = url.pathname.endsWith('/') ? new URL('index.html', url).href : url.origin + url.pathname;
  var preloaded = request.mode === 'navigate' && self.registration.navigationPreload ?
    event.preloadResponse : null;
  event.respondWith(caches.open(kCache).then(function (cache) {
    if (preloaded) {
      var answer = preloaded.then(function (response) { return response || fetch(request); })
        .then(function (response) { return keep(cache, key, response); });
      return answer.catch(function () {
        return cache.match(key).then(function (kept) { return kept || Response.error(); });
      });
    }
    var fresh = fetch(request).then(function (response) { return keep(cache, key, response); });
    return cache.match(key).then(function (kept) {
      if (!kept) return fresh;
      event.waitUntil(fresh.catch(function () { /* offline: the kept copy serves */ }));
      return kept;
    });
  }));
});
