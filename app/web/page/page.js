// The page around the browser build: loads the asset pack into the program's
// in-memory files, starts the game, and is its host's eyes, hands and ears:
// frames to the canvas at the game's 30 a second, pointers and the back key
// to the game, the page hidden as the app in the background. For parents it
// has a volume control, the photo gallery and links the browser held back.
//
// Address options (anything else is ignored; none can point the game elsewhere):
//   scene=1..10|story|map|menu   open that screen at launch
//   parental-gate=on|off         the adult check in front of links out (default on)
//   feeds=off                    fetch no promotion feeds (the page's own origin serves them)
//   ads=off                      no ads, as on a device without them
//   seed=N                       seeds the game's random numbers
//   trace=1                      every trace line to the console and window.brightvale.trace
//   stats=1, draw-every-frame=1, verbose=1   as the desktop program's options
//   script=NAME                  runs scripts/NAME unpaced, as the headless driver does
'use strict';

(function() {
  var params = new URLSearchParams(location.search);
  var canvas = document.getElementById('bv-canvas');
  var ctx2d = canvas.getContext('2d', {alpha: false});
  // The frame is drawn by the game on the CPU: its pixel count is kept
  // within this many, however large the screen (the browser scales it up).
  var MAX_FRAME_PIXELS = 1280 * 800;
  var SCRIPT_SIZE = {width: 960, height: 640};
  var CONCURRENT_FETCHES = 16;

  var page = {
    trace: [],     // the trace lines so far (trace=1)
    timings: {},   // performance.now() of the first frame, the menu, ...
    log: [],       // what the program printed
    playing: false,  // the game has started (not a script run)
    gameEnded: false,
    result: null,  // a script's outcome: status, trace, screenshots
    program: '',   // the program loaded: brightvale-simd or brightvale
  };
  window.brightvale = page;

  function say(line) {
    page.log.push(line);
  }

  // ---- the address's options, checked one by one
  function programArgs() {
    var args = [];
    var scene = params.get('scene');
    if (scene && /^(10|[1-9]|story|map|menu)$/.test(scene)) args.push('--scene', scene);
    var gate = params.get('parental-gate');
    if (gate === 'off') args.push('--no-parental-gate');
    if (gate === 'on') args.push('--parental-gate');
    // The promotion server is the page's own origin (make web-serve serves or
    // relays the feeds); feeds=off leaves the build's default, which names none.
    if (params.get('feeds') !== 'off') args.push('--feed-server', location.origin);
    if (params.get('ads') === 'off') args.push('--no-ads');
    var seed = params.get('seed');
    if (seed && /^[0-9]{1,9}$/.test(seed)) args.push('--seed', seed);
    if (params.get('stats') === '1') args.push('--stats');
    if (params.get('draw-every-frame') === '1') args.push('--draw-every-frame');
    if (params.get('verbose') === '1') args.push('--verbose');
    return args;
  }
  var script = params.get('script');
  if (script && !/^[A-Za-z0-9_-]+(\/[A-Za-z0-9_-]+)*\.script$/.test(script)) {
    console.warn('brightvale: script=' + script + ' is not the name of a script of this site; playing instead');
    script = null;
  }

  // ---- loading: the program and the pack at once
  var loadingText = document.getElementById('bv-loading-text');
  var loadingBar = document.getElementById('bv-loading-bar');

  function fetchBytes(url) {
    return fetch(url, {cache: 'no-cache'}).then(function(r) {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      return r.arrayBuffer();
    });
  }

  // Every file an index lists, fetched a few at a time. A file the server does
  // not have is said in one console line; the game goes on without it, as the
  // desktop does with a file missing from its pack.
  function fetchFolder(folder, onProgress) {
    return fetch(folder + '/index.json', {cache: 'no-cache'})
      .then(function(r) {
        if (!r.ok) throw new Error('HTTP ' + r.status);
        return r.json();
      })
      .then(function(index) {
        var files = index.files || [];
        var got = [], next = 0, done = 0, total = files.reduce(function(n, f) { return n + (f.bytes || 0); }, 0);
        var loaded = 0;
        function worker() {
          if (next >= files.length) return Promise.resolve();
          var file = files[next++];
          return fetchBytes(folder + '/' + file.path.split('/').map(encodeURIComponent).join('/'))
            .then(function(bytes) {
              got.push({path: file.path, bytes: new Uint8Array(bytes)});
              loaded += bytes.byteLength;
            }, function(e) {
              console.warn('brightvale: the pack file ' + folder + '/' + file.path + ' is missing on the server (' +
                           e.message + '); the game goes on without it');
            })
            .then(function() {
              done++;
              if (onProgress) onProgress(total ? loaded / total : done / files.length);
              return worker();
            });
        }
        var workers = [];
        for (var i = 0; i < CONCURRENT_FETCHES; i++) workers.push(worker());
        return Promise.all(workers).then(function() { return got; });
      });
  }

  function writeFiles(root, files) {
    files.forEach(function(f) {
      var path = root + '/' + f.path;
      var dir = path.substring(0, path.lastIndexOf('/'));
      Module.FS.mkdirTree(dir);
      Module.FS.writeFile(path, f.bytes);
    });
  }

  function fail(text) {
    document.getElementById('bv-loading').hidden = true;
    document.getElementById('bv-failed-text').textContent = text;
    document.getElementById('bv-failed').hidden = false;
    console.error('brightvale: ' + text);
  }

  var packLoading = fetchFolder('pack', function(share) { loadingBar.value = share; })
    .catch(function(e) {
      // Without its index nothing of the pack is known: the launch check says what is missing.
      console.warn('brightvale: the asset pack index is missing on the server (' + e.message + ')');
      return [];
    });
  var scriptsLoading = script ? fetchFolder('scripts') : Promise.resolve([]);

  // ---- the frame size: the canvas's size on the page, within the pixel budget
  function frameSize() {
    if (script) return SCRIPT_SIZE;
    var dpr = Math.min(window.devicePixelRatio || 1, 2);
    var w = Math.max(16, Math.round(canvas.clientWidth * dpr));
    var h = Math.max(16, Math.round(canvas.clientHeight * dpr));
    var scale = Math.min(1, Math.sqrt(MAX_FRAME_PIXELS / (w * h)));
    return {width: Math.max(16, Math.round(w * scale)), height: Math.max(16, Math.round(h * scale))};
  }

  // ---- the program
  var Module = window.Module = {
    canvas: canvas,
    print: function(line) { console.log(line); say(line); },
    printErr: function(line) { console.warn(line); say(line); },
    preRun: [function() {
      Module.addRunDependency('brightvale-pack');
      Promise.all([packLoading, scriptsLoading]).then(function(loaded) {
        writeFiles('/pack', loaded[0]);
        writeFiles('/scripts', loaded[1]);
        Module.removeRunDependency('brightvale-pack');
      });
    }],
    onRuntimeInitialized: function() {
      page.timings.runtimeReady = performance.now();
      if (script) runScript(); else play();
    },
    onAbort: function(what) { fail('the program stopped: ' + what); },
  };

  // What the host and the Java side tell the page (app/web/library_page.js,
  // platform/web/library_java_side.js).
  var traceToConsole = params.get('trace') === '1';
  Module.brightvalePage = {
    trace: function(line) {
      page.trace.push(line);
      if (traceToConsole) console.log('brightvale trace: ' + line);
    },
    entered: function(screen) {
      if (!page.timings.firstScreen) page.timings.firstScreen = performance.now();
      if (screen === 'MainMenu' && !page.timings.menu) page.timings.menu = performance.now();
    },
    // The exit dialog's yes: the game has ended; the page offers another.
    ended: function() {
      page.gameEnded = true;
      document.getElementById('bv-ended').hidden = false;
      document.getElementById('bv-play-again').focus();
    },
    galleryChanged: function() {
      if (!document.getElementById('bv-photos').hidden) showPhotos();
    },
    // A link the browser did not open in a new tab (a popup blocker): offered to press.
    offerLink: function(link) {
      var a = document.getElementById('bv-link-a');
      a.href = link;
      a.textContent = 'Open ' + link;
      document.getElementById('bv-link').hidden = false;
    },
  };

  // ---- a script: unpaced, its trace and screenshots kept for the test and as downloads
  // A run starts from nothing stored, as the headless driver's from an empty folder.
  var SCRIPT_WRITABLE = '/run/writable';
  function forgetStoredSettings(path) {
    try {
      var prefix = 'brightvale-settings:' + path;
      for (var i = localStorage.length - 1; i >= 0; i--) {
        var key = localStorage.key(i);
        if (key && key.indexOf(prefix) === 0) localStorage.removeItem(key);
      }
    } catch (e) { /* storage refused: nothing is stored */ }
  }

  function runScript() {
    document.getElementById('bv-loading').hidden = true;
    forgetStoredSettings(SCRIPT_WRITABLE + '/');
    // Relative names, as a headless run in its own folder writes them into the trace.
    Module.FS.mkdirTree('/run/shots');
    Module.FS.chdir('/run');
    var args = programArgs().concat(['--headless', '--script', '/scripts/' + script, '--trace', 'trace.jsonl', '--shots', 'shots',
                                     '--writable', SCRIPT_WRITABLE,
                                     '--size', SCRIPT_SIZE.width + 'x' + SCRIPT_SIZE.height]);
    // pace=4: each frame leaves the work ahead the idle time of a device four
    // times slower than real time, as the native benchmarks run the day.
    var pace = params.get('pace');
    if (pace && /^[0-9]{1,3}(\.[0-9]{1,3})?$/.test(pace)) args.push('--pace', pace);
    var started = performance.now();
    var status = Module.callMain(args);
    var result = {status: status, wallMs: performance.now() - started, trace: '', shots: {}, stderr: page.log};
    try {
      result.trace = Module.FS.readFile('/run/trace.jsonl', {encoding: 'utf8'});
    } catch (e) { /* no trace written */ }
    Module.FS.readdir('/run/shots').forEach(function(name) {
      if (name === '.' || name === '..') return;
      result.shots[name] = Module.FS.readFile('/run/shots/' + name);
    });
    page.result = result;
    console.log('brightvale: script ' + script + ' ended with status ' + status);
    offerDownload('trace.jsonl', new Blob([result.trace], {type: 'application/x-ndjson'}));
  }

  function offerDownload(name, blob) {
    var a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    a.textContent = 'Download ' + name;
    a.id = 'bv-download-' + name.replace(/[^a-z0-9]/gi, '-');
    a.className = 'bv-download';
    document.body.appendChild(a);
  }

  // ---- playing: paced frames, input, the page's state
  var image = null;

  function present() {
    var w = Module._bv_host_width(), h = Module._bv_host_height();
    if (!w || !h) return;
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
      image = null;
    }
    var pixels = new Uint8ClampedArray(Module.HEAPU8.buffer, Module._bv_host_pixels(), w * h * 4);
    if (!image || image.data.buffer !== Module.HEAPU8.buffer) image = new ImageData(pixels, w, h);
    ctx2d.putImageData(image, 0, 0);
    if (!page.timings.firstFrame) page.timings.firstFrame = performance.now();
  }

  function play() {
    var size = frameSize();
    var args = programArgs().concat(['--size', size.width + 'x' + size.height]);
    if (params.get('trace') !== null) {
      Module.FS.mkdirTree('/run');
      args.push('--trace', '/run/trace.jsonl');
    }
    var status = Module.callMain(args);
    if (status !== 0 && !Module._bv_host_width()) {
      fail('the game could not start (status ' + status + '); the console says why');
      return;
    }
    document.getElementById('bv-loading').hidden = true;
    page.playing = true;
    canvas.focus();
    listen();
    requestAnimationFrame(frame);
  }

  var backReleasePending = false;
  function frame(now) {
    if (Module._bv_host_tick(now)) {
      present();
      // The back key from the browser's back button is released a frame after it was pressed.
      if (backReleasePending) {
        backReleasePending = false;
        Module._bv_host_back_key(0);
      }
    }
    requestAnimationFrame(frame);
  }

  function framePoint(e) {
    var r = canvas.getBoundingClientRect();
    return {x: (e.clientX - r.left) * canvas.width / r.width, y: (e.clientY - r.top) * canvas.height / r.height};
  }

  function listen() {
    var audio = Module.brightvaleAudio;
    function pointer(kind) {
      return function(e) {
        if (kind === 0) {
          audio.resume();  // browsers let sound start only from a touch or a key
          canvas.setPointerCapture(e.pointerId);
        }
        var p = framePoint(e);
        Module._bv_host_pointer(kind, e.pointerId, e.pointerType === 'mouse' ? 1 : 0, p.x, p.y);
        e.preventDefault();
      };
    }
    canvas.addEventListener('pointerdown', pointer(0));
    canvas.addEventListener('pointermove', function(e) {
      if (e.pointerType === 'mouse' && !(e.buttons & 1)) return;  // the mouse is a finger only while pressed
      pointer(1)(e);
    });
    canvas.addEventListener('pointerup', pointer(2));
    canvas.addEventListener('pointercancel', pointer(3));
    canvas.addEventListener('contextmenu', function(e) { e.preventDefault(); });

    // Escape is the back key; so is the browser's back, which the page catches
    // with a history entry of its own and puts back each time.
    window.addEventListener('keydown', function(e) {
      audio.resume();
      if (e.key === 'Escape' && !e.repeat) Module._bv_host_back_key(1);
    });
    window.addEventListener('keyup', function(e) {
      if (e.key === 'Escape') Module._bv_host_back_key(0);
    });
    history.pushState({brightvale: true}, '');
    window.addEventListener('popstate', function() {
      if (page.gameEnded) return;  // the browser's back now leaves the page, as it would any other
      history.pushState({brightvale: true}, '');
      Module._bv_host_back_key(1);
      backReleasePending = true;
    });

    // The page hidden is the app in the background: the game stands still, the sound stops.
    document.addEventListener('visibilitychange', function() {
      var visible = document.visibilityState === 'visible';
      Module._bv_host_visible(visible ? 1 : 0);
      if (visible) audio.resume(); else audio.suspend();
    });

    window.addEventListener('resize', function() {
      var size = frameSize();
      Module._bv_host_resize(size.width, size.height);
    });

    document.getElementById('bv-play-again').addEventListener('click', function() {
      page.gameEnded = false;
      document.getElementById('bv-ended').hidden = true;
      history.pushState({brightvale: true}, '');
      Module._bv_host_play_again();
      canvas.focus();
    });
  }

  // ---- for parents: volume and mute, kept for the next visit (the page's own, not the game's)
  var VOLUME_KEY = 'brightvale-page-volume';
  var volume = document.getElementById('bv-volume');
  var mute = document.getElementById('bv-mute');
  var sound = {volume: 1, muted: false};
  try {
    var kept = JSON.parse(localStorage.getItem(VOLUME_KEY) || 'null');
    if (kept && typeof kept.volume === 'number') sound = {volume: kept.volume, muted: !!kept.muted};
  } catch (e) { /* storage refused: the defaults */ }
  function applySound() {
    volume.value = sound.volume;
    var silent = sound.muted || sound.volume === 0;
    document.getElementById('bv-sound-waves').hidden = silent;
    document.getElementById('bv-sound-off').hidden = !silent;
    if (Module.brightvaleAudio) Module.brightvaleAudio.setVolume(sound.volume, sound.muted);
    try {
      localStorage.setItem(VOLUME_KEY, JSON.stringify(sound));
    } catch (e) { /* storage refused: kept for this visit */ }
  }
  volume.addEventListener('input', function() {
    sound.volume = Number(volume.value);
    sound.muted = false;
    applySound();
  });
  mute.addEventListener('click', function() {
    sound.muted = !sound.muted;
    applySound();
  });
  var runtimeReady = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = function() {
    applySound();
    runtimeReady();
  };

  // ---- for parents: the photos kept in this browser
  function showPhotos() {
    var list = document.getElementById('bv-photos-list');
    var gallery = Module.brightvaleGallery;
    if (!gallery) return;
    gallery.list().then(function(photos) {
      list.textContent = '';
      document.getElementById('bv-photos-empty').hidden = photos.length > 0;
      photos.forEach(function(p) {
        var url = URL.createObjectURL(p.blob);
        var li = document.createElement('li');
        var img = document.createElement('img');
        img.src = url;
        img.alt = p.name;
        var save = document.createElement('a');
        save.href = url;
        save.download = p.name;
        save.textContent = 'Download';
        var remove = document.createElement('button');
        remove.textContent = 'Delete';
        remove.addEventListener('click', function() { gallery.remove(p.name).then(showPhotos); });
        li.appendChild(img);
        li.appendChild(save);
        li.appendChild(document.createTextNode(' '));
        li.appendChild(remove);
        list.appendChild(li);
      });
    });
    document.getElementById('bv-photos').hidden = false;
  }
  document.getElementById('bv-photos-button').addEventListener('click', showPhotos);
  document.getElementById('bv-photos-close').addEventListener('click', function() {
    document.getElementById('bv-photos').hidden = true;
  });
  document.getElementById('bv-link-close').addEventListener('click', function() {
    document.getElementById('bv-link').hidden = true;
  });

  // ---- for the browser test: where things are, and the game's clock (0 until it runs)
  page.time = function() { return page.playing ? Module._bv_host_time() : 0; };
  // A script's point ("X Y" or "@PATH") in the page's coordinates, or null.
  page.find = function(point) {
    if (!page.playing) return null;
    var out = Module._malloc(16);
    var bytes = Module.lengthBytesUTF8(point) + 1;
    var text = Module._malloc(bytes);
    Module.stringToUTF8(point, text, bytes);
    var found = Module._bv_host_find(text, out);
    var x = Module.HEAPF64[out >> 3], y = Module.HEAPF64[(out >> 3) + 1];
    Module._free(text);
    Module._free(out);
    if (!found) return null;
    var r = canvas.getBoundingClientRect();
    return {x: r.left + x * r.width / canvas.width, y: r.top + y * r.height / canvas.height};
  };
  page.shown = function(path) {
    if (!page.playing) return false;
    var bytes = Module.lengthBytesUTF8(path) + 1;
    var text = Module._malloc(bytes);
    Module.stringToUTF8(path, text, bytes);
    var shown = Module._bv_host_shown(text);
    Module._free(text);
    return !!shown;
  };
  page.printStats = function() { Module._bv_host_print_stats(); };

  // The program: with WebAssembly SIMD where the browser has it (its pixel
  // loops four pixels at a time), else the one every browser runs; both draw
  // the same pixels. simd=off asks for the latter anyway.
  var simdProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0,
                                  65, 0, 253, 15, 253, 98, 11]);  // () -> v128: i8x16.popcnt(i8x16.splat(0))
  var simd = params.get('simd') !== 'off' && WebAssembly.validate(simdProbe);
  page.program = simd ? 'brightvale-simd' : 'brightvale';
  var program = document.createElement('script');
  program.src = page.program + '.js';
  program.onerror = function() { fail(program.src + ' is missing on the server'); };
  document.body.appendChild(program);
})();
