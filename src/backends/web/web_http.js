// The JavaScript half of the web HTTP client (web_http_client.cpp): the browser's fetch in a page,
// and in node one blocking child process per request, so that a headless run's frame loop, which
// never yields to node's event loop, still gets its replies. Both keep the native client's limits:
// connect and total time-outs, the reply cap, http and https only; node follows at most five
// redirects, the browser its own number.
mergeInto(LibraryManager.library, {
  $weighinHttp: {
    next: 1,
    requests: {},
    tooLarge: function (cap) { return 'reply larger than ' + cap + ' bytes'; },
    // The child process of the node build: reads the request as JSON, writes the outcome as JSON.
    nodeHelper: function () {
      const q = JSON.parse(require('fs').readFileSync(0, 'utf8'));
      let finished = false;
      const finish = (outcome) => {
        if (finished) return;
        finished = true;
        process.stdout.write(JSON.stringify(outcome), () => process.exit(0));
      };
      const tooLarge = 'reply larger than ' + q.maxBytes + ' bytes';
      setTimeout(() => finish({ error: 'Timeout was reached: the transfer took over ' + q.totalMs + ' ms' }), q.totalMs);
      const go = (address, method, body, redirectsLeft) => {
        let url;
        try { url = new URL(address); } catch (e) { return finish({ error: 'URL rejected: ' + e.message }); }
        if (url.protocol !== 'http:' && url.protocol !== 'https:') return finish({ error: 'Unsupported protocol: ' + url.protocol });
        const headers = { 'User-Agent': q.userAgent, 'Accept': '*/*' };
        if (body !== null) {
          headers['Content-Type'] = 'application/x-www-form-urlencoded';
          headers['Content-Length'] = Buffer.byteLength(body);
        }
        const lib = require(url.protocol === 'https:' ? 'https' : 'http');
        const request = lib.request(url, { method: method, headers: headers });
        const connectTimer = setTimeout(() => {
          request.destroy();
          finish({ error: 'Timeout was reached: no connection within ' + q.connectMs + ' ms' });
        }, q.connectMs);
        let started = performance.now();
        request.on('socket', (socket) => {
          started = performance.now();
          socket.on('connect', () => clearTimeout(connectTimer));
        });
        request.on('error', (e) => {
          clearTimeout(connectTimer);
          // Worded as the native client (libcurl) words it, so both builds log the same text.
          if (e.code === 'ECONNREFUSED' && e.address) {
            return finish({ error: "Couldn't connect to server: Failed to connect to " + e.address + ' port ' + e.port +
              ' after ' + Math.floor(performance.now() - started) + " ms: Couldn't connect to server" });
          }
          const kind = e.code === 'ENOTFOUND' || e.code === 'EAI_AGAIN' ? "Couldn't resolve host name"
            : e.code === 'ECONNREFUSED' || e.code === 'EHOSTUNREACH' || e.code === 'ENETUNREACH' ? "Couldn't connect to server"
            : e.code && e.code.startsWith('ERR_TLS') || e.code === 'CERT_HAS_EXPIRED' ? 'SSL peer certificate or SSH remote key was not OK'
            : 'Failure when receiving data from the peer';
          finish({ error: kind + ': ' + e.message });
        });
        request.on('response', (reply) => {
          clearTimeout(connectTimer);
          const status = reply.statusCode;
          if ([301, 302, 303, 307, 308].includes(status) && reply.headers.location) {
            reply.resume();
            if (redirectsLeft === 0) return finish({ error: 'Number of redirects hit maximum amount', status: status });
            // As libcurl does: a POST answered with 301, 302 or 303 goes on as a GET.
            const asGet = status === 303 || (method === 'POST' && (status === 301 || status === 302));
            return go(new URL(reply.headers.location, url).href, asGet ? 'GET' : method, asGet ? null : body, redirectsLeft - 1);
          }
          const announced = Number(reply.headers['content-length'] || 0);
          if (announced > q.maxBytes) { request.destroy(); return finish({ error: tooLarge, status: status }); }
          const chunks = [];
          let received = 0;
          reply.on('data', (chunk) => {
            received += chunk.length;
            if (received > q.maxBytes) { request.destroy(); return finish({ error: tooLarge, status: status }); }
            chunks.push(chunk);
          });
          reply.on('end', () => finish({
            status: status,
            error: status >= 400 ? 'HTTP/' + reply.httpVersion + ' ' + status + ' ' + reply.statusMessage : '',
            body: Buffer.concat(chunks).toString('base64'),
          }));
          reply.on('error', (e) => finish({ error: 'Failure when receiving data from the peer: ' + e.message, status: status }));
        });
        if (body !== null) request.write(body);
        request.end();
      };
      go(q.url, q.method, q.method === 'POST' ? q.body : null, 5);
    },
    node: function (q, r) {
      const outcome = require('child_process').spawnSync(process.execPath,
        ['-e', '(' + weighinHttp.nodeHelper.toString() + ')()'],
        { input: JSON.stringify(q), maxBuffer: 4 * q.maxBytes + 65536, timeout: q.totalMs + 5000 });
      let o;
      try { o = JSON.parse(outcome.stdout.toString('utf8')); } catch (e) { o = { error: 'the request process failed' + (outcome.error ? ': ' + outcome.error.message : '') }; }
      r.status = o.status || 0;
      r.error = o.error || '';
      r.body = typeof o.body === 'string' ? new Uint8Array(Buffer.from(o.body, 'base64')) : null;
      r.received = r.body ? r.body.length : 0;
      r.done = true;
    },
    // In a page: the browser's fetch. Its failures say as much as the browser lets the page know,
    // in the native client's words where they mean the same: fetch tells a refused connection
    // from an unreachable or blocked one by nothing but "failed", and cannot time the connection
    // apart from the reply's headers.
    browser: function (q, r) {
      let url;
      try { url = new URL(q.url, location.href); } catch (e) {
        r.error = 'URL rejected: ' + e.message;
        r.done = true;
        return;
      }
      if (url.protocol !== 'http:' && url.protocol !== 'https:') {
        r.error = 'Unsupported protocol: ' + url.protocol;
        r.done = true;
        return;
      }
      const port = url.port || (url.protocol === 'https:' ? '443' : '80');
      const abort = new AbortController();
      let reason = '';
      const stop = (why) => { if (!reason) reason = why; abort.abort(); };
      const connectTimer = setTimeout(() => stop('Timeout was reached: no reply from ' + url.hostname + ' port ' + port +
        ' within ' + q.connectMs + ' ms (the connection and the reply\'s headers)'), q.connectMs);
      const totalTimer = setTimeout(() => stop('Timeout was reached: Operation timed out after ' + q.totalMs +
        ' milliseconds with ' + r.received + ' bytes received'), q.totalMs);
      const end = () => { clearTimeout(connectTimer); clearTimeout(totalTimer); r.done = true; };
      const init = { method: q.method, signal: abort.signal, redirect: 'follow', credentials: 'same-origin', cache: 'no-store' };
      if (q.method === 'POST') {
        init.body = q.body;
        init.headers = { 'Content-Type': 'application/x-www-form-urlencoded' };
      }
      fetch(q.url, init).then(async (reply) => {
        clearTimeout(connectTimer);
        r.status = reply.status;
        r.expected = Number(reply.headers.get('content-length') || 0);
        if (r.expected > q.maxBytes) { stop(weighinHttp.tooLarge(q.maxBytes)); throw new Error(reason); }
        const chunks = [];
        const reader = reply.body.getReader();
        for (;;) {
          const part = await reader.read();
          if (part.done) break;
          r.received += part.value.length;
          if (r.received > q.maxBytes) { stop(weighinHttp.tooLarge(q.maxBytes)); throw new Error(reason); }
          chunks.push(part.value);
        }
        const body = new Uint8Array(r.received);
        let at = 0;
        for (const c of chunks) { body.set(c, at); at += c.length; }
        r.body = body;
        r.error = reply.status >= 400 ? ('HTTP ' + reply.status + ' ' + reply.statusText).trim() : '';
        end();
      }).catch((e) => {
        r.body = null;
        // A failure after the headers is a broken reply; before them the browser gives no reason
        // (refused, unreachable, blocked by the page's rules, or more than its redirects).
        r.error = reason || (r.status ? 'Failure when receiving data from the peer: ' + (e && e.message ? e.message : 'the reply broke off')
          : "Couldn't connect to server: Failed to connect to " + url.hostname + ' port ' + port +
            ': the browser refused or could not make the request (' + (e && e.message ? e.message : 'no reason given') + ')');
        end();
      });
    },
  },
  weighin_http_start__deps: ['$weighinHttp'],
  weighin_http_start: function (method, url, body, bodyLength, connectMs, totalMs, maxBytes, userAgent) {
    const id = weighinHttp.next++;
    const q = {
      method: UTF8ToString(method), url: UTF8ToString(url),
      body: UTF8ToString(body, bodyLength), connectMs: connectMs, totalMs: totalMs, maxBytes: maxBytes,
      userAgent: UTF8ToString(userAgent),
    };
    const r = { done: false, status: 0, error: '', body: null, received: 0, expected: 0 };
    weighinHttp.requests[id] = r;
    try {
      if (ENVIRONMENT_IS_NODE) weighinHttp.node(q, r); else weighinHttp.browser(q, r);
    } catch (e) {
      r.error = 'the request could not start: ' + e.message;
      r.done = true;
    }
    return id;
  },
  weighin_http_poll__deps: ['$weighinHttp'],
  weighin_http_poll: function (id, received, expected) {
    const r = weighinHttp.requests[id];
    if (!r) return 1;
    HEAPF64[received >> 3] = r.received;
    HEAPF64[expected >> 3] = r.expected;
    return r.done ? 1 : 0;
  },
  weighin_http_status__deps: ['$weighinHttp'],
  weighin_http_status: function (id) { const r = weighinHttp.requests[id]; return r ? r.status : 0; },
  weighin_http_body_length__deps: ['$weighinHttp'],
  weighin_http_body_length: function (id) {
    const r = weighinHttp.requests[id];
    return r && r.body ? r.body.length : -1;
  },
  weighin_http_body_copy__deps: ['$weighinHttp'],
  weighin_http_body_copy: function (id, out) { HEAPU8.set(weighinHttp.requests[id].body, out); },
  weighin_http_error_length__deps: ['$weighinHttp'],
  weighin_http_error_length: function (id) {
    const r = weighinHttp.requests[id];
    return r ? lengthBytesUTF8(r.error) : 0;
  },
  weighin_http_error_copy__deps: ['$weighinHttp'],
  weighin_http_error_copy: function (id, out, capacity) { stringToUTF8(weighinHttp.requests[id].error, out, capacity); },
  weighin_http_release__deps: ['$weighinHttp'],
  weighin_http_release: function (id) { delete weighinHttp.requests[id]; },
});
