// Serves the web build (dist/web) over HTTP with the right types for wasm and packed data.
// Usage: node tools/serve_web.mjs [DIR] [--port N] [--host ADDR]
//   --host 0.0.0.0 makes it reachable from the local network (open it on a phone).
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.json': 'application/json',
  '.png': 'image/png', '.css': 'text/css', '.ico': 'image/x-icon',
};

/** Starts a server for `root`; resolves to the http.Server once listening. */
export function serve(root, { port = 8080, host = '127.0.0.1' } = {}) {
  const base = path.resolve(root);
  const server = http.createServer((req, res) => {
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
      res.writeHead(200, {
        'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
        'Content-Length': st.size,
        'Cache-Control': 'no-cache',
      });
      fs.createReadStream(file).pipe(res);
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
