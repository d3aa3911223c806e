// Keeps the two pages, its manifest and its icon for use offline, and answers from the
// kept copies at once, online too; each answer also asks the server again and keeps what it
// gives, so a new edition shows from the next visit on. (A page asked of the server first,
// through navigation preload, fails to load offline in Firefox ESR 153.)
'use strict';

var kCache = 'qax-report-pages';
var kKept = ['index.html', 'siteapp.html', 'manifest.webmanifest', 'icon.svg'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(kCache).then(function (cache) {
    return cache.addAll(kKept);
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  var url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin) return;
  // The folder itself is the issue.
  var key = url.pathname.endsWith('/') ? new URL('index.html', url).href : url.origin + url.pathname;
  event.respondWith(caches.open(kCache).then(function (cache) {
    var fresh = fetch(request).then(function (response) {
      if (response.ok) cache.put(key, response.clone());
      return response;
    });
    return cache.match(key).then(function (kept) {
      if (!kept) return fresh;
      event.waitUntil(fresh.catch(function () { /* offline: the kept copy serves */ }));
      return kept;
    });
  }));
});
