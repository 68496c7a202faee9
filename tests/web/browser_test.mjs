#!/usr/bin/env node
// The browser build, tested in Debian's chromium (headless) through the
// DevTools protocol, against scripts/web-serve on 127.0.0.1:
//
//   node tests/web/browser_test.mjs --native BRIGHTVALE [--site build/web] [--out build/web-test] [--only WORDS]
//
// --only runs the checks whose names hold WORDS. The whole day decoded ahead
// between frames (its trace against the native run's, and the browser's figures
// for it: two minutes on two cores) runs only when --only names it (make web-day).
//
// - The same session (tests/playthroughs/browser.script) run unpaced by the
//   native headless driver and in the browser writes the same trace, event for
//   event, and the same screenshots, byte for byte (no feed server: each feed
//   fails at once, without a request).
// - The session played in the paced page with real touches: the menu, the
//   story skipped, scene 1 to its popup, the exit dialog by the browser's back
//   and by Escape, the park's photo downloaded and kept in the gallery; then
//   the exit dialog's yes and the page's "play again".
// - A hidden page is the app in the background; a setting written survives the
//   tab closed at once.
// - Bad input: a pack file missing on the server, a feed server that never
//   answers, storage refused or full: one clear console line, the game goes on;
//   a feed redirected to another address of this machine is not used.
//
// Prints the figures (frame times against the native run, load times, bytes
// sent) and writes them with the screenshots to the --out folder. Exit status 0
// when every check passes.
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import url from 'node:url';
import zlib from 'node:zlib';

import {Browser} from './cdp.mjs';
import {ScriptPlayer, readScript} from './script_player.mjs';

const HERE = path.dirname(url.fileURLToPath(import.meta.url));
const ROOT = path.resolve(HERE, '..', '..');
const SESSION = path.join(ROOT, 'tests', 'playthroughs', 'browser.script');
const SEED = '1';

const args = parseArgs(process.argv.slice(2));
const site = path.resolve(args.site || path.join(ROOT, 'build', 'web'));
const out = path.resolve(args.out || path.join(ROOT, 'build', 'web-test'));
const native = args.native && path.resolve(args.native);
if (!native) usage('--native BRIGHTVALE is needed: the desktop program the browser is compared with');
fs.rmSync(out, {recursive: true, force: true});
fs.mkdirSync(out, {recursive: true});

const figures = [];
const failures = [];
const cleanups = [];

function parseArgs(list) {
  const a = {};
  for (let i = 0; i < list.length; i++) {
    if (!list[i].startsWith('--')) usage('unexpected ' + list[i]);
    a[list[i].slice(2)] = list[i + 1];
    i++;
  }
  return a;
}

function usage(why) {
  console.error('browser_test: ' + why +
                '\nusage: node tests/web/browser_test.mjs --native BRIGHTVALE [--site DIR] [--out DIR] [--only WORDS]');
  process.exit(2);
}

function assert(ok, what) {
  if (!ok) throw new Error(what);
}

async function check(name, fn, {long = false} = {}) {
  if (args.only ? !name.includes(args.only) : long) return;
  const started = Date.now();
  try {
    await fn();
    console.log('ok    ' + name + ' (' + ((Date.now() - started) / 1000).toFixed(1) + ' s)');
  } catch (e) {
    failures.push(name);
    console.log('FAIL  ' + name + ': ' + (e.stack || e.message));
  }
}

// ---- servers

// scripts/web-serve with extra arguments, serving root; its address once it listens.
async function serve(extra = [], root = site) {
  const proc = spawn(path.join(ROOT, 'scripts', 'web-serve'), ['--port', '0', '--root', root, ...extra],
                     {stdio: ['ignore', 'pipe', 'inherit']});
  cleanups.push(() => proc.kill('SIGTERM'));
  const origin = await new Promise((resolve, reject) => {
    let seen = '';
    proc.stdout.on('data', (d) => {
      seen += d;
      const m = /web-serve: (http:\/\/127\.0\.0\.1:\d+)\//.exec(seen);
      if (m) resolve(m[1]);
    });
    proc.on('exit', (code) => reject(new Error('web-serve exited with ' + code + ': ' + seen)));
  });
  return origin;
}

// A server that takes connections and never says a word.
async function silentServer() {
  const sockets = [];
  const server = net.createServer((s) => sockets.push(s));
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  cleanups.push(() => {
    sockets.forEach((s) => s.destroy());
    server.close();
  });
  return 'http://127.0.0.1:' + server.address().port;
}

// A server on address that answers every path with body, open to any origin;
// the paths it was asked for.
async function answeringServer(address, body) {
  const asked = [];
  const server = http.createServer((req, res) => {
    asked.push(req.url);
    res.writeHead(200, {'Content-Type': 'text/plain', 'Access-Control-Allow-Origin': '*'});
    res.end(body);
  });
  await new Promise((r) => server.listen(0, address, r));
  cleanups.push(() => server.close());
  return {origin: 'http://' + address + ':' + server.address().port, asked};
}

// A feed server that redirects every path to the same path at target.
async function redirectingServer(target) {
  const server = http.createServer((req, res) => {
    res.writeHead(302, {'Location': target + req.url, 'Content-Length': '0'});
    res.end();
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  cleanups.push(() => server.close());
  return 'http://127.0.0.1:' + server.address().port;
}

// ---- pages

let browser = null;

async function openPage(address, {beforeLoad} = {}) {
  const page = await browser.newPage();
  if (beforeLoad) await page.send('Page.addScriptToEvaluateOnNewDocument', {source: beforeLoad});
  await page.goto(address);
  return page;
}

// The page's console lines that match pattern, but for the trace's own (trace=1 prints every event).
function consoleLines(page, pattern) {
  return page.console.filter((c) => pattern.test(c.text) && !c.text.startsWith('brightvale trace: '));
}

// What a run of the page's script mode produced: status, trace, screenshots, printed lines.
async function scriptResult(page) {
  await page.waitFor('window.brightvale && window.brightvale.result', 300000, 'the script to end');
  return page.evaluate(`(function() {
    var r = window.brightvale.result, shots = {};
    Object.keys(r.shots).forEach(function(name) {
      var bytes = r.shots[name], text = '';
      for (var i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
      shots[name] = btoa(text);
    });
    return {status: r.status, trace: r.trace, shots: shots, stderr: r.stderr};
  })()`);
}

// ---- comparing

// The lines of two traces equal, but for what names the host: its Java side's
// lines say which it is ("desktop java side: " or "browser java side: "), and
// a saved photo's line names where it went (a folder, or the browser's downloads).
function hostNeutral(line) {
  return line.replace(/"text":"(desktop|browser) java side: /, '"text":"java side: ')
             .replace(/(photo saved to )(?:[^"]*\/)?(Brightvale-\d+\.png)/, '$1$2');
}

function firstDifference(a, b) {
  const n = Math.max(a.length, b.length);
  for (let i = 0; i < n; i++) if (hostNeutral(a[i] || '') !== hostNeutral(b[i] || '')) return i;
  return -1;
}

// The pixels of one of our PNG files (8-bit RGBA, one IDAT, unfiltered rows), to say where two differ.
function pixels(png) {
  const w = png.readUInt32BE(16), h = png.readUInt32BE(20);
  let at = 8, idat = [];
  while (at < png.length) {
    const len = png.readUInt32BE(at), type = png.toString('latin1', at + 4, at + 8);
    if (type === 'IDAT') idat.push(png.subarray(at + 8, at + 8 + len));
    at += 12 + len;
  }
  return {w, h, raw: zlib.inflateSync(Buffer.concat(idat))};
}

function describePixelDifference(a, b) {
  const pa = pixels(a), pb = pixels(b);
  if (pa.w !== pb.w || pa.h !== pb.h) return pa.w + 'x' + pa.h + ' against ' + pb.w + 'x' + pb.h;
  let count = 0, first = null;
  for (let y = 0; y < pa.h; y++)
    for (let x = 0; x < pa.w; x++) {
      const i = y * (pa.w * 4 + 1) + 1 + x * 4;
      if (pa.raw.compare(pb.raw, i, i + 4, i, i + 4) !== 0) {
        count++;
        if (!first) first = [x, y];
      }
    }
  return count + ' pixels differ, the first at (' + (first || []).join(', ') + ')';
}

// Median, 99th percentile (nearest rank) and maximum of the frame times a --stats report gives.
function statsLine(lines) {
  return lines.find((l) => /stats: frame time median/.test(l)) || '(no frame statistics)';
}

// ---- the checks

async function sameSessionEverywhere() {
  // Native: headless, in a folder of its own, relative screenshot names as the page uses.
  const dir = path.join(out, 'native');
  fs.mkdirSync(path.join(dir, 'shots'), {recursive: true});
  const run = spawnSync(native, ['--headless', '--script', SESSION, '--trace', 'trace.jsonl', '--shots', 'shots',
                                 '--writable', 'writable', '--seed', SEED, '--parental-gate',
                                 '--size', '960x640', '--stats', '--draw-every-frame'],
                        {cwd: dir, encoding: 'utf8', maxBuffer: 64 << 20, env: {...process.env, BV_QUIET: '1'}});
  assert(!run.error, native + ' cannot be run: ' + (run.error && run.error.message));
  assert(run.status === 0, 'the native run ended with status ' + run.status + ':\n' + run.stderr);
  const nativeTrace = fs.readFileSync(path.join(dir, 'trace.jsonl'), 'utf8').trimEnd().split('\n');

  figures.push('frame time, the session drawn every frame (' + nativeTrace.length + ' trace events):');
  figures.push('  native headless (' + path.relative(ROOT, native) + '): ' + statsLine(run.stderr.split('\n')));
  const names = fs.readdirSync(path.join(dir, 'shots')).sort();
  // The browser: the page's script mode, on a server whose page has the finer
  // clock for the timings; the program with WebAssembly SIMD (chromium has it)
  // and the one for browsers without.
  const origin = await serve(['--no-feeds', '--isolated']);
  for (const [program, option] of [['brightvale-simd', ''], ['brightvale', '&simd=off']]) {
    const page = await openPage(origin + '/?script=browser.script&feeds=off&parental-gate=on&seed=' + SEED +
                                '&stats=1&draw-every-frame=1' + option);
    const r = await scriptResult(page);
    const loaded = await page.evaluate('window.brightvale.program');
    await browser.send('Target.closeTarget', {targetId: page.targetId});
    assert(loaded === program, 'the page loaded ' + loaded + ', not ' + program);
    assert(r.status === 0, 'the browser run ended with status ' + r.status + ':\n' + r.stderr.join('\n'));
    const webTrace = r.trace.trimEnd().split('\n');
    const saved = path.join(out, program);
    fs.mkdirSync(path.join(saved, 'shots'), {recursive: true});
    fs.writeFileSync(path.join(saved, 'trace.jsonl'), r.trace);
    figures.push(('  browser, unpaced, ' + program + ': ').padEnd(45) + statsLine(r.stderr));

    const at = firstDifference(nativeTrace, webTrace);
    assert(at < 0, program + ': the traces part at line ' + (at + 1) + ':\n  native:  ' + nativeTrace[at] +
                   '\n  browser: ' + webTrace[at] + '\n(both in ' + out + ')');
    assert(names.length > 0 && names.join() === Object.keys(r.shots).sort().join(),
           program + ': the screenshots differ in name: ' + names.join(' ') + ' against ' +
           Object.keys(r.shots).sort().join(' '));
    for (const name of names) {
      const a = fs.readFileSync(path.join(dir, 'shots', name)), b = Buffer.from(r.shots[name], 'base64');
      fs.writeFileSync(path.join(saved, 'shots', name), b);
      if (!a.equals(b)) throw new Error(program + ': screenshot ' + name + ': ' + describePixelDifference(a, b));
    }
    figures.push('  ' + program + ': the same trace (' + webTrace.length + ' events) and the same ' + names.length +
                 ' screenshots');
  }
}

// The whole day drawn every frame, the pictures decoded ahead between frames
// with the idle time a device four times slower than real time has (--pace 4,
// as the native benchmarks play it): the same trace as the native run, and the
// figures of both side by side (the longest frames, the screens that decoded
// pictures not ready, the decodes against the pack's pictures, the memory).
async function wholeDayDecodedAhead() {
  const dir = path.join(out, 'day-native');
  fs.mkdirSync(path.join(dir, 'shots'), {recursive: true});
  const day = path.join(ROOT, 'tests', 'playthroughs', 'whole_day.script');
  const run = spawnSync(native, ['--headless', '--script', day, '--trace', 'trace.jsonl', '--shots', 'shots',
                                 '--writable', 'writable', '--seed', SEED, '--parental-gate', '--size', '960x640',
                                 '--stats', '--draw-every-frame', '--pace', '4'],
                        {cwd: dir, encoding: 'utf8', maxBuffer: 64 << 20, env: {...process.env, BV_QUIET: '1'}});
  assert(!run.error && run.status === 0, 'the native run failed: ' + (run.error ? run.error.message : run.stderr));
  const nativeTrace = fs.readFileSync(path.join(dir, 'trace.jsonl'), 'utf8').trimEnd().split('\n');
  const pictures = (function count(folder) {
    return fs.readdirSync(folder, {withFileTypes: true}).reduce((n, e) => n + (e.isDirectory()
      ? count(path.join(folder, e.name)) : e.name.endsWith('.png') ? 1 : 0), 0);
  })(path.join(site, 'pack'));
  const statsOf = (lines) => lines.filter((l) => l.startsWith('stats: ')).map((l) => '    ' + l);
  figures.push('the whole day drawn every frame, decoded ahead (--pace 4; the pack holds ' + pictures +
               ' pictures):', '  native headless, worker threads:', ...statsOf(run.stderr.split('\n')));

  const origin = await serve(['--no-feeds', '--isolated']);
  for (const [program, option] of [['brightvale-simd', ''], ['brightvale', '&simd=off']]) {
    const page = await openPage(origin + '/?script=whole_day.script&feeds=off&parental-gate=on&seed=' + SEED +
                                '&stats=1&draw-every-frame=1&pace=4' + option);
    // The page answers nothing while the day plays (one call into the program).
    const end = Date.now() + 600000;
    for (;;) {
      try {
        if (await page.evaluate('!!(window.brightvale && window.brightvale.result)')) break;
      } catch (e) {
        if (!/no answer/.test(e.message) || Date.now() > end) throw e;
      }
      assert(Date.now() < end, 'the whole day did not end in the browser');
      await new Promise((r) => setTimeout(r, 200));
    }
    const r = await page.evaluate(`(function() {
      var r = window.brightvale.result;
      return {status: r.status, trace: r.trace, stderr: r.stderr, program: window.brightvale.program};
    })()`);
    await browser.send('Target.closeTarget', {targetId: page.targetId});
    assert(r.program === program, 'the page loaded ' + r.program + ', not ' + program);
    assert(r.status === 0, program + ': the day ended with status ' + r.status + ':\n' + r.stderr.join('\n'));
    const webTrace = r.trace.trimEnd().split('\n');
    const at = firstDifference(nativeTrace, webTrace);
    fs.mkdirSync(path.join(out, 'day-' + program), {recursive: true});
    fs.writeFileSync(path.join(out, 'day-' + program, 'trace.jsonl'), r.trace);
    assert(at < 0, program + ': the traces part at line ' + (at + 1) + ':\n  native:  ' + nativeTrace[at] +
                   '\n  browser: ' + webTrace[at]);
    figures.push('  browser, ' + program + ', between frames (the same trace, ' + webTrace.length + ' events):',
                 ...statsOf(r.stderr));
  }
}

// Bytes as sent over the wire for a page load, by kind.
function watchTransfers(page) {
  const seen = new Map();
  const sizes = {wasm: 0, script: 0, pack: 0, page: 0, feeds: 0};
  page.on('Network.responseReceived', (p) => seen.set(p.requestId, new URL(p.response.url).pathname));
  page.on('Network.loadingFinished', (p) => {
    const where = seen.get(p.requestId) || '';
    const kind = where.endsWith('.wasm') ? 'wasm' : /\/brightvale(-simd)?\.js$/.test(where) ? 'script'
               : where.startsWith('/pack/') ? 'pack' : where.startsWith('/fernlight_extra/') || where.startsWith('/pictures/')
               ? 'feeds' : 'page';
    sizes[kind] += p.encodedDataLength;
  });
  return sizes;
}

async function playedWithRealTouches() {
  // No feed server, as the session's script expects: the ads' timing is the
  // launch values', not what a feed sets.
  const origin = await serve(['--no-feeds']);
  const downloads = path.join(out, 'downloads');
  fs.mkdirSync(downloads, {recursive: true});
  await browser.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  const page = await browser.newPage();
  await page.send('Network.enable');
  const sizes = watchTransfers(page);
  await page.goto(origin + '/?trace=1&feeds=off&seed=' + SEED);
  const shots = path.join(out, 'played');
  fs.mkdirSync(shots, {recursive: true});
  // The first "key back" (on the map) is the browser's back button, the others Escape.
  const player = new ScriptPlayer(page, {shots, backKeys: ['history', 'escape']});
  await page.waitFor('window.brightvale.timings.firstFrame', 30000, 'the first frame');
  await player.run(readScript(SESSION));

  const timings = await page.evaluate('window.brightvale.timings');
  const mib = (n) => (n / 1048576).toFixed(2) + ' MiB';
  figures.push('page load to the first frame ' + (timings.firstFrame / 1000).toFixed(2) + ' s, to the menu ' +
               (timings.menu / 1000).toFixed(2) + ' s (localhost; the splash screen is 6 s of the game)');
  figures.push('sent for the load: wasm ' + mib(sizes.wasm) + ', script ' + mib(sizes.script) + ', pack ' +
               mib(sizes.pack) + ', page ' + mib(sizes.page) + '; ' +
               mib(sizes.wasm + sizes.script + sizes.pack + sizes.page) + ' in all (feeds ' + mib(sizes.feeds) + ')');

  const trace = (await page.evaluate('window.brightvale.trace')).map((l) => JSON.parse(l));
  const seen = (ev, f = () => true) => trace.some((e) => e.ev === ev && f(e));
  assert(seen('entered', (e) => e.name === 'GamePlayScenceDateAsking'), 'scene 1 was not reached');
  assert(seen('entered', (e) => e.name === 'LevelUp') || seen('anim', (e) => /LevelUp|levelUp/.test(e.file || '')),
         'scene 1\'s popup did not come up');
  assert(trace.filter((e) => e.ev === 'anim' && e.name === 'exitIn').length >= 1, 'the exit dialog did not come up');
  assert(seen('capture', (e) => e.file === 'GalleryImageName.png' && e.ok), 'the park took no photo');
  assert(seen('bridge_out', (e) => e.json === '{"calling_method_name":"savePhoto"}'), 'the photo was not saved');
  assert(!seen('missing'), 'the pack lacks: ' + trace.filter((e) => e.ev === 'missing').map((e) => e.name).join(' '));
  // The photo: a download, and a copy in the page's gallery.
  await waitUntil(() => fs.readdirSync(downloads).some((n) => /^Brightvale-\d+\.png$/.test(n)), 10000,
                  'the photo to be downloaded');
  const photo = fs.readdirSync(downloads).find((n) => /^Brightvale-\d+\.png$/.test(n));
  assert(fs.readFileSync(path.join(downloads, photo)).subarray(1, 4).toString() === 'PNG', photo + ' is no PNG');
  const kept = await page.evaluate('Module.brightvaleGallery.list().then(function(p) { return p.map(function(x) { return x.name; }); })');
  assert(kept.includes(photo), 'the gallery holds ' + JSON.stringify(kept) + ', not ' + photo);

  // The menu's back key, once its note is closed: the exit dialog; yes ends
  // the game and the page offers another.
  for (const c of [['wait', '1.2'], ['tap-if', '@ad/cross'], ['tap-if', '@modal/btnOk'], ['wait', '1']])
    await player.command(c);
  const beforeBack = await page.evaluate('window.brightvale.trace.length');
  await player.command(['key', 'back']);
  await page.waitFor(`window.brightvale.trace.slice(${beforeBack}).some(function(l) { return /"name":"exitIn"/.test(l); })`,
                     5000, 'the exit dialog');
  await player.command(['wait', '1']);
  // The tap on yes by hand: the game ends with it, and its clock with the game.
  const [yes] = await player.point(['@yes']);
  await page.touch('touchStart', [yes]);
  await player.nextFrame();
  await page.touch('touchEnd', []);
  await page.waitFor('window.brightvale.gameEnded', 10000, 'the game to end');
  assert((await page.evaluate('window.brightvale.trace')).some((l) => JSON.parse(l).ev === 'exit'), 'no exit in the trace');
  fs.writeFileSync(path.join(shots, 'ended.png'), await page.screenshot());
  const before = (await page.evaluate('window.brightvale.trace')).length;
  const button = await page.evaluate(`(function() { var r = document.getElementById('bv-play-again').getBoundingClientRect();
    return {x: r.left + r.width / 2, y: r.top + r.height / 2}; })()`);
  await page.touch('touchStart', [button]);
  await page.touch('touchEnd', []);
  await page.waitFor(`window.brightvale.trace.slice(${before}).some(function(l) { return /"ev":"entered","name":"Policy"/.test(l); })`,
                     10000, 'the game to start again');
  assert(await page.evaluate('document.getElementById("bv-ended").hidden'), 'the play-again page stayed up');

  // Hidden: the game stands still; shown again, it goes on.
  await hiddenIsBackground(page);
  await browser.send('Target.closeTarget', {targetId: page.targetId});
}

async function waitUntil(fn, ms, what) {
  const end = Date.now() + ms;
  while (!fn()) {
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await new Promise((r) => setTimeout(r, 50));
  }
}

async function hiddenIsBackground(page) {
  // Another tab in front hides this one, as a child switching apps would.
  const other = await browser.newPage();
  await other.send('Target.activateTarget', {targetId: other.targetId});
  await page.waitFor('document.visibilityState === "hidden"', 5000, 'the page to be hidden');
  const t0 = await page.evaluate('window.brightvale.time()');
  await new Promise((r) => setTimeout(r, 1000));
  const t1 = await page.evaluate('window.brightvale.time()');
  assert(t1 === t0, 'the game went on while hidden (' + t0 + ' s, then ' + t1 + ' s)');
  await browser.send('Target.activateTarget', {targetId: page.targetId});
  await browser.send('Target.closeTarget', {targetId: other.targetId});
  await page.waitFor('document.visibilityState === "visible"', 5000, 'the page to be shown again');
  await page.waitFor('window.brightvale.time() > ' + (t1 + 0.5), 5000, 'the game to go on');
}

// The sample feeds from the page's own origin: both fetched, the pictures
// downloaded, the menu's promotion popup up with the feed's picture.
async function feedsFromTheOrigin() {
  const origin = await serve();
  const page = await toTheMenu(origin);
  const trace = (await page.evaluate('window.brightvale.trace')).map((l) => JSON.parse(l));
  for (const feed of ['back_exit.xml', 'start_universal_landscape.txt'])
    assert(trace.some((e) => e.ev === 'http' && e.url === origin + '/fernlight_extra/universal/' + feed && e.ok === true),
           feed + ' was not fetched from ' + origin);
  assert(trace.some((e) => e.ev === 'download' && e.ok === true && /adImage\.png$/.test(e.file)),
         'the promotion picture was not downloaded');
  await page.waitFor('window.brightvale.shown("ad/cross")', 5000, 'the promotion popup');
  await browser.send('Target.closeTarget', {targetId: page.targetId});
}

// A link out, with the parental gate on as the browser has it by default: the
// menu's more-fun button brings up the gate; a three-second hold opens the
// store's search on the web in a new tab (or, when the browser holds the tab
// back, offers the link to press), and the game's page stays where it was.
async function linkThroughTheGate() {
  const origin = await serve(['--no-feeds']);
  const page = await toTheMenu(origin, {query: '&feeds=off'});
  const player = new ScriptPlayer(page);
  for (const c of [['wait', '1.2'], ['tap-if', '@modal/btnOk'], ['wait', '1'], ['tap', '@moreFun'], ['wait', '0.5']])
    await player.command(c);
  const trace = () => page.evaluate('window.brightvale.trace');
  assert((await trace()).some((l) => /"ev":"gate","what":"shown"/.test(l)), 'no gate came up');
  const tabs = new Set((await browser.send('Target.getTargets')).targetInfos.map((t) => t.targetId));
  const [hold] = await player.point(['@gateHold']);
  // Held until the gate lets the link out (3 s of game time); the new tab then
  // comes to the front, and the game, hidden, stands still meanwhile.
  await page.touch('touchStart', [hold]);
  await page.waitFor('window.brightvale.trace.some(function(l) { return /"ev":"url","url":"market:\\/\\/search/.test(l); })',
                     8000, 'the gate to let the link out');
  const web = 'https://play.google.com/store/search?q=pub:Fernlight&c=apps';
  const newTab = async () => (await browser.send('Target.getTargets')).targetInfos
    .find((t) => !tabs.has(t.targetId) && t.type === 'page');
  let tab = await newTab();
  if (!tab) {
    // Held back: the page offers the link; a tap on it is the parent's own.
    await page.touch('touchEnd', []);
    await page.waitFor('!document.getElementById("bv-link").hidden', 3000, 'the link to be offered');
    assert(await page.evaluate('document.getElementById("bv-link-a").href') === web, 'the offered link is not ' + web);
    const a = await page.evaluate(`(function() { var r = document.getElementById('bv-link-a').getBoundingClientRect();
      return {x: r.left + r.width / 2, y: r.top + r.height / 2}; })()`);
    await page.touch('touchStart', [a]);
    await page.touch('touchEnd', []);
    await waitUntilAsync(async () => (tab = await newTab()), 5000, 'a new tab');
  }
  assert(tab.url === web || tab.url.startsWith('https://play.google.com/'), 'the new tab shows ' + tab.url);
  assert((await page.evaluate('location.pathname')) === '/', 'the game\'s page went to ' + (await page.evaluate('location.href')));
  // Back to the game (a hidden page takes no touches): the finger lifts, the game goes on.
  await browser.send('Target.closeTarget', {targetId: tab.targetId});
  await browser.send('Target.activateTarget', {targetId: page.targetId});
  await page.waitFor('document.visibilityState === "visible"', 5000, 'the game\'s page to be shown again');
  await page.touch('touchEnd', []);
  await page.waitFor('window.brightvale.time() > ' + ((await player.time()) + 0.5), 5000, 'the game to go on');
  await browser.send('Target.closeTarget', {targetId: page.targetId});
}

async function waitUntilAsync(fn, ms, what) {
  const end = Date.now() + ms;
  while (!(await fn())) {
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// A setting the store acknowledged is in the browser's storage even when the tab closes right after it.
async function acknowledgedWriteSurvivesClose() {
  const origin = await serve(['--no-feeds']);
  const page = await openPage(origin + '/?trace=1&parental-gate=off&feeds=off');
  await page.waitFor('window.brightvale.trace.some(function(l) { return /"key":"parentalGate","value":false/.test(l); })',
                     30000, 'the launch to write parentalGate');
  await browser.send('Target.closeTarget', {targetId: page.targetId});
  const again = await openPage(origin + '/pack/index.json');
  const stored = await again.evaluate(`(function() { for (var i = 0; i < localStorage.length; i++) {
    var k = localStorage.key(i); if (/^brightvale-settings:.*:parentalGate$/.test(k)) return localStorage.getItem(k); }
    return null; })()`);
  await browser.send('Target.closeTarget', {targetId: again.targetId});
  assert(stored === 'b0', 'parentalGate is stored as ' + JSON.stringify(stored) + ', not b0');
}

// A new page played to the menu.
async function toTheMenu(origin, {beforeLoad, query = ''} = {}) {
  const page = await openPage(origin + '/?trace=1' + query, {beforeLoad});
  await page.waitFor('window.brightvale.timings.menu', 30000, 'the menu');
  return page;
}

async function missingPackFile() {
  // A copy of the site without one picture of the story (a picture the first
  // screens need stops the launch, as on the desktop, with the reason on the page).
  const copy = path.join(out, 'site-missing-file');
  fs.cpSync(site, copy, {recursive: true});
  const gone = fs.readdirSync(path.join(site, 'pack', 'story')).filter((n) => n.endsWith('.png')).sort()
                 .map((n) => 'story/' + n)[0];
  fs.rmSync(path.join(copy, 'pack', gone));
  fs.rmSync(path.join(copy, 'pack', gone + '.gz'), {force: true});
  const origin = await serve(['--no-feeds'], copy);
  const page = await toTheMenu(origin, {query: '&feeds=off'});
  const lines = consoleLines(page, /pack file/);
  assert(lines.length === 1 && lines[0].text.includes(gone), 'the console said ' + JSON.stringify(lines));
  await playsOn(page, async () => {
    const trace = await page.evaluate('window.brightvale.trace');
    assert(trace.some((l) => l.includes('"ev":"missing"') && l.includes(gone)), 'the story did not note ' + gone + ' missing');
  });
}

// The game is still playing: the menu's Play starts the story (then after(), if given).
async function playsOn(page, after) {
  const player = new ScriptPlayer(page);
  await player.command(['wait', '1.2']);
  await player.command(['tap-if', '@ad/cross']);
  await player.command(['tap-if', '@modal/btnOk']);
  await player.command(['wait', '1']);
  await player.command(['tap', '@Play']);
  await player.command(['until', 'entered', 'name=GamePlayScenceStory', 'timeout', '10']);
  if (after) await after();
  await browser.send('Target.closeTarget', {targetId: page.targetId});
}

async function silentFeedServer() {
  const origin = await serve(['--relay', await silentServer()]);
  // The splash screen waits 5 s for its feeds, then drops them and goes on to the menu.
  const page = await toTheMenu(origin);
  const lines = consoleLines(page, /no answer from/);
  assert(lines.length === 1 && lines[0].text.includes(origin) && /the game goes on/.test(lines[0].text),
         'the console said ' + JSON.stringify(lines));
  const trace = await page.evaluate('window.brightvale.trace');
  assert(trace.some((l) => /pending request\(s\) abandoned/.test(l)), 'the game did not drop its feed requests');
  await playsOn(page);
}

// The feed server (the page's origin, relaying) redirects its feeds to another
// address of this machine, which would answer any origin: the answer is not
// used, whatever it holds, and the game goes on without its feeds.
async function redirectElsewhereRefused() {
  const feed = 'adSwitch=on|useCase=3|load=1|show=1|promoted=net.fernlight.Elsewhere';
  const elsewhere = await answeringServer('127.0.0.2', feed);
  const origin = await serve(['--relay', await redirectingServer(elsewhere.origin)]);
  const page = await toTheMenu(origin);
  const trace = await page.evaluate('window.brightvale.trace');
  const events = trace.map((l) => JSON.parse(l));
  const start = origin + '/fernlight_extra/universal/start_universal_landscape.txt';
  assert(elsewhere.asked.length > 0, 'the browser did not follow the redirect: nothing was tested');
  assert(events.some((e) => e.ev === 'http' && e.url === start && e.ok === false), 'the redirected feed was used');
  assert(trace.some((l) => l.includes('a redirect refused: 127.0.0.2 is not a public address')),
         'the refusal was not logged');
  await playsOn(page);
}

// What a browser does when site data is blocked or in some private windows:
// reading localStorage or opening IndexedDB throws.
const REFUSE_STORAGE = `
  Object.defineProperty(window, 'localStorage', {get: function() {
    throw new DOMException('The user denied permission to access the database.', 'SecurityError'); }});
  window.indexedDB.open = function() {
    throw new DOMException('The user denied permission to access the database.', 'SecurityError'); };`;
// A storage that fills up: after the first few, every write is refused for want of room.
const FILL_STORAGE = `
  (function() {
    var setItem = Storage.prototype.setItem, writes = 0;
    Storage.prototype.setItem = function(key, value) {
      if (++writes > 3) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      return setItem.call(this, key, value);
    };
  })();`;

async function storageRefused() {
  const origin = await serve(['--no-feeds']);
  const page = await toTheMenu(origin, {beforeLoad: REFUSE_STORAGE, query: '&feeds=off'});
  const lines = consoleLines(page, /settings:/);
  assert(lines.length === 1 && /cannot use the browser's storage/.test(lines[0].text),
         'the console said ' + JSON.stringify(lines));
  await playsOn(page);
}

async function storageFull() {
  const origin = await serve(['--no-feeds']);
  const page = await toTheMenu(origin, {beforeLoad: FILL_STORAGE, query: '&feeds=off'});
  const lines = consoleLines(page, /settings:/);
  assert(lines.length === 1 && /the browser's storage is full\); kept in memory/.test(lines[0].text),
         'the console said ' + JSON.stringify(lines));
  await playsOn(page);
}

// ---- the run

try {
  browser = await Browser.launch();
  await check('the same session headless and in the browser writes the same trace and the same pixels',
              sameSessionEverywhere);
  await check('the whole day decoded ahead between frames: the same trace as headless, and its figures',
              wholeDayDecodedAhead, {long: true});
  await check('played with real touches: the menu, the story skipped, scene 1, the exit dialog, the park\'s photo; ' +
              'the exit\'s yes and play again; hidden is the background', playedWithRealTouches);
  await check('the promotion feeds from the page\'s own origin', feedsFromTheOrigin);
  await check('a link out: the parental gate (on by default), then a new tab with the store\'s web page',
              linkThroughTheGate);
  await check('a setting the store acknowledged survives the tab closed at once', acknowledgedWriteSurvivesClose);
  await check('a pack file missing on the server: one console line, the game goes on', missingPackFile);
  await check('a feed server that never answers: the game goes on', silentFeedServer);
  await check('a feed redirected to another address of this machine is refused: the game goes on',
              redirectElsewhereRefused);
  await check('storage refused: one console line, the game goes on', storageRefused);
  await check('storage full: one console line, the game goes on', storageFull);
} finally {
  if (browser) await browser.close();
  cleanups.forEach((fn) => fn());
}

console.log('\n' + figures.join('\n'));
fs.writeFileSync(path.join(out, 'figures.txt'), figures.join('\n') + '\n');
if (failures.length) {
  console.log('\n' + failures.length + ' check(s) failed');
  process.exit(1);
}
