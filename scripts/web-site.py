#!/usr/bin/env python3
"""Lays out the browser build's site beside the program (brightvale.js,
brightvale.wasm, and brightvale-simd.* for browsers with WebAssembly SIMD): the page's files, the asset pack under pack/ with an index
of its files, and the playthrough scripts under scripts/ with theirs. Every
file that gzip makes at least a tenth smaller gets a .gz copy beside it, which
make web-serve (and any server set up to) sends to browsers that accept gzip.
Files of an earlier layout that are no longer made are removed.

    web-site.py --page DIR --pack DIR --scripts DIR --out DIR
"""
import argparse
import gzip
import json
import os
import shutil
import sys

# What the program and the page are, besides what is copied.
PROGRAM = ("brightvale.js", "brightvale.wasm", "brightvale-simd.js", "brightvale-simd.wasm")
# Kept compressed only when that saves at least this share.
MIN_SAVING = 0.10


def copy_if_changed(src, dst):
    if os.path.exists(dst) and os.path.getsize(dst) == os.path.getsize(src):
        with open(src, "rb") as a, open(dst, "rb") as b:
            if a.read() == b.read():
                return
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    shutil.copyfile(src, dst)


def files_below(root, skip=(), suffix=""):
    for folder, dirs, names in os.walk(root):
        dirs.sort()
        for name in sorted(names):
            if name.startswith(".") or name in skip or not name.endswith(suffix):
                continue
            full = os.path.join(folder, name)
            yield os.path.relpath(full, root).replace(os.sep, "/"), full


def write_index(path, entries):
    text = json.dumps({"version": 1, "files": entries}, indent=0, sort_keys=True) + "\n"
    if not os.path.exists(path) or open(path, encoding="utf-8").read() != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def compress(path):
    """Writes path.gz when it pays; returns the bytes a browser then fetches."""
    data = open(path, "rb").read()
    packed = gzip.compress(data, compresslevel=9, mtime=0)
    gz = path + ".gz"
    if len(packed) <= len(data) * (1 - MIN_SAVING):
        if not os.path.exists(gz) or open(gz, "rb").read() != packed:
            with open(gz, "wb") as f:
                f.write(packed)
        return len(packed)
    if os.path.exists(gz):
        os.remove(gz)
    return len(data)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--page", required=True)
    ap.add_argument("--pack", required=True)
    ap.add_argument("--scripts", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    out = args.out
    made = set(PROGRAM)

    for rel, full in files_below(args.page):
        copy_if_changed(full, os.path.join(out, rel))
        made.add(rel)

    # The pack whole; of the playthroughs only the scripts (not the pictures they are checked against).
    for folder, below, suffix in ((args.pack, "pack", ""), (args.scripts, "scripts", ".script")):
        index_name = "index.json"
        entries = []
        for rel, full in files_below(folder, suffix=suffix):
            copy_if_changed(full, os.path.join(out, below, rel))
            made.add(below + "/" + rel)
            entries.append({"path": rel, "bytes": os.path.getsize(full)})
        write_index(os.path.join(out, below, index_name), entries)
        made.add(below + "/" + index_name)

    transfer = {}
    for rel in sorted(made):
        full = os.path.join(out, rel)
        if os.path.exists(full):
            transfer[rel] = compress(full)

    for rel, full in list(files_below(out)):
        plain = rel[:-3] if rel.endswith(".gz") else rel
        if plain not in made:
            os.remove(full)

    def total(prefix):
        return sum(n for rel, n in transfer.items() if rel.startswith(prefix))

    mib = 1024 * 1024
    page = sum(n for rel, n in transfer.items() if "/" not in rel and not rel.startswith("brightvale"))
    print("web site: %s: wasm %.2f MiB (SIMD %.2f MiB), script %.2f MiB, page %.2f MiB, pack %.2f MiB (%d files) "
          "as sent" % (out, total("brightvale.wasm") / mib, total("brightvale-simd.wasm") / mib,
                       total("brightvale.js") / mib, page / mib, total("pack/") / mib,
                       sum(1 for rel in transfer if rel.startswith("pack/"))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
