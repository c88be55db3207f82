// A small HTTP server on 127.0.0.1 for the browser tests: it serves a shop's upload folder, runs the order scripts
// of the list's cgi-bin folder with real perl as CGI programs, and records what is posted to /record.
'use strict';
const http = require('node:http');
const fs = require('node:fs');
const path = require('node:path');
const { spawn } = require('node:child_process');

// Pages are labelled with the charset a server option gives (a host that labels every page UTF-8, say).
const types = (charset) => ({ '.html': `text/html; charset=${charset}`, '.htm': `text/html; charset=${charset}`,
  '.txt': `text/plain; charset=${charset}`, '.gif': 'image/gif', '.jpg': 'image/jpeg', '.png': 'image/png' });
const SCRIPT_SECONDS = 20;

function inside(root, urlPath) {
  const file = path.normalize(path.join(root, decodeURIComponent(urlPath)));
  return file === root || file.startsWith(root + path.sep) ? file : null;
}

// Runs one CGI script with perl; resolves with { status, headers, body }.
function runCgi(script, req, body, env) {
  return new Promise((resolve) => {
    const child = spawn('perl', [script], {
      cwd: path.dirname(script),
      env: { ...env, GATEWAY_INTERFACE: 'CGI/1.1', SERVER_PROTOCOL: 'HTTP/1.1', SERVER_NAME: '127.0.0.1',
        REQUEST_METHOD: req.method, CONTENT_LENGTH: String(body.length),
        CONTENT_TYPE: req.headers['content-type'] || '', QUERY_STRING: req.url.split('?')[1] || '',
        SCRIPT_NAME: req.url.split('?')[0], PATH: process.env.PATH },
    });
    const out = [];
    const err = [];
    const timer = setTimeout(() => child.kill('SIGKILL'), SCRIPT_SECONDS * 1000);
    child.stdout.on('data', (d) => out.push(d));
    child.stderr.on('data', (d) => err.push(d));
    child.on('close', (code) => {
      clearTimeout(timer);
      const all = Buffer.concat(out);
      let split = all.indexOf('\r\n\r\n');
      let skip = 4;
      const lf = all.indexOf('\n\n');
      if (split < 0 || (lf >= 0 && lf < split)) { split = lf; skip = 2; }
      if (split < 0) {
        resolve({ status: 500, code, headers: { 'content-type': 'text/plain' },
          body: Buffer.from(`script failed (${code}): ${Buffer.concat(err)}`) });
        return;
      }
      // A script that answered and then failed keeps its answer, as a web server sends it on.
      const headers = {};
      for (const line of all.subarray(0, split).toString('latin1').split(/\r?\n/)) {
        const colon = line.indexOf(':');
        if (colon > 0) headers[line.slice(0, colon).trim().toLowerCase()] = line.slice(colon + 1).trim();
      }
      const status = headers.status ? parseInt(headers.status, 10) : code === 0 ? 200 : 500;
      resolve({ status, code, headers, body: all.subarray(split + skip) });
    });
    child.stdin.end(body);
  });
}

// Starts a server for one shop. options: uploadDir, cgiDir, env (added to the scripts' environment), charset (of
// the pages). Resolves with { url, posts, scripts, close() }; posts holds the bodies posted to /record, as text;
// scripts holds each script run: { url, body, status, code } (code: the script's exit status).
function startServer({ uploadDir, cgiDir, env = {}, charset = 'windows-1252' }) {
  const posts = [];
  const scripts = [];
  const TYPES = types(charset);
  const server = http.createServer((req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', async () => {
      const body = Buffer.concat(chunks);
      const urlPath = req.url.split('?')[0];
      if (urlPath === '/record') {
        posts.push(body.toString('latin1'));
        res.writeHead(200, { 'content-type': 'text/html' });
        res.end('<HTML><BODY>recorded</BODY></HTML>');
        return;
      }
      if (urlPath.startsWith('/cgi-bin/') && /\.(pl|cgi)$/.test(urlPath)) {
        const script = inside(cgiDir, urlPath.slice('/cgi-bin'.length));
        if (!script || !fs.existsSync(script)) { res.writeHead(404); res.end(); return; }
        const out = await runCgi(script, req, body, env);
        scripts.push({ url: urlPath, body, status: out.status, code: out.code });
        res.writeHead(out.status, { 'content-type': out.headers['content-type'] || 'text/html' });
        res.end(out.body);
        return;
      }
      const file = inside(uploadDir, urlPath);
      if (!file || !fs.existsSync(file) || !fs.statSync(file).isFile()) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { 'content-type': TYPES[path.extname(file).toLowerCase()] || 'application/octet-stream' });
      res.end(fs.readFileSync(file));
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({
        url: `http://127.0.0.1:${port}`,
        posts,
        scripts,
        close: () => new Promise((done) => { server.closeAllConnections(); server.close(() => done()); }),
      });
    });
  });
}

module.exports = { startServer };
