#!/usr/bin/env python3
"""The layer check on a small made-up tree: an include that reaches up is reported with its line."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "layers", "check_layers.py")

README = """# x
## Layout
```
engine/     the platform; layers: core → ui
game/       the game; layers: data → board → menus
```
## Other
game/ layers: menus → data
"""

FILES = {
    "engine/core/A.h": '#include "engine/core/B.h"\n',
    "engine/ui/B.h": '#include "engine/core/A.h"\n',
    "game/data/D.h": '#include "engine/ui/B.h"\n',
    "game/board/E.cpp": '#include "game/data/D.h"\n#include "game/board/F.h"\n',
}


def run(extra):
    with tempfile.TemporaryDirectory() as root:
        with open(os.path.join(root, "README.md"), "w", encoding="utf-8") as f:
            f.write(README)
        for path, text in {**FILES, **extra}.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        p = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return p.returncode, p.stdout


def main():
    failures = []
    cases = [
        ("one-way tree passes", {}, 0, []),
        ("game reaching up", {"game/data/G.cpp": '// x\n#include "game/menus/M.h"\n'}, 1,
         ['game/data/G.cpp:2: #include "game/menus/M.h" (game/menus/ is above game/data/)']),
        ("engine reaching up", {"engine/core/C.cpp": '#include "engine/ui/B.h"\n'}, 1,
         ['engine/core/C.cpp:1: #include "engine/ui/B.h" (engine/ui/ is above engine/core/)']),
        ("engine including game", {"engine/ui/U.cpp": '#include "game/data/D.h"\n'}, 1,
         ["engine/ui/U.cpp:1: #include \"game/data/D.h\" (engine/ never includes game/)"]),
        ("folder missing from the order", {"game/extra/X.h": "\n"}, 1,
         ["game/extra/X.h: folder game/extra/ is not in README's game/ layers"]),
    ]
    for name, extra, code, lines in cases:
        got_code, out = run(extra)
        if got_code != code or any(line not in out.splitlines() for line in lines):
            failures.append(f"{name}: exit {got_code}, output:\n{out}")
    for f in failures:
        print("FAIL", f)
    print(f"{len(cases) - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
