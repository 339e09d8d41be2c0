// The page's service worker: after one visit the game starts with no network.
//
// Installing, it keeps every file the page needs in a cache named after the build (the version
// is a hash of the files, stamped in by tools/web/pack_page.py), and the 2x picture set too once
// a page that shows it asks. The page asks for its files with ?build=<version>, and each is
// answered from the cache of that build only, so a page never mixes two builds' files. A new
// build's worker takes over as soon as it has all its files and deletes the old cache; a page of
// the old build then reloads itself (shell.html).
'use strict';
const BUILD = '@BUILD@';
const CACHE = 'tinyvet-' + BUILD;
const FILES = @FILES@;
const DOUBLE_FILES = @DOUBLE_FILES@;

// Revalidated, not fetched again: what the first visit downloaded comes from the HTTP cache.
function keep(cache, names) {
  return cache.addAll(names.map(name => new Request(name, {cache: 'no-cache'})));
}

self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE).then(cache => keep(cache, FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(n => n.startsWith('tinyvet-') && n !== CACHE)
                                    .map(n => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// {cache: 'double'} from a page that shows the 2x set: keep it as well. The answer says when
// everything the page needs is kept.
self.addEventListener('message', event => {
  const wanted = event.data && event.data.build === BUILD && event.data.double ? DOUBLE_FILES : [];
  const reply = what => event.source && event.source.postMessage({offline: what, build: BUILD});
  event.waitUntil(caches.open(CACHE)
    .then(cache => Promise.all(FILES.concat(wanted).map(name => cache.match(name, {ignoreVary: true})))
      .then(found => found.every(Boolean) ? null : keep(cache, FILES.concat(wanted))))
    .then(() => reply('ready'), error => reply('failed: ' + error)));
});

self.addEventListener('fetch', event => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    // The page, whatever its query (?autoplay=1, ?size=...): this build's.
    event.respondWith(caches.open(CACHE)
      .then(cache => cache.match('tinyvet.html', {ignoreVary: true}))
      .then(hit => hit || fetch(request)));
    return;
  }
  const build = url.searchParams.get('build');
  if (build && build !== BUILD) {
    // A page of another build: its own cache while it lasts, never this build's files.
    event.respondWith(caches.has('tinyvet-' + build)
      .then(has => has ? caches.open('tinyvet-' + build).then(cache => cache.match(request, {ignoreVary: true})) : null)
      .then(hit => hit || new Response('another build', {status: 410})));
    return;
  }
  event.respondWith(caches.open(CACHE).then(cache => cache.match(request, {ignoreVary: true}).then(hit => {
    if (hit) return hit;
    return fetch(request).then(response => {
      if (response.ok && build === BUILD) cache.put(request, response.clone());
      return response;
    });
  })));
});
