// The page's service worker: after one visit the game starts with no network.
//
// Installing, it keeps every file the page needs in a cache named after the build (the version
// is a hash of the files, stamped in by tools/web/pack_page.py), and the 2x picture set too once
// a page that shows it asks; what the first visit already downloaded is not downloaded again
// (the page puts the packages it fetched in that cache itself; the rest comes from the
// browser's HTTP cache, see keep). The page asks for its files with ?build=<version>, and each is
// answered from the cache of that build only, so a page never mixes two builds' files.
//
// A new build's worker takes over as soon as it has all its files: it answers every page from
// then on, the pages of the old build from the old build's cache. Each page says which build it
// runs (a message at its start and whenever its worker changes); the answer tells a page of an
// old build that a new one is in, and it reloads itself into it (shell.html). A cache is deleted
// only when every open page is known to run another build, so no running page loses its files.
'use strict';
const BUILD = '@BUILD@';
const CACHE = 'tinyvet-' + BUILD;
const FILES = @FILES@;
const DOUBLE_FILES = @DOUBLE_FILES@;

// The build each open page said it runs, by client id (forgotten when the worker stops; until
// the pages say it again, nothing is deleted).
const pageBuilds = new Map();

// What the first visit downloaded is not downloaded again. A file named with its build
// (?build=<version>) has the same bytes for ever, and the page had it in moments ago, so the copy
// in the browser's HTTP cache is taken as it is, with no request at all (where the browser kept
// none, it is fetched); the page and its icons, named without a build, are revalidated (the
// server answers 304 when they did not change). Nothing is kept unless every file came.
function keep(cache, names) {
  return cache.addAll(names.map(name =>
    new Request(name, {cache: name.includes('?build=') ? 'force-cache' : 'no-cache'})));
}

// Keeps those of NAMES that are not in the cache yet (the page may have put some there itself).
function keepMissing(cache, names) {
  return Promise.all(names.map(name => cache.match(name, {ignoreVary: true})))
    .then(found => keep(cache, names.filter((name, i) => !found[i])));
}

// Deletes the caches of the builds no open page runs, once every open page has said its build.
function forgetOldBuilds() {
  return self.clients.matchAll({type: 'window', includeUncontrolled: true}).then(pages => {
    const open = new Set(pages.map(p => p.id));
    for (const id of pageBuilds.keys()) if (!open.has(id)) pageBuilds.delete(id);
    if (pages.some(p => !pageBuilds.has(p.id))) return null;
    const used = new Set([CACHE, ...[...pageBuilds.values()].map(b => 'tinyvet-' + b)]);
    return caches.keys().then(names => Promise.all(
      names.filter(n => n.startsWith('tinyvet-') && !used.has(n)).map(n => caches.delete(n))));
  });
}

self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE).then(cache => keepMissing(cache, FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(self.clients.claim().then(forgetOldBuilds));
});

// {build, double} from a page: the build it runs, and whether it shows the 2x set (kept as
// well then). The answer names this worker's build and says when everything the page needs is
// kept; a page of another build only learns that a new build is in.
self.addEventListener('message', event => {
  const page = event.source;
  const build = event.data && event.data.build;
  if (page && build) pageBuilds.set(page.id, build);
  const reply = what => page && page.postMessage({offline: what, build: BUILD});
  if (build !== BUILD) {
    reply('another build');
    event.waitUntil(forgetOldBuilds());
    return;
  }
  // Only what is not kept yet (the 2x set, the first time a page shows it).
  event.waitUntil(caches.open(CACHE)
    .then(cache => keepMissing(cache, FILES.concat(event.data.double ? DOUBLE_FILES : [])))
    .then(() => reply('ready'), error => reply('failed: ' + error))
    .then(forgetOldBuilds));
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
