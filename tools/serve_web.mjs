// Serves the web build (dist/web) over HTTP as a real static server does: the right types for
// wasm and packed data, compressed responses (brotli or gzip, as the browser accepts) for the
// files that shrink, and validators (ETag, Last-Modified) so that a reload costs a 304.
// Usage: node tools/serve_web.mjs [DIR] [--port N] [--host ADDR]
//   --host 0.0.0.0 makes it reachable from the local network (open it on a phone).
import crypto from 'node:crypto';
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { pathToFileURL } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.wav': 'audio/wav', '.ttf': 'font/ttf',
  '.txt': 'text/plain; charset=utf-8', '.css': 'text/css', '.ico': 'image/x-icon',
};
// PNGs are compressed already; everything else here shrinks.
const kCompressible = new Set(['.html', '.js', '.mjs', '.wasm', '.data', '.json', '.webmanifest', '.wav', '.ttf',
                               '.txt', '.css']);

/**
 * Picks the encoding for an Accept-Encoding header: brotli, then gzip, else none. q=0 refuses
 * one; "*" accepts any not named.
 */
export function chooseEncoding(header) {
  const accepted = new Map();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    if (!name) continue;
    let q = 1;
    for (const p of params) {
      const m = p.trim().match(/^q=([0-9.]+)$/);
      if (m) q = Number(m[1]);
    }
    accepted.set(name, q);
  }
  const ok = (name) => (accepted.has(name) ? accepted.get(name) > 0 : accepted.has('*') && accepted.get('*') > 0);
  if (ok('br')) return 'br';
  if (ok('gzip')) return 'gzip';
  return 'identity';
}

// Compressed bodies are made once per file version (its size and time) and kept in memory.
const cache = new Map();
function body(file, st, encoding) {
  const key = `${file}|${st.size}|${st.mtimeMs}|${encoding}`;
  let entry = cache.get(key);
  if (!entry) {
    const raw = fs.readFileSync(file);
    const data = encoding === 'br' ? zlib.brotliCompressSync(raw, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 9 } })
               : encoding === 'gzip' ? zlib.gzipSync(raw, { level: 9 }) : raw;
    // Strong validator of the bytes sent: one per encoding, as RFC 9110 asks.
    const etag = `"${crypto.createHash('sha256').update(raw).digest('base64url').slice(0, 22)}${encoding === 'identity' ? '' : '-' + encoding}"`;
    entry = { data, etag };
    cache.set(key, entry);
  }
  return entry;
}

function matches(ifNoneMatch, etag) {
  if (!ifNoneMatch) return false;
  if (ifNoneMatch.trim() === '*') return true;
  return ifNoneMatch.split(',').some((t) => t.trim().replace(/^W\//, '') === etag);
}

/** Starts a server for `root`; resolves to the http.Server once listening. */
export function serve(root, { port = 8080, host = '127.0.0.1' } = {}) {
  const base = path.resolve(root);
  const server = http.createServer((req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    let rel = null;
    try {
      rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {}
    // A NUL would make fs throw out of the handler and take the whole server down.
    if (rel === null || rel.includes('\0')) {
      res.writeHead(400).end('bad request');
      return;
    }
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.resolve(base, '.' + rel);
    // Nothing outside the served folder, however the path is spelled.
    if (file !== base && !file.startsWith(base + path.sep)) {
      res.writeHead(403).end('forbidden');
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
        return;
      }
      const ext = path.extname(file);
      const encoding = kCompressible.has(ext) ? chooseEncoding(req.headers['accept-encoding']) : 'identity';
      let entry;
      try {
        entry = body(file, st, encoding);
      } catch {
        res.writeHead(500).end('unreadable');
        return;
      }
      const headers = {
        'Content-Type': kTypes[ext] || 'application/octet-stream',
        ETag: entry.etag,
        'Last-Modified': st.mtime.toUTCString(),
        // Always revalidate: the service worker keeps the offline copy, and a changed file is
        // seen at once.
        'Cache-Control': 'no-cache',
        Vary: 'Accept-Encoding',
      };
      if (matches(req.headers['if-none-match'], entry.etag)) {
        res.writeHead(304, headers).end();
        return;
      }
      if (encoding !== 'identity') headers['Content-Encoding'] = encoding;
      headers['Content-Length'] = entry.data.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : entry.data);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const args = process.argv.slice(2);
  let root = 'dist/web', port = 8080, host = '127.0.0.1';
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--port') port = Number(args[++i]);
    else if (args[i] === '--host') host = args[++i];
    else root = args[i];
  }
  if (!fs.existsSync(path.join(root, 'index.html'))) {
    console.error(`serve: ${root}/index.html is missing; run 'make web' first`);
    process.exit(1);
  }
  serve(root, { port, host }).then(() => {
    console.log(`Gloop is served at http://localhost:${port}/`);
    if (host === '0.0.0.0') {
      for (const list of Object.values(os.networkInterfaces()))
        for (const a of list || []) if (a.family === 'IPv4' && !a.internal) console.log(`  on the local network: http://${a.address}:${port}/`);
    } else {
      console.log('  (LAN=1 makes it reachable from a phone on the same network)');
    }
  }, (e) => {
    console.error(`serve: ${e.message}`);
    process.exit(1);
  });
}
