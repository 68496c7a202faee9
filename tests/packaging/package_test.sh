#!/usr/bin/env bash
# The Debian package as a fresh machine gets it: built with CPack from this
# build tree, its declared dependencies and contents checked, unpacked into a
# scratch root, and the program in it started from another folder without
# --assets: headless, and as the desktop entry's Exec line starts it (in a
# window on a virtual display, where Xvfb is installed); and --check-pack
# passes the installed pack.
#   package_test.sh BUILD_DIR
set -euo pipefail
build="$1"
scratch="$(mktemp -d)"
children=()
cleanup() {
  for pid in "${children[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# No compression: the test reads the package right away.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" -D CPACK_DEBIAN_COMPRESSION_TYPE=none >"$scratch/cpack.txt" 2>&1 ||
  { cat "$scratch/cpack.txt" >&2; fail "cpack"; }
deb=$(ls "$scratch"/out/brightvale_*.deb)

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libjansson4 libsqlite3-0 libcurl4 libpng16-16 libdeflate0; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[[ $(dpkg-deb -f "$deb" Section) == games ]] || fail "not in the games section"
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/brightvale ./usr/share/brightvale/manifest.json ./usr/share/brightvale/scenes/MainMenu.csb \
  ./usr/share/applications/brightvale.desktop ./usr/share/icons/hicolor/48x48/apps/brightvale.png \
  ./usr/share/doc/brightvale/README.md ./usr/share/doc/brightvale/docs/headless.md; do
  grep -qxF "$f" <<<"$contents" || fail "the package lacks $f"
done
grep -q '\.stamp$' <<<"$contents" && fail "the build's stamp file is packaged"

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
entry="$root/usr/share/applications/brightvale.desktop"
desktop-file-validate "$entry" || fail "the desktop entry does not validate"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
icon=$(sed -n 's/^Icon=//p' "$entry")
[[ -x "$root/usr/bin/${exec_line%% *}" ]] || fail "Exec=$exec_line is not the installed program"
ls "$root"/usr/share/icons/hicolor/*/apps/"$icon".png >/dev/null || fail "no icon named $icon"

# From another folder, with a home of its own and no hint where the pack is.
home="$scratch/home"
mkdir -p "$home" "$scratch/elsewhere"
cd "$scratch/elsewhere"
export HOME="$home" ASAN_OPTIONS=detect_leaks=0
unset BV_ASSETS XDG_DATA_HOME
"$root/usr/bin/brightvale" --headless --seconds 8 --feed-server http://127.0.0.1:1 --trace "$scratch/trace.jsonl" \
  >"$scratch/run.txt" 2>&1 || { cat "$scratch/run.txt" >&2; fail "the installed program did not run"; }
grep -q '"ev":"entered","name":"MainMenu"' "$scratch/trace.jsonl" || fail "the main menu never entered"
grep -q '"ev":"missing"' "$scratch/trace.jsonl" && fail "files missing: $(grep '"ev":"missing"' "$scratch/trace.jsonl")"
log="$home/.local/share/brightvale/brightvale.log"
grep -q "^# brightvale: asset pack $root/usr/share/brightvale/," "$log" || fail "not the installed pack: $(head -1 "$log")"
"$root/usr/bin/brightvale" --check-pack "$root/usr/share/brightvale" >"$scratch/check.txt" 2>&1 ||
  { cat "$scratch/check.txt" >&2; fail "the installed pack does not pass --check-pack"; }

if command -v Xvfb >/dev/null; then
  display=$((200 + $$ % 300))
  while [[ -e /tmp/.X11-unix/X$display ]]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  children+=($!)
  for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.1; done
  rm -f "$log"
  # As a menu starts it: the Exec line, in the home folder.
  cd "$home"
  DISPLAY=":$display" SDL_AUDIODRIVER=dummy "$root/usr/bin/$exec_line" >"$scratch/window.txt" 2>&1 &
  game=$!
  children+=($game)
  for _ in $(seq 100); do grep -q 'asset pack' "$log" 2>/dev/null && break; sleep 0.1; done
  grep -q "^# brightvale: asset pack $root/usr/share/brightvale/," "$log" 2>/dev/null || { cat "$scratch/window.txt" >&2; fail "the window did not start on the installed pack"; }
  sleep 1
  kill -0 "$game" 2>/dev/null || fail "the window ended by itself: $(cat "$scratch/window.txt")"
  kill "$game"
  wait "$game" || fail "the window did not close cleanly: $(cat "$scratch/window.txt")"
fi
echo "package ok: $(basename "$deb")"
