"""Checks of scene files and particle files against the format in docs/scene-files.md.

Each check appends clear messages ("<file>: <where>: <what>") to a list and returns
what the pack builder needs from the file: the node tree, the images, particle files
and embedded scene files it names, and its tracks (checked once embedding is known).
"""

import difflib
import json
import math

SCENE_MAX_BYTES = 4 * 1024 * 1024  # the loader refuses larger files
PARTICLE_MAX_BYTES = 64 * 1024
MAX_DEPTH = 64  # node nesting the loader reads, embedded files included
NODE_TYPES = ("Node", "Sprite", "Particles", "Button", "ProgressBar")
SPRITE_TYPES = ("Sprite", "Button")  # the types a texture rectangle and an image track apply to
PROPERTIES = ("position", "scale", "rotation", "opacity", "visible", "image")


class JsonObject(dict):
    """A JSON object that remembers keys given twice (the loader refuses such files)."""

    def __init__(self, pairs):
        super().__init__()
        self.duplicates = []
        for k, v in pairs:
            if k in self:
                self.duplicates.append(k)
            self[k] = v


def _refuse_constant(name):
    raise ValueError("%s is not JSON" % name)


def parse_json(data, file, errors, max_bytes):
    """The parsed document, or None with a message in errors."""
    if len(data) > max_bytes:
        errors.append("%s: %d bytes, more than the loader's limit of %d" % (file, len(data), max_bytes))
        return None
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        errors.append("%s: not UTF-8 (byte %d)" % (file, e.start))
        return None
    try:
        return json.loads(text, object_pairs_hook=JsonObject, parse_constant=_refuse_constant)
    except json.JSONDecodeError as e:
        errors.append("%s:%d:%d: not valid JSON: %s" % (file, e.lineno, e.colno, e.msg))
    except ValueError as e:
        errors.append("%s: not valid JSON: %s" % (file, e))
    except RecursionError:
        errors.append("%s: nested far deeper than the loader's %d levels" % (file, MAX_DEPTH))
    return None


def check_name(name):
    """Why name cannot be a file name in the pack, or None when it can."""
    if not isinstance(name, str) or not name:
        return "a file name must be a non-empty string"
    if len(name) > 255:
        return "file name longer than 255 characters"
    if name.startswith("/") or "\\" in name or any(ord(c) < 32 for c in name):
        return "file name %s must be a relative path with '/' separators" % json.dumps(name)
    if any(part in ("", ".", "..") for part in name.split("/")):
        return "file name %s has an empty, '.' or '..' part" % json.dumps(name)
    return None


# ---------------------------------------------------------------- value checks
# Each returns None when the value is right, else what was expected.

def _show(v):
    text = json.dumps(v)
    return text if len(text) <= 40 else text[:37] + "..."


def _is_number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool) and math.isfinite(v)


def _is_integer(v):
    return isinstance(v, int) and not isinstance(v, bool)


def expect_string(v):
    return None if isinstance(v, str) else "a string"


def expect_name(v):
    if not isinstance(v, str):
        return "a file name (string)"
    return check_name(v)


def expect_bool(v):
    return None if isinstance(v, bool) else "true or false"


def expect_number(v):
    return None if _is_number(v) else "a number"


def expect_integer(v):
    return None if _is_integer(v) else "an integer"


def expect_vec2(v):
    return None if isinstance(v, list) and len(v) == 2 and all(map(_is_number, v)) else "[x, y] (two numbers)"


def expect_size(v):
    if expect_vec2(v):
        return "[w, h] (two numbers)"
    return None if v[0] >= 0 and v[1] >= 0 else "[w, h] not negative"


def expect_scale(v):
    return None if _is_number(v) or not expect_vec2(v) else "a number or [sx, sy]"


def expect_opacity(v):
    return None if _is_number(v) and 0 <= v <= 255 else "a number from 0 to 255"


def expect_rgb(v):
    ok = isinstance(v, list) and len(v) == 3 and all(_is_number(c) and 0 <= c <= 255 for c in v)
    return None if ok else "[r, g, b] (numbers from 0 to 255)"


def expect_rgba(v):
    ok = isinstance(v, list) and len(v) in (3, 4) and all(_is_number(c) and 0 <= c <= 255 for c in v)
    return None if ok else "[r, g, b, a] (numbers from 0 to 255)"


def expect_rect(v):
    if not (isinstance(v, list) and len(v) == 4 and all(map(_is_number, v))):
        return "[x, y, w, h] (four numbers)"
    return None if v[0] >= 0 and v[1] >= 0 and v[2] > 0 and v[3] > 0 else "[x, y, w, h] with x, y >= 0 and w, h > 0"


def expect_type(v):
    return None if v in NODE_TYPES else "one of " + ", ".join(NODE_TYPES)


def expect_array(v):
    return None if isinstance(v, list) else "an array"


def expect_object(v):
    return None if isinstance(v, dict) else "an object"


def expect_frame(v):
    return None if _is_integer(v) and v >= 0 else "a frame number (integer, 0 or more)"


def expect_positive_integer(v):
    return None if _is_integer(v) and v > 0 else "a positive integer"


def expect_version(v):
    return None if v == 1 and _is_integer(v) else "1"


def expect_property(v):
    return None if v in PROPERTIES else "one of " + ", ".join(PROPERTIES)


KEY_VALUE = {
    "position": expect_vec2,
    "scale": expect_scale,
    "rotation": expect_number,
    "opacity": expect_opacity,
    "visible": expect_bool,
    "image": expect_name,
}

NODE_FIELDS = {
    "name": expect_string, "type": expect_type, "position": expect_vec2, "anchor": expect_vec2,
    "size": expect_size, "scale": expect_scale, "rotation": expect_number, "visible": expect_bool,
    "opacity": expect_opacity, "color": expect_rgb, "z": expect_integer, "globalZ": expect_number,
    "tag": expect_integer, "image": expect_name, "rect": expect_rect, "particle": expect_name,
    "file": expect_name, "children": expect_array, "comment": expect_string,
}
TOP_FIELDS = {
    "version": expect_version, "frameRate": expect_positive_integer, "root": expect_object,
    "animations": expect_array, "tracks": expect_array, "comment": expect_string,
}
ANIMATION_FIELDS = {"name": expect_string, "start": expect_frame, "end": expect_frame, "comment": expect_string}
TRACK_FIELDS = {"node": expect_string, "property": expect_property, "keys": expect_array, "comment": expect_string}
KEY_FIELDS = {"frame": expect_frame, "value": None, "tween": expect_bool, "comment": expect_string}
PARTICLE_FIELDS = {
    "version": expect_version, "duration": expect_number, "emissionRate": expect_number,
    "life": expect_number, "speed": expect_number, "angle": expect_number, "angleVar": expect_number,
    "startSize": expect_number, "endSize": expect_number, "startColor": expect_rgba,
    "endColor": expect_rgba, "image": expect_name, "comment": expect_string,
}


def _check_fields(obj, table, where, report):
    """Reports duplicate, unknown and wrongly typed fields; returns the names of the fields that are right."""
    for k in getattr(obj, "duplicates", ()):
        report(where, k, "given more than once")
    good = set()
    for k, v in obj.items():
        if k not in table:
            near = difflib.get_close_matches(k, table, 1)
            hint = 'did you mean "%s"?' % near[0] if near else "known: " + ", ".join(sorted(table))
            report(where, k, "unknown field (%s)" % hint)
            continue
        check = table[k]
        problem = check(v) if check else None
        if problem:
            report(where, k, "expected %s, got %s" % (problem, _show(v)))
        else:
            good.add(k)
    return good


# ---------------------------------------------------------------- scene files

class NodeInfo:
    """What the pack builder needs of one node."""

    def __init__(self, where, name, type_, size, rect, image, file):
        self.where = where  # "root.children[1]"
        self.name = name
        self.type = type_
        self.size = size  # (w, h) or None
        self.rect = rect  # (x, y, w, h) or None
        self.image = image
        self.file = file  # embedded scene file name, or None
        self.embedded = None  # its SceneInfo, once the pack has resolved the name
        self.embed_failed = False  # the name did not resolve (already reported)
        self.children = []

    def image_extent(self):
        """The image size this node needs: its rectangle's far corner, else its size; None when neither."""
        if self.rect:
            return (math.ceil(self.rect[0] + self.rect[2]), math.ceil(self.rect[1] + self.rect[3]))
        if self.size and self.size[0] > 0 and self.size[1] > 0:
            return (math.ceil(self.size[0]), math.ceil(self.size[1]))
        return None


class SceneInfo:
    def __init__(self, name, src):
        self.name = name  # the name the game loads it by
        self.src = src  # for messages: "scenes/Example.csb"
        self.root = None
        self.images = []  # (image name, NodeInfo or None, where)
        self.particles = []  # (particle file name, where)
        self.embeds = []  # (NodeInfo, where)
        self.tracks = []  # (where, node path, property, [(where, value)])


class Reporter:
    def __init__(self, src, errors):
        self.src = src
        self.errors = errors

    def __call__(self, where, field, message):
        at = where + "." + field if field and where else (field or where)
        self.errors.append("%s: %s: %s" % (self.src, at, message) if at else "%s: %s" % (self.src, message))


def check_scene(doc, name, src, errors):
    """Checks one scene file on its own; returns its SceneInfo (None when it has no usable root)."""
    report = Reporter(src, errors)
    info = SceneInfo(name, src)
    if not isinstance(doc, dict):
        report("", "", "the file must be one JSON object")
        return None
    good = _check_fields(doc, TOP_FIELDS, "", report)
    if "root" not in doc:
        report("", "root", "missing: a scene file needs a root node object")
    if "root" in good:
        info.root = _check_node(doc["root"], "root", "", 0, info, report)

    names = set()
    for i, a in enumerate(doc.get("animations", []) if "animations" in good else []):
        where = "animations[%d]" % i
        if not isinstance(a, dict):
            report(where, "", "expected an object")
            continue
        ok = _check_fields(a, ANIMATION_FIELDS, where, report)
        for f in ("name", "start", "end"):
            if f not in a:
                report(where, f, "missing")
        if "name" in ok:
            if not a["name"]:
                report(where, "name", "must not be empty")
            elif a["name"] in names:
                report(where, "name", "animation %s is defined twice" % _show(a["name"]))
            names.add(a["name"])
        if "start" in ok and "end" in ok and a["start"] > a["end"]:
            report(where, "end", "end frame %d is before start frame %d" % (a["end"], a["start"]))

    for i, t in enumerate(doc.get("tracks", []) if "tracks" in good else []):
        where = "tracks[%d]" % i
        if not isinstance(t, dict):
            report(where, "", "expected an object")
            continue
        ok = _check_fields(t, TRACK_FIELDS, where, report)
        for f in ("property", "keys"):
            if f not in t:
                report(where, f, "missing")
        if "keys" in ok and not t["keys"]:
            report(where, "keys", "a track needs at least one key")
        path = t.get("node", "") if "node" in ok else None
        if path and any(p == "" for p in path.split("/")):
            report(where, "node", "node path %s has an empty part" % _show(path))
            path = None
        prop = t.get("property") if "property" in ok else None
        keys = []
        for k, key in enumerate(t.get("keys", []) if "keys" in ok else []):
            kw = "%s.keys[%d]" % (where, k)
            if not isinstance(key, dict):
                report(kw, "", "expected an object")
                continue
            _check_fields(key, KEY_FIELDS, kw, report)
            for f in ("frame", "value"):
                if f not in key:
                    report(kw, f, "missing")
            if "value" in key and prop:
                problem = KEY_VALUE[prop](key["value"])
                if problem:
                    report(kw, "value", "expected %s for a %s track, got %s" % (problem, prop, _show(key["value"])))
                else:
                    keys.append((kw, key["value"]))
        if path is not None and prop:
            info.tracks.append((where, path, prop, keys))
    return info


def _check_node(j, where, parent_path, depth, info, report):
    if not isinstance(j, dict):
        report(where, "", "expected a node object")
        return None
    name = j.get("name") if isinstance(j.get("name"), str) else ""
    # The slash path tracks use (below the root); the root is shown by its name.
    path = (parent_path + "/" + name if parent_path else name) if depth else ""
    shown = path if depth else name
    label = '%s (node "%s")' % (where, shown) if shown else where
    good = _check_fields(j, NODE_FIELDS, label, report)
    type_ = j["type"] if "type" in good else "Node" if "type" not in j else None  # None: already reported
    if "/" in name:
        report(label, "name", "a node name cannot contain '/' (tracks and the game address nodes by slash paths)")
    if depth > MAX_DEPTH:
        report(label, "", "nodes nested deeper than %d levels are not loaded" % MAX_DEPTH)
        return None

    if type_ and "image" in good and type_ in ("Node", "Particles"):
        report(label, "image", "a node of type %s shows no image (use Sprite, Button or ProgressBar)" % type_)
    if type_ and "rect" in good and type_ not in SPRITE_TYPES:
        report(label, "rect", "a texture rectangle applies only to Sprite and Button, not %s" % type_)
    if type_ and "particle" in good and type_ != "Particles":
        report(label, "particle", "read only on a node of type Particles, not %s" % type_)
    if type_ == "Particles" and "particle" not in j:
        report(label, "particle", "missing: a Particles node needs a particle file")

    node = NodeInfo(where, name, type_,
                    tuple(j["size"]) if "size" in good else None,
                    tuple(j["rect"]) if "rect" in good else None,
                    j["image"] if "image" in good else None,
                    j["file"] if "file" in good else None)
    if node.image:
        info.images.append((node.image, node, label + ".image"))
    if "particle" in good:
        info.particles.append((j["particle"], label + ".particle"))
    if node.file:
        info.embeds.append((node, label + ".file"))
    if "children" in good:
        for i, c in enumerate(j["children"]):
            child = _check_node(c, "%s.children[%d]" % (where, i), path, depth + 1, info, report)
            if child:
                node.children.append(child)
    return node


# ---------------------------------------------------------------- particle files

def check_particle(doc, src, errors):
    """Checks one particle file; returns the image it names (or None)."""
    report = Reporter(src, errors)
    if not isinstance(doc, dict):
        report("", "", "the file must be one JSON object")
        return None
    good = _check_fields(doc, PARTICLE_FIELDS, "", report)
    if "duration" in good and doc["duration"] < 0 and doc["duration"] != -1:
        report("", "duration", "expected -1 (endless) or a number of seconds, got %s" % _show(doc["duration"]))
    if "emissionRate" in good and not 0 <= doc["emissionRate"] <= 1000:
        report("", "emissionRate", "expected particles a second from 0 to 1000, got %s" % _show(doc["emissionRate"]))
    if "life" in good and doc["life"] <= 0:
        report("", "life", "expected seconds more than 0, got %s" % _show(doc["life"]))
    for f in ("startSize", "endSize"):
        if f in good and doc[f] < 0:
            report("", f, "expected a size of 0 or more, got %s" % _show(doc[f]))
    return doc["image"] if "image" in good else None
