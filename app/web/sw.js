// The site's service worker: it keeps a copy of every file of the site, so that a visit
// without the network still opens the presentation. The network comes first (a rebuilt
// site is seen at once) and each answer it gives refreshes the copy; without it the copy
// answers. Kept answers carry their headers, the cross-origin isolation ones with them,
// which the program's threads need.
'use strict';
// The one name of the site's copy: a new name, for a site whose files change in kind,
// lets the old copy go.
const CACHE = 'wellnote-site-1';
// The site's files, from cmake/web.cmake, which writes them in as the site is built.
const SITE = ['./', @OMBREL_WEB_FILES@];

self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(SITE)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
                    .then(names => Promise.all(names.filter(name => name !== CACHE).map(name => caches.delete(name))))
                    .then(() => self.clients.claim()));
});

// GET answers are kept; a HEAD (the page asks for its files' presence so) is answered
// from the kept GET without the network.
self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET' && request.method !== 'HEAD')
    return;
  if (new URL(request.url).origin !== self.location.origin)
    return;
  event.respondWith(fetch(request).then(
    response => {
      if (request.method === 'GET' && response.ok) {
        const copy = response.clone();
        event.waitUntil(caches.open(CACHE).then(cache => cache.put(request, copy)));
      }
      return response;
    },
    failure => caches.match(request, {ignoreMethod: true, ignoreSearch: true}).then(kept => {
      if (!kept)
        throw failure;
      return request.method === 'HEAD' ? new Response(null, {status: kept.status, statusText: kept.statusText,
                                                              headers: kept.headers}) : kept;
    })));
});
