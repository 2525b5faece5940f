#!/usr/bin/env python3
"""Writes the small seeds of the fuzz harnesses from the shipped assets into fuzz/corpus/, and
their dictionaries (fuzz/dict/) from the file formats' names in the sources.

A fuzzer mutates small inputs many times faster than the shipped files (80-100 KB each), so each
shipped content file, scene and settings record is cut down to small pieces that keep its shape:
a content file to one category (two levels) with a few UI texts, a group and the letters; a scene
to each object under its canvas; the save file and the preferences to the records the shipped game
writes. The shipped files themselves are seeds too (fuzz/seeds.txt). Run it after the assets change;
its output is committed.

Usage: tools/fuzz/make_corpus.py [REPO_ROOT]
"""
import glob
import json
import os
import re
import sys

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
corpus = os.path.join(root, "fuzz", "corpus")


def write(harness, name, data):
    folder = os.path.join(corpus, harness)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


def compact(value):
    return json.dumps(value, ensure_ascii=False, separators=(",", ":"))


def load(relative):
    with open(os.path.join(root, relative), encoding="utf-8") as f:
        return json.load(f)


# ---- content: per language, one small file per category kind
for language in sorted(os.listdir(os.path.join(root, "assets", "StreamingAssets"))):
    if not language.endswith(".json"):
        continue
    content = load(os.path.join("assets", "StreamingAssets", language))
    stem = language[:-5]
    for category in content["tasksData"][:3]:
        small = {
            "tasksData": [dict(category, Levels=category["Levels"][:2])],
            "gameItems": content["gameItems"][:4],
            "subCategories": content["subCategories"][:1],
            "randomLetters": content["randomLetters"][:8],
        }
        write("content", f"{stem}-{category['name']}.json", compact(small))

# ---- scenes and templates: each object under a scene's canvas, alone in a scene and as a template
for scene in ("scene0", "scene1"):
    data = load(os.path.join("assets", "Scenes", scene + ".json"))
    for top in data["objects"]:
        pieces = [top] if len(compact(top)) < 6000 else [dict(top, children=[])] + top.get("children", [])
        for piece in pieces:
            if len(compact(piece)) > 6000:
                piece = dict(piece, children=[])
            name = f"{scene}-{top['name']}-{piece['name']}.json"
            write("scenes", name, compact({"objects": [piece]}))
            write("templates", name, compact(piece))

# ---- the save file: the records the game writes, in both forms (the first byte chooses, see
# fuzz/Harnesses.h: bit 0 hex form, bit 1 debug switch)
categories = [c["name"] for c in load(os.path.join("assets", "StreamingAssets", "english.json"))["tasksData"]]
level = {"directoryName": categories[0], "currentLevel": 3, "lettersOppened": 1, "isLettersRemoved": False,
         "openedPictures": 0, "openedPlanks": [], "maskPath": "", "disclosedAnswers": [], "chanseUsed": False,
         "levelBet": 0, "failedLevels": []}
chosen = dict(level, directoryName=categories[1], currentLevel=2, disclosedAnswers=["cow"], chanseUsed=True,
              levelBet=50, failedLevels=[{"orderNumber": 1, "coins": -50}])
records = {
    "new": {"coinsCount": 0, "ads": True, "levelsInfo": []},
    "played": {"coinsCount": 250, "ads": True, "levelsInfo": [level, chosen]},
    "finished": {"coinsCount": 9999, "ads": False,
                 "levelsInfo": [dict(level, directoryName=c, currentLevel=99) for c in categories[:4]]},
}
for name, record in records.items():
    text = json.dumps(record, indent=4, ensure_ascii=False)
    write("save", f"{name}-plain.txt", b"\x00" + text.encode())
    write("save", f"{name}-hex.txt", b"\x01" + text.encode())
    write("save", f"{name}-debug.txt", b"\x02" + text.encode())

# ---- the preferences the shipped game keeps
write("prefs", "shipped.json", json.dumps({"Music": 0, "Sounds": 1, "lang_chosen": 1, "language": "english",
                                           "gdpr": 0, "confirmed": 1, "rate": 3}, indent=2))
write("prefs", "empty.json", "{}")


# ---- dictionaries: the names the readers look for, and the tokens of their formats
def dictionary(harness, words):
    folder = os.path.join(root, "fuzz", "dict")
    os.makedirs(folder, exist_ok=True)
    def quoted(w):
        out = ""
        for b in w.encode("utf-8"):
            out += chr(b) if 0x20 <= b < 0x7F and chr(b) not in '"\\' else "\\x%02X" % b
        return '"' + out + '"'
    with open(os.path.join(folder, harness + ".dict"), "w") as f:
        f.write("# fuzz/dict/%s.dict: written by tools/fuzz/make_corpus.py\n" % harness)
        for w in sorted(set(words)):
            f.write(quoted(w) + "\n")


json_tokens = ["{", "}", "[", "]", ":", ",", '"', "true", "false", "null", "0", "-1", "1.5", "1e400", "-1e400",
               "2147483648", "18446744073709551616", "\\u0000", "\\ud800", "\\n", "\u00e4", "\U0001D538"]
def names(pattern, paths):
    found = []
    for p in paths:
        with open(p, encoding="utf-8") as f:
            found += re.findall(pattern, f.read())
    return found
def sources(*globs):
    return [p for g in globs for p in glob.glob(os.path.join(root, g), recursive=True)]

save_fields = names(r'io\("([^"]+)"', sources("game/data/DataToSave.h")) + names(r'\{"([a-zA-Z]+)", Field::', sources("game/save/SaveJson.cpp"))
save_words = [f'"{n}"' for n in save_fields] + categories + ["7B", "7D", "22", "3A", "2C", "0A", " "] + json_tokens
dictionary("save", save_words + ["\x00", "\x01", "\x02", "\x03"])
content_fields = names(r'io\("([^"]+)"', sources("game/data/LocalizationData.h"))
dictionary("content", [f'"{n}"' for n in content_fields] + json_tokens + ["_", " ", "\u00df"])
pref_keys = names(r'Prefs::(?:get|set)(?:Int|String)\("([^"]+)"', sources("game/**/*.cpp", "engine/**/*.cpp"))
dictionary("prefs", [f'"{k}"' for k in pref_keys] + json_tokens)
tree_words = names(r'ENG_REGISTER_COMPONENT\((\w+)\)', sources("game/**/*.cpp", "engine/**/*.cpp"))
tree_words = [f'"{t}"' for t in tree_words]
tree_words += [f'"{n}"' for n in names(r'\.field\("([^"]+)"', sources("game/**/*.cpp", "engine/**/*.cpp", "game/**/*.h", "engine/**/*.h"))]
tree_words += [f'"{n}"' for n in ["name", "tag", "active", "layer", "surviveSceneLoad", "rect", "anchorMin", "anchorMax",
                                   "pivot", "pos", "size", "scale", "rotation", "stretch", "components", "type", "children",
                                   "objects", "main_canvas", "#FFFFFF", "UI/button_primary", "Sounds/blup"]]
dictionary("templates", tree_words + json_tokens)
dictionary("scenes", tree_words + json_tokens)
chunks = ["IHDR", "PLTE", "IDAT", "IEND", "tRNS", "tEXt", "zTXt", "iTXt", "iCCP", "gAMA", "sRGB", "pHYs", "bKGD", "acTL"]
dictionary("pictures", ["\x89PNG\r\n\x1a\n"] + chunks + ["\x00\x00\x00\x0d", "\xff\xff\xff\xff", "\x78\x01", "\x78\x9c",
                                                       "\x08\x06\x00\x00\x00", "\x08\x03", "\x10\x02", "\x01\x00\x00\x00"])
