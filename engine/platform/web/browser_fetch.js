// The browser's side of engine/net/BrowserFetch: one fetch() per request, its answer read with a
// cap on its size and a time-out on the whole exchange, then handed to browserFetchFinished.
mergeInto(LibraryManager.library, {
  browserFetchStart__deps: ['$browserText', 'malloc', 'free', 'browserFetchFinished'],
  browserFetchStart: function(id, method, url, body, bodyLength, contentType, headerLines, followRedirects,
                              timeoutMs, maxBytes) {
    method = UTF8ToString(method);
    url = UTF8ToString(url);
    contentType = UTF8ToString(contentType);
    var headers = contentType ? {'Content-Type': contentType} : {};
    // "Name: value" lines, one a line (an account's secret, for one).
    UTF8ToString(headerLines).split('\n').forEach(function(line) {
      var colon = line.indexOf(':');
      if (colon > 0) headers[line.slice(0, colon).trim()] = line.slice(colon + 1).trim();
    });
    var init = {
      method: method,
      headers: headers,
      credentials: 'omit',
      cache: 'no-store',
      redirect: followRedirects ? 'follow' : 'error',
    };
    if (method === 'POST') init.body = HEAPU8.slice(body, body + bodyLength);
    var controller = typeof AbortController !== 'undefined' ? new AbortController() : null;
    if (controller) init.signal = controller.signal;
    var timedOut = false, done = false;
    var timer = setTimeout(function() {
      timedOut = true;
      if (controller) controller.abort();
    }, timeoutMs);

    function finish(status, bytes, error) {
      if (done) return;
      done = true;
      clearTimeout(timer);
      var data = 0;
      if (bytes && bytes.length) {
        data = _malloc(bytes.length);
        HEAPU8.set(bytes, data);
      }
      var why = browserText(error || '');
      _browserFetchFinished(id, status, data, bytes ? bytes.length : 0, why);
      _free(why);
      if (data) _free(data);
    }

    fetch(url, init).then(function(response) {
      var chunks = [], total = 0;
      var reader = response.body ? response.body.getReader() : null;
      function join() {
        var all = new Uint8Array(total), at = 0;
        chunks.forEach(function(c) { all.set(c, at); at += c.length; });
        return all;
      }
      if (!reader) {
        finish(response.status, new Uint8Array(0), '');
        return;
      }
      function pump() {
        return reader.read().then(function(step) {
          if (step.done) {
            finish(response.status, join(), '');
            return;
          }
          total += step.value.length;
          if (total > maxBytes) {
            if (controller) controller.abort();
            finish(response.status, null, 'answer larger than ' + maxBytes + ' bytes dropped');
            return;
          }
          chunks.push(step.value);
          return pump();
        });
      }
      return pump();
    }).catch(function(e) {
      finish(0, null, timedOut ? 'timed out after ' + timeoutMs + ' ms' : (e && e.message) || String(e));
    });
  },
});
