// fetch() for engine/net/net_web.cpp. Each transfer only buffers what
// arrives and notes how it ended; the engine takes the body and the outcome
// on the main thread, inside its poll. The limits are the desktop client's:
// the whole transfer within totalMs, aborted when slower than lowSpeedBytes a
// second for lowSpeedMs in a row (also while waiting for the answer), and a
// declared or received length over the cap. A redirect is followed by the
// browser, which allows http and https only and no other origin without its
// consent; the final address is checked again for its scheme here, and by the
// engine's connect rule (bv_net_final_url) before any of the body is taken.
mergeInto(LibraryManager.library, {
  $BvNet: {
    // Must match net_web.cpp.
    IN_FLIGHT: 0, DONE: 1, TIMED_OUT: 2, OVER_CAP: 3, NETWORK_ERROR: 4, REFUSED_REDIRECT: 5,
    transfers: null,  // id -> transfer (made at start up: library objects are written out as text)
    // How often the low-speed rule looks at the bytes received.
    SPEED_CHECK_MS: 1000,
    unanswered: null,  // requests the game stopped waiting for in this task, by origin

    // The game gave up on requests still unanswered (the splash screen waits
    // 5 s for its feeds): one console line for those it dropped at once.
    noteUnanswered: function(t) {
      if (!BvNet.unanswered) {
        BvNet.unanswered = new Map();
        queueMicrotask(function() {
          BvNet.unanswered.forEach(function(n, origin) {
            console.warn('brightvale: no answer from ' + origin + ' (' + n + ' request' + (n > 1 ? 's' : '') +
                         '); the game goes on without ' + (n > 1 ? 'them' : 'it'));
          });
          BvNet.unanswered = null;
        });
      }
      var origin = new URL(t.url, location.href).origin;
      BvNet.unanswered.set(origin, (BvNet.unanswered.get(origin) || 0) + 1);
    },

    end: function(t, state) {
      if (t.state !== BvNet.IN_FLIGHT) return;
      t.state = state;
      clearTimeout(t.totalTimer);
      clearInterval(t.speedTimer);
      if (state === BvNet.DONE) return;
      t.controller.abort();
      // The game logs why too, but only to its log: the console gets one line.
      var why = state === BvNet.TIMED_OUT ? 'no answer in time' : state === BvNet.OVER_CAP ? 'too large'
              : state === BvNet.REFUSED_REDIRECT ? 'redirected to an address that is not http or https'
              : 'the browser could not fetch it';
      if (!t.forgotten) console.warn('brightvale: ' + t.url + ': ' + why + '; the game goes on without it');
    },
    read: function(t, reader) {
      return reader.read().then(function(part) {
        if (t.state !== BvNet.IN_FLIGHT) return;
        if (part.done) {
          BvNet.end(t, BvNet.DONE);
          return;
        }
        t.received += part.value.length;
        if (t.received > t.cap) {
          BvNet.end(t, BvNet.OVER_CAP);
          return;
        }
        t.chunks.push(part.value);
        t.buffered += part.value.length;
        return BvNet.read(t, reader);
      });
    },
  },

  $BvNet__postset: 'BvNet.transfers = new Map();',

  bv_net_start__deps: ['$BvNet'],
  bv_net_start: function(id, urlPtr, totalMs, lowSpeedBytes, lowSpeedMs, cap) {
    var url = UTF8ToString(urlPtr);
    var t = {
      url: url, state: BvNet.IN_FLIGHT, status: 0, expected: -1, received: 0, cap: cap, forgotten: false,
      finalUrl: null,  // '' once answered from the address asked, else where the redirects led
      chunks: [], buffered: 0, controller: new AbortController(),
    };
    BvNet.transfers.set(id, t);
    t.totalTimer = setTimeout(function() { BvNet.end(t, BvNet.TIMED_OUT); }, totalMs);
    // Too slow: fewer than lowSpeedBytes a second over each whole check, for lowSpeedMs in a row.
    var slowFor = 0, lastReceived = 0;
    t.speedTimer = setInterval(function() {
      var rate = (t.received - lastReceived) * 1000 / BvNet.SPEED_CHECK_MS;
      lastReceived = t.received;
      slowFor = rate < lowSpeedBytes ? slowFor + BvNet.SPEED_CHECK_MS : 0;
      if (slowFor >= lowSpeedMs) BvNet.end(t, BvNet.TIMED_OUT);
    }, BvNet.SPEED_CHECK_MS);
    fetch(url, {signal: t.controller.signal, redirect: 'follow', credentials: 'same-origin', cache: 'no-store'})
      .then(function(response) {
        if (t.state !== BvNet.IN_FLIGHT) return;
        var final = new URL(response.url || url);
        if (final.protocol !== 'http:' && final.protocol !== 'https:') {
          BvNet.end(t, BvNet.REFUSED_REDIRECT);
          return;
        }
        t.finalUrl = response.redirected && response.url ? response.url : '';
        t.status = response.status;
        var declared = response.headers.get('Content-Length');
        if (declared !== null && /^[0-9]+$/.test(declared)) t.expected = Number(declared);
        if (t.expected > t.cap) {
          BvNet.end(t, BvNet.OVER_CAP);
          return;
        }
        if (!response.body) {
          return response.arrayBuffer().then(function(all) {
            if (t.state !== BvNet.IN_FLIGHT) return;
            var bytes = new Uint8Array(all);
            t.received = bytes.length;
            if (t.received > t.cap) return BvNet.end(t, BvNet.OVER_CAP);
            t.chunks.push(bytes);
            t.buffered = bytes.length;
            BvNet.end(t, BvNet.DONE);
          });
        }
        return BvNet.read(t, response.body.getReader());
      })
      .catch(function() {
        BvNet.end(t, BvNet.NETWORK_ERROR);
      });
  },

  bv_net_forget__deps: ['$BvNet'],
  bv_net_forget: function(id) {
    var t = BvNet.transfers.get(id);
    if (!t) return;
    if (t.state === BvNet.IN_FLIGHT) BvNet.noteUnanswered(t);
    t.forgotten = true;  // delivered, or abandoned by the game: said above
    BvNet.end(t, BvNet.NETWORK_ERROR);
    BvNet.transfers.delete(id);
  },

  bv_net_state__deps: ['$BvNet'],
  bv_net_state: function(id) {
    var t = BvNet.transfers.get(id);
    return t ? t.state : BvNet.NETWORK_ERROR;
  },

  bv_net_buffered__deps: ['$BvNet'],
  bv_net_buffered: function(id) {
    var t = BvNet.transfers.get(id);
    return t ? t.buffered : 0;
  },

  bv_net_take__deps: ['$BvNet'],
  bv_net_take: function(id, out, size) {
    var t = BvNet.transfers.get(id);
    if (!t) return 0;
    var taken = 0;
    while (t.chunks.length && taken < size) {
      var chunk = t.chunks[0];
      var n = Math.min(chunk.length, size - taken);
      HEAPU8.set(chunk.subarray(0, n), out + taken);
      taken += n;
      if (n === chunk.length) t.chunks.shift();
      else t.chunks[0] = chunk.subarray(n);
    }
    t.buffered -= taken;
    return taken;
  },

  bv_net_final_url__deps: ['$BvNet'],
  bv_net_final_url: function(id, out, size) {
    var t = BvNet.transfers.get(id);
    if (!t || t.finalUrl === null) return -1;
    var n = lengthBytesUTF8(t.finalUrl);
    if (n > 0 && n < size) stringToUTF8(t.finalUrl, out, size);
    return n;
  },

  bv_net_status__deps: ['$BvNet'],
  bv_net_status: function(id) {
    var t = BvNet.transfers.get(id);
    return t ? t.status : 0;
  },

  bv_net_expected__deps: ['$BvNet'],
  bv_net_expected: function(id) {
    var t = BvNet.transfers.get(id);
    return t ? t.expected : -1;
  },
});
