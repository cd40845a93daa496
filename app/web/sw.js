// The page's offline cache. tools/package_web.py fills in the build's content hash and the
// files every visit needs, so each build caches under a name of its own: a new build installs
// beside the old one, carries over the asset files that did not change (their addresses carry
// their own hashes), then removes the old cache once it takes over.
const VERSION = '__GLOOP_VERSION__';
const CACHE = 'gloop-' + VERSION;
const CORE = __GLOOP_CORE__;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Through the HTTP cache: the server marks every file no-cache with a validator, so this
    // revalidates what the page just fetched (a 304) instead of downloading it twice.
    await cache.addAll(CORE);
    const listing = await (await cache.match('assets.json')).json();
    const wanted = new Set(listing.files.map((f) => new URL(f.url, self.registration.scope).href));
    for (const name of await caches.keys()) {
      if (name === CACHE || !name.startsWith('gloop-')) continue;
      const old = await caches.open(name);
      for (const request of await old.keys()) {
        if (!wanted.has(request.url) || (await cache.match(request))) continue;
        const response = await old.match(request);
        if (response) await cache.put(request, response);
      }
    }
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('gloop-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(request);
    if (hit) return hit;
    // The page under any query (?scene=...) is the one cached page.
    if (request.mode === 'navigate') {
      const page = await cache.match('index.html');
      if (page) return page;
    }
    const response = await fetch(request);
    // Asset files fetched in the background are kept as they arrive, so that once the
    // download has finished every scene opens offline.
    if (response.ok && url.pathname.includes('/assets/') && url.search) await cache.put(request, response.clone());
    return response;
  })());
});
