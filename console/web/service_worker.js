// Keeps one edition of the issue (its pages, scripts, modules, style, manifest and icon) for use
// offline and answers its files from the kept copies at once, online too. Nothing else in the
// worker's folder is touched: an origin's other pages go to the network as if it were not there.
// The build stamps this file with the edition (stamp_edition.cmake), so a new deploy is a new
// worker: the browser fetches it past the HTTP cache on each visit, it fetches the new files past
// the HTTP cache too, checks each against its digest, and takes over only when all are right; the
// page then says a new edition is ready (offline_install.js).
'use strict';

var kEdition = '@EDITION@';
var kKept = '@KEPT@'.split(' ');
var kDigests = '@DIGESTS@'.split(' ');
var kCachePrefix = 'qax-report-';
var kCache = kCachePrefix + kEdition;
var kPageSuffix = '.html';

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), function (byte) {
    return byte.toString(16).padStart(2, '0');
  }).join('');
}

// A fresh copy of a kept file, from the server itself (past the HTTP cache, which may hold an
// older edition for a year), checked against the edition's digest. A host that answers a.html
// with a redirect to a gets the copy stored as a plain answer: a response marked as redirected
// fails every later navigation it answers in Chromium.
function fetchKept(name, digest) {
  return fetch(new Request(name, { cache: 'no-cache' })).then(function (response) {
    if (!response.ok) throw new Error(name + ': ' + response.status);
    return response.arrayBuffer().then(function (body) {
      return crypto.subtle.digest('SHA-256', body).then(function (sum) {
        if (hex(sum) !== digest) throw new Error(name + ' is not of this edition');
        var headers = new Headers(response.headers);
        // The body is kept as it was decoded.
        headers.delete('Content-Encoding');
        headers.delete('Content-Length');
        return new Response(body, { status: response.status, statusText: response.statusText,
                                    headers: headers });
      });
    });
  });
}

// A deploy caught half done, or broken, fails here and the edition kept before stays in use;
// the browser tries again on the next visit.
self.addEventListener('install', function (event) {
  event.waitUntil(Promise.all(kKept.map(function (name, i) {
    return fetchKept(name, kDigests[i]);
  })).then(function (copies) {
    return caches.open(kCache).then(function (cache) {
      return Promise.all(copies.map(function (copy, i) { return cache.put(kKept[i], copy); }));
    });
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.startsWith(kCachePrefix) && name !== kCache;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

// The kept file a request names, or '' for any other: the folder itself is the issue, and a
// host's pretty address (siteapp for siteapp.html) is its page.
function keptName(request) {
  if (request.method !== 'GET') return '';
  var url = new URL(request.url);
  var scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return '';
  var name = decodeURIComponent(url.pathname.slice(scope.pathname.length));
  if (name === '' || name.endsWith('/')) name += 'index' + kPageSuffix;
  if (kKept.indexOf(name) >= 0) return name;
  if (kKept.indexOf(name + kPageSuffix) >= 0) return name + kPageSuffix;
  return '';
}

self.addEventListener('fetch', function (event) {
  var name = keptName(event.request);
  if (!name) return;
  event.respondWith(caches.open(kCache).then(function (cache) {
    return cache.match(name);
  }).then(function (kept) {
    return kept || fetch(event.request);
  }));
});
