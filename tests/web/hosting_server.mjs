// A static server that hosts a folder of pages as hosts and CDNs do: under a folder of the site
// (base, '/qax/'), optionally with a strict Content-Security-Policy on every answer, with pretty
// addresses (a 308 from X.html to X, and X answered with X.html) and with the long-lived caching
// of files that are never meant to change. deploy(folder) puts another folder at the same
// addresses, as a new deploy does; page(path, text) adds a page of the same origin that is not
// of the hosted folder (served with no-cache, as its own host would).
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

export const kStrictPolicy =
  "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'";
export const kImmutable = 'max-age=31536000, immutable';

const kContentTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
};

// options: folder, base ('/'), policy (a CSP, or none), prettyUrls, cacheControl (or none).
export function hostPages(options) {
  const base = options.base || '/';
  let folder = path.resolve(options.folder);
  const others = new Map();
  const requests = [];

  function fileAt(name) {
    const file = path.join(folder, path.normalize(name));
    if (!file.startsWith(folder + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile())
      return null;
    return file;
  }

  function answer(request, response) {
    const pathname = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    requests.push(pathname);
    const headers = {};
    if (options.policy) headers['Content-Security-Policy'] = options.policy;
    if (others.has(pathname)) {
      response.writeHead(200, { ...headers, 'Content-Type': kContentTypes['.html'],
                                'Cache-Control': 'no-cache' });
      response.end(others.get(pathname));
      return;
    }
    if (!pathname.startsWith(base)) {
      response.writeHead(404, headers).end();
      return;
    }
    let name = pathname.slice(base.length);
    if (options.prettyUrls && name.endsWith('.html')) {
      response.writeHead(308, { ...headers, Location: base + name.slice(0, -'.html'.length) });
      response.end();
      return;
    }
    if (name === '') name = 'index.html';
    else if (options.prettyUrls && path.extname(name) === '' && fileAt(`${name}.html`))
      name += '.html';
    const file = fileAt(name);
    if (!file) {
      response.writeHead(404, headers).end();
      return;
    }
    if (options.cacheControl) headers['Cache-Control'] = options.cacheControl;
    headers['Content-Type'] = kContentTypes[path.extname(file)] || 'application/octet-stream';
    response.writeHead(200, headers);
    response.end(fs.readFileSync(file));
  }

  const server = http.createServer(answer);
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const origin = `http://127.0.0.1:${server.address().port}`;
      resolve({
        url: (name = '') => `${origin}${base}${name}`,
        origin,
        requests,
        deploy: (next) => { folder = path.resolve(next); },
        page: (pathname, text) => others.set(pathname, text),
        close: () => new Promise((done) => {
          server.close(done);
          server.closeAllConnections();  // the browser's kept-alive ones too
        }),
      });
    });
  });
}
