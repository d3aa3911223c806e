// Keeps the blank page's three files and answers them from the kept copies, as the edition's
// worker answers its own.
'use strict';
var kKept = ['index.html', 'blank.css', 'blank.js'];
self.addEventListener('install', function (event) {
  event.waitUntil(caches.open('blank').then(function (cache) {
    return cache.addAll(kKept);
  }).then(function () { return self.skipWaiting(); }));
});
self.addEventListener('activate', function (event) {
  event.waitUntil(self.clients.claim());
});
self.addEventListener('fetch', function (event) {
  var name = new URL(event.request.url).pathname.slice(new URL(self.registration.scope).pathname.length) ||
    'index.html';
  if (kKept.indexOf(name) < 0) return;
  event.respondWith(caches.match(name).then(function (kept) { return kept || fetch(event.request); }));
});
