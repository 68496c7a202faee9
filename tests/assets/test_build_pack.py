"""Tests of the asset pack builder (assets/tools/build_pack.py): run by CTest as assets_pack."""

import io
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import wave
import zlib

sys.dont_write_bytecode = True  # the build watches assets/tools: no caches there
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
TOOL = os.path.join(ROOT, "assets", "tools", "build_pack.py")
sys.path.insert(0, os.path.dirname(TOOL))
import build_pack  # noqa: E402


def decode_png(data):
    """(width, height, rows of (r, g, b, a)) of an 8-bit RGBA PNG, checking signature and CRCs."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "PNG signature"
    pos, idat, ihdr = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        assert zlib.crc32(kind + body) & 0xFFFFFFFF == crc, "CRC of %r" % kind
        if kind == b"IHDR":
            ihdr = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = ihdr
    assert (depth, colour, interlace) == (8, 6, 0), "8-bit RGBA, not interlaced"
    raw = zlib.decompress(idat)
    stride = width * 4
    assert len(raw) == height * (stride + 1)
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            else:
                assert f == 0, "filter type %d" % f
        rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(width)])
        prev = line
    return width, height, rows


def scene(children=(), animations=(), tracks=(), **root):
    root.setdefault("name", "Root")
    root["children"] = list(children)
    return {"version": 1, "root": root, "animations": list(animations), "tracks": list(tracks)}


def sprite(name, image, **fields):
    return dict(name=name, type="Sprite", image=image, **fields)


class Fixture(unittest.TestCase):
    """A throw-away source folder and pack folder."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="bv_pack_")
        self.src = os.path.join(self.tmp, "src")
        self.out = os.path.join(self.tmp, "out")
        os.makedirs(os.path.join(self.src, "scenes"))

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def put(self, rel, content):
        path = os.path.join(self.src, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(content if isinstance(content, str) else json.dumps(content, indent=1))

    def build(self):
        pack = build_pack.build(self.src)
        build_pack.write(pack, self.out)
        return pack

    def errors(self):
        with self.assertRaises(build_pack.PackError) as ctx:
            build_pack.build(self.src)
        return ctx.exception.errors

    def png(self, rel):
        with open(os.path.join(self.out, rel), "rb") as f:
            return decode_png(f.read())


class RealSourceTest(unittest.TestCase):
    """The checked-in source builds, the same bytes every time."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="bv_pack_real_")
        cls.out = [os.path.join(cls.tmp, "a"), os.path.join(cls.tmp, "b")]
        cls.runs = [subprocess.run([sys.executable, TOOL, "--src", os.path.join(ROOT, "assets", "src"), "--out", o],
                                   capture_output=True, text=True) for o in cls.out]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def read_tree(self, top):
        files = {}
        for d, _, names in os.walk(top):
            for n in names:
                with open(os.path.join(d, n), "rb") as f:
                    files[os.path.relpath(os.path.join(d, n), top)] = f.read()
        return files

    def test_builds_with_one_summary_line(self):
        for run in self.runs:
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertEqual(len(run.stdout.splitlines()), 1, run.stdout)
            self.assertIn("scene files", run.stdout)

    def test_two_runs_give_identical_bytes_and_a_rerun_writes_nothing(self):
        a, b = self.read_tree(self.out[0]), self.read_tree(self.out[1])
        self.assertEqual(sorted(a), sorted(b))
        for name in a:
            self.assertEqual(a[name], b[name], name)
        again = subprocess.run([sys.executable, TOOL, "--src", os.path.join(ROOT, "assets", "src"), "--out",
                                self.out[0]], capture_output=True, text=True)
        self.assertIn(" 0 written, 0 removed", again.stdout)
        self.assertEqual(self.read_tree(self.out[0]), a)

    def test_manifest_lists_every_file_written(self):
        files = self.read_tree(self.out[0])
        manifest = json.loads(files.pop("manifest.json"))
        listed = {e["path"]: e for e in manifest["files"]}
        self.assertEqual(set(listed), set(files))
        for path, entry in listed.items():
            self.assertEqual(entry["bytes"], len(files[path]), path)

    def test_seed_files_are_where_the_game_looks(self):
        files = self.read_tree(self.out[0])
        for name in ("scenes/Example.csb", "scenes/ExampleBadge.csb", "Adloading/title.plist", "sounds/bg.mp3",
                     "sounds/selection.mp3", "soundOn.png", "Adloading/bar.png", "pointing-hand.png"):
            self.assertIn(name, files)
        w, h, rows = decode_png(files["soundOn.png"])
        self.assertEqual((w, h), (60, 60))
        self.assertEqual(rows[0][0][3], 0, "outside the circle is transparent")
        self.assertEqual(rows[30][3][3], 255, "inside the circle is opaque")
        w, h, rows = decode_png(files["black.png"])
        self.assertEqual((w, h), (100, 64))
        self.assertEqual(rows[2][2], (0, 0, 0, 255))
        self.assertEqual(decode_png(files["Adloading/bg.png"])[:2], (960, 640))
        # The embedded file's sprite uses a texture rectangle [20, 0, 80, 80]: the sheet covers it.
        self.assertEqual(decode_png(files["example/badgeSheet.png"])[:2], (100, 80))
        # An image track on Star (96 x 96) sizes the image it switches to.
        self.assertEqual(decode_png(files["example/starLit.png"])[:2], (96, 96))


class ImageTest(Fixture):
    def test_images_named_only_in_scene_files_get_placeholders_of_the_nodes_size(self):
        self.put("scenes/A.csb", scene(
            [sprite("Big", "girl/body.png", size=[120, 200]),
             sprite("Cut", "girl/sheet.png", rect=[10, 20, 30, 40]),
             sprite("Cut2", "girl/sheet.png", rect=[50, 0, 20, 10]),
             sprite("Plain", "girl/plain.png"),
             {"name": "Bar", "type": "ProgressBar", "image": "bar/fill.png", "size": [300.5, 20]},
             {"name": "Fx", "type": "Particles", "particle": "particles/fx.plist"}],
            tracks=[{"node": "Big", "property": "image", "keys": [{"frame": 0, "value": "girl/body2.png"}]}]))
        self.put("images.txt", "girl/plain.png round\n")
        self.build()
        for name, size in (("girl/body.png", (120, 200)), ("girl/body2.png", (120, 200)),
                           ("girl/sheet.png", (70, 60)),  # the far corners of both rectangles
                           ("girl/plain.png", (64, 64)), ("bar/fill.png", (301, 20)),
                           ("particles/dot.png", (32, 32))):
            self.assertEqual(self.png(name)[:2], size, name)
        # The default particle file was generated, and names the dot image.
        with open(os.path.join(self.out, "particles/fx.plist")) as f:
            self.assertEqual(json.load(f)["image"], "particles/dot.png")

    def test_an_explicit_size_wins_but_must_hold_every_rect(self):
        self.put("scenes/A.csb", scene([sprite("S", "s.png", size=[500, 500]), sprite("R", "r.png", rect=[0, 0, 90, 10])]))
        self.put("images.txt", "s.png 40x30\nr.png 80x80\n")
        errors = self.errors()
        self.assertEqual(len(errors), 1, errors)
        self.assertIn("A.csb", errors[0])
        self.assertIn("rect", errors[0])
        self.assertIn("images.txt:2", errors[0])
        self.put("images.txt", "s.png 40x30\nr.png 90x80\n")
        self.build()
        self.assertEqual(self.png("s.png")[:2], (40, 30))

    def test_shape_colour_border_and_label(self):
        self.put("images.txt", "box.png 40x20 #ff0000\nlabelled.png 120x40 #ffffff\nbare.png 120x40 #ffffff nolabel\n"
                               "ring.png 21x21 circle  # a trailing comment\nicon/{1..3}.png 10x10\n")
        pack = self.build()
        _, _, rows = self.png("box.png")
        self.assertEqual(rows[10][20], (255, 0, 0, 255), "fill")
        self.assertEqual(rows[0][0], (153, 0, 0, 255), "darker 1-pixel border")
        self.assertEqual(rows[1][1], (255, 0, 0, 255))
        ink = lambda rows: sum(1 for r in rows for p in r if p[:3] != (255, 255, 255) and p[:3] != (153, 153, 153))
        self.assertGreater(ink(self.png("labelled.png")[2]), 0, "the name is drawn")
        self.assertEqual(ink(self.png("bare.png")[2]), 0)
        _, _, ring = self.png("ring.png")
        self.assertEqual(ring[0][0][3], 0)
        self.assertEqual(ring[10][10][3], 255)
        self.assertEqual(ring[0][10][3], 255, "the circle touches the edge at the middle")
        self.assertEqual([p for p in pack.outputs if p.startswith("icon/")], ["icon/1.png", "icon/2.png", "icon/3.png"])

    def test_a_frame_is_a_band_round_a_clear_middle(self):
        self.put("images.txt", 'frame.png 64x32 frame #ff0000 "photo frame"\n')
        self.build()
        _, _, rows = self.png("frame.png")  # a band of 32 // 16 = 2 pixels
        self.assertEqual(rows[0][0], (153, 0, 0, 255), "outer border")
        self.assertEqual(rows[1][10], (153, 0, 0, 255), "the band's inner edge")
        self.assertEqual(rows[16][1], (153, 0, 0, 255))
        self.assertEqual(rows[16][62], (153, 0, 0, 255))
        self.assertEqual(rows[16][32], (0, 0, 0, 0), "the middle is clear")
        self.assertEqual(rows[2][2], (0, 0, 0, 0), "no label in it")

    def test_each_screen_may_keep_its_listings_in_lists(self):
        self.put("sounds.txt", "sounds/common.mp3\n")
        self.put("lists/spa.sounds.txt", "sounds/spa.mp3\n")
        self.put("lists/spa.images.txt", 'spa/sponge.png 30x30 "sponge"\n')
        pack = self.build()
        self.assertIn("sounds/spa.mp3", pack.outputs)
        self.assertEqual(self.png("spa/sponge.png")[:2], (30, 30))
        self.put("lists/park.sounds.txt", "sounds/common.mp3\n")
        self.assertTrue(any("lists/park.sounds.txt:1" in e and "sounds.txt:1" in e for e in self.errors()),
                        "the same sound listed twice names both places")
        os.remove(os.path.join(self.src, "lists/park.sounds.txt"))
        self.put("lists/notes.md", "hello")
        self.assertTrue(any("notes.md" in e and "not a listing" in e for e in self.errors()))

    def test_a_label_of_its_own_says_what_the_thing_is_and_wraps_to_fit(self):
        self.put("images.txt", 'named.png 64x64 #ffffff\nrole.png 64x64 #ffffff "shampoo bottle"\n'
                               'wide.png 200x40 #ffffff "shampoo bottle"\n')
        self.build()
        inked_rows = lambda rows: [y for y, r in enumerate(rows) if any(p[:3] not in ((255, 255, 255), (153, 153, 153))
                                                                        for p in r[1:-1])]
        named, role, wide = (self.png(n)[2] for n in ("named.png", "role.png", "wide.png"))
        self.assertNotEqual(role, named, "the role is drawn, not the file name")
        # Too long for one line at 64 pixels, the role is written on two; on a wide image, on one.
        spans = lambda rows: [y for i, y in enumerate(inked_rows(rows)) if i == 0 or y != inked_rows(rows)[i - 1] + 1]
        self.assertEqual(len(spans(role)), 2)
        self.assertEqual(len(spans(wide)), 1)


class SoundTest(Fixture):
    def test_sounds_are_small_wav_whatever_their_name(self):
        self.put("sounds.txt", "# effects and a bed\nsounds/a.mp3\nsounds/b.mp3\nmusic/bed.mp3 loop\nlong.mp3 loop 3.5\n")
        self.build()
        def read(name):
            with open(os.path.join(self.out, name), "rb") as f:
                data = f.read()
            self.assertEqual(data[:4] + data[8:12], b"RIFFWAVE", name)
            w = wave.open(io.BytesIO(data))
            return (w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()), w.readframes(w.getnframes())
        fmt, a = read("sounds/a.mp3")
        self.assertEqual(fmt, (1, 1, 8000, 1600))
        _, b = read("sounds/b.mp3")
        self.assertNotEqual(a, b, "pitch depends on the name")
        self.assertLessEqual(max(a) - 128, 40, "quiet")
        self.assertEqual(read("music/bed.mp3")[0][3], 16000)
        self.assertEqual(read("long.mp3")[0][3], 28000)


class ValidationTest(Fixture):
    """Each bad source fails the build with a message naming the file and the field."""

    GOOD = scene([sprite("Girl", "girl.png", size=[10, 10], children=[{"name": "Face"}]),
                  {"name": "Box", "file": "Box.csb"}],
                 animations=[{"name": "Ani", "start": 0, "end": 10}],
                 tracks=[{"node": "Girl/Face", "property": "position", "keys": [{"frame": 0, "value": [1, 2]}]},
                         {"node": "Box/Lid", "property": "visible", "keys": [{"frame": 0, "value": False}]}])
    BOX = scene([{"name": "Lid"}], name="Box")

    def setUp(self):
        super().setUp()
        self.put("scenes/Box.csb", self.BOX)
        self.put("sounds.txt", "tick.mp3\n")

    def test_the_good_scene_builds_with_tracks_into_embedded_files(self):
        self.put("scenes/Main.csb", self.GOOD)
        self.build()
        with open(os.path.join(self.out, "scenes/Main.csb")) as f:
            self.assertEqual(json.load(f), self.GOOD, "copied as written")

    def test_errors_name_file_and_field(self):
        def edit(f):
            doc = json.loads(json.dumps(self.GOOD))
            f(doc)
            return doc
        kids = lambda d: d["root"]["children"]
        cases = [
            ("wrong type", edit(lambda d: kids(d)[0].update(position="left")),
             ["Main.csb", "root.children[0]", '"Girl"', "position", "[x, y]"]),
            ("integer wanted", edit(lambda d: kids(d)[0].update(z=1.5)), ["Main.csb", "z", "integer"]),
            ("opacity range", edit(lambda d: kids(d)[0].update(opacity=300)), ["Main.csb", "opacity"]),
            ("unknown field", edit(lambda d: kids(d)[0].update(postion=[0, 0])), ["Main.csb", "postion", "unknown"]),
            ("unknown type", edit(lambda d: kids(d)[0].update(type="Spirte")), ["Main.csb", "type", "Sprite"]),
            ("missing node", edit(lambda d: d["tracks"][0].update(node="Girl/Nose")),
             ["Main.csb", "tracks[0].node", "Girl/Nose", "Face"]),
            ("missing node in embedded file", edit(lambda d: d["tracks"][1].update(node="Box/Lit")),
             ["Main.csb", "tracks[1].node", "Box/Lit"]),
            ("missing embedded file", edit(lambda d: kids(d)[1].update(file="Crate.csb")),
             ["Main.csb", "root.children[1]", "file", "Crate.csb"]),
            ("embedding a non-scene", edit(lambda d: kids(d)[1].update(file="tick.mp3")),
             ["Main.csb", "file", "tick.mp3", "not a scene file"]),
            ("start after end", edit(lambda d: d["animations"][0].update(start=20)),
             ["Main.csb", "animations[0].end", "before start"]),
            ("key of the wrong type", edit(lambda d: d["tracks"][0]["keys"][0].update(value=True)),
             ["Main.csb", "tracks[0].keys[0].value", "position"]),
            ("unknown property", edit(lambda d: d["tracks"][0].update(property="color")),
             ["Main.csb", "tracks[0].property"]),
            ("image track on a plain node", edit(lambda d: d["tracks"][0].update(
                property="image", keys=[{"frame": 0, "value": "x.png"}])), ["Main.csb", "tracks[0].property", "Sprite"]),
            ("particles without a file", edit(lambda d: kids(d).append({"name": "P", "type": "Particles"})),
             ["Main.csb", "root.children[2]", "particle", "missing"]),
            ("unsafe name", edit(lambda d: kids(d)[0].update(image="../../etc/x.png")), ["Main.csb", "image", ".."]),
            ("slash in a name", edit(lambda d: kids(d)[0].update(name="a/b")), ["Main.csb", "name", "/"]),
            ("no root", {"version": 1}, ["Main.csb", "root", "missing"]),
            ("not JSON", '{"version": 1,\n "root": {]\n}', ["Main.csb:2:", "not valid JSON"]),
            ("duplicate key", '{"root": {"name": "a", "name": "b"}}', ["Main.csb", "root", "name", "more than once"]),
        ]
        for label, doc, expected in cases:
            with self.subTest(label):
                self.put("scenes/Main.csb", doc)
                errors = self.errors()
                self.assertTrue(any(all(e in line for e in expected) for line in errors),
                                "expected a line with %r, got:\n%s" % (expected, "\n".join(errors)))

    def test_loops_of_embedded_files_are_refused(self):
        self.put("scenes/Main.csb", self.GOOD)
        self.put("scenes/Box.csb", scene([{"name": "Lid", "file": "Main.csb"}], name="Box"))
        errors = self.errors()
        self.assertEqual(len(errors), 1, errors)
        self.assertIn("loop", errors[0])
        self.assertRegex(errors[0], r"(Main|Box)\.csb -> (Main|Box)\.csb -> (Main|Box)\.csb")

    def test_listing_and_particle_file_errors(self):
        cases = [
            ("images.txt", "a.png 10x10 hexagon\n", ["images.txt:1", "hexagon"]),
            ("images.txt", 'a.png "one" "two"\n', ["images.txt:1", "two labels"]),
            ("images.txt", 'a.png ""\n', ["images.txt:1", "empty label"]),
            ("images.txt", "a.png\nA.png\n", ["images.txt:2", "only in case"]),
            ("images.txt", "a.png\na.png 5x5\n", ["images.txt:2", "images.txt:1"]),
            ("sounds.txt", "a.mp3 forever\n", ["sounds.txt:1", "forever"]),
            ("sounds.txt", "a.mp3 loop 99\n", ["sounds.txt:1", "out of range"]),
            ("particles/p.plist", '{"life": "long"}', ["p.plist", "life", "number"]),
            ("particles/p.plist", '{"duration": -2}', ["p.plist", "duration"]),
            ("particles/p.plist", '{"startColour": [1, 2, 3]}', ["p.plist", "startColour", "unknown"]),
            ("scenes/notes.txt", "hello", ["notes.txt", "not a scene file"]),
            ("stray.txt", "hello", ["stray.txt", "not part of the asset source"]),
        ]
        for rel, content, expected in cases:
            with self.subTest(rel=rel, content=content):
                self.put(rel, content)
                errors = self.errors()
                self.assertTrue(any(all(e in line for e in expected) for line in errors),
                                "expected a line with %r, got:\n%s" % (expected, "\n".join(errors)))
                os.remove(os.path.join(self.src, rel))

    def test_a_failed_build_writes_nothing_and_exits_1(self):
        bad = json.loads(json.dumps(self.GOOD))
        bad["root"]["children"][0]["position"] = "left"
        self.put("scenes/Main.csb", bad)
        run = subprocess.run([sys.executable, TOOL, "--src", self.src, "--out", self.out], capture_output=True, text=True)
        self.assertEqual(run.returncode, 1)
        self.assertIn("Main.csb", run.stderr)
        self.assertIn("not written", run.stderr)
        self.assertFalse(os.path.exists(self.out))


class RebuildTest(Fixture):
    def test_files_no_longer_made_are_removed_and_others_left_alone(self):
        self.put("scenes/A.csb", scene([sprite("S", "gone/s.png")]))
        self.put("images.txt", "kept.png\n")
        self.build()
        stamp = os.path.join(self.out, ".stamp")
        open(stamp, "w").close()  # the build system's file, not in the manifest
        os.remove(os.path.join(self.src, "scenes/A.csb"))
        self.build()
        self.assertFalse(os.path.exists(os.path.join(self.out, "gone")))
        self.assertFalse(os.path.exists(os.path.join(self.out, "scenes/A.csb")))
        self.assertTrue(os.path.exists(os.path.join(self.out, "kept.png")))
        self.assertTrue(os.path.exists(stamp))


if __name__ == "__main__":
    unittest.main()
