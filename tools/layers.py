#!/usr/bin/env python3
"""Draws the layers of the game and the engine from the CMake files that build them.

The game's layers are the vonaro_game_layer(NAME LINKS ...) calls of Classes/CMakeLists.txt,
each with the comment above it; the engine's are the vonaro_* libraries of
engine/CMakeLists.txt with the vonaro_* libraries they link. The picture goes into
docs/architecture.md between its two marker lines; nothing else of the file changes.

    tools/layers.py          rewrites the picture
    tools/layers.py --check  exits 1, saying so, when the picture is not the one the CMake
                             files draw (a ctest test runs this)
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
GAME_CMAKE = ROOT / "Classes" / "CMakeLists.txt"
ENGINE_CMAKE = ROOT / "engine" / "CMakeLists.txt"
DOC = ROOT / "docs" / "architecture.md"
BEGIN = "<!-- layers: drawn by tools/layers.py from the CMake files; do not edit by hand -->"
END = "<!-- end of the layers -->"


def game_layers(text):
    """[(name, [links], description)] in the order of the file."""
    layers = []
    lines = text.splitlines()
    for number, line in enumerate(lines):
        call = re.match(r"vonaro_game_layer\((\w+)([^)]*)\)", line)
        if not call:
            continue
        words = call.group(2).split()
        links = words[words.index("LINKS") + 1:] if "LINKS" in words else []
        if "EXTERNAL" in links:
            links = links[:links.index("EXTERNAL")]
        comment = []
        above = number - 1
        while above >= 0 and lines[above].startswith("#"):
            comment.insert(0, lines[above].lstrip("# ").strip())
            above -= 1
        description = " ".join(comment)
        prefix = call.group(1) + ": "
        if description.startswith(prefix):
            description = description[len(prefix):]
        layers.append((call.group(1), links, description))
    return layers


def engine_layers(text):
    """[(target, [vonaro_* links])] of every vonaro_* library, in the order of the file."""
    libraries = re.findall(r"^add_library\((vonaro_\w+)", text, re.MULTILINE)
    links = {}
    for target, rest in re.findall(r"^target_link_libraries\((vonaro_\w+)([^)]*)\)", text, re.MULTILINE):
        links[target] = [word for word in rest.split() if word.startswith("vonaro_")]
    return [(target, links.get(target, [])) for target in libraries]


def levels(layers):
    """Each layer's height: 0 for one that links no layer of the list, else one above its highest link."""
    below = {name: links for name, links in layers}
    height = {}

    def of(name, path=()):
        if name in path:
            sys.exit("tools/layers.py: the layers link in a loop: " + " -> ".join(path + (name,)))
        if name not in height:
            height[name] = 1 + max((of(link, path + (name,)) for link in below[name] if link in below), default=-1)
        return height[name]

    for name in below:
        of(name)
    return height


def rows(layers, describe):
    """The picture's lines, highest layer first; ties in the order of the CMake file."""
    height = levels([(name, links) for name, links, _ in layers])
    order = {name: index for index, (name, _, _) in enumerate(layers)}
    width = max(len(name) for name, _, _ in layers)
    link_texts = {name: ", ".join(links) if links else "the engine" for name, links, _ in layers}
    link_width = max(len(text) for text in link_texts.values())
    lines = []
    for name, links, description in sorted(layers, key=lambda layer: (-height[layer[0]], order[layer[0]])):
        line = f"  {height[name]}  {name.ljust(width)}  -> {link_texts[name].ljust(link_width)}"
        if describe and description:
            line += "  " + description
        lines.append(line.rstrip())
    return lines


def picture():
    game = game_layers(GAME_CMAKE.read_text())
    engine = [(name, links, "") for name, links in engine_layers(ENGINE_CMAKE.read_text())]
    if not game or not engine:
        sys.exit("tools/layers.py: no layers found in the CMake files")
    text = [BEGIN, "", "```",
            "The game, Classes/ (vonaro_game_NAME, one folder each; vonaro_game is the whole game).",
            "Height, layer, the layers it links (PUBLIC); a layer sees only its own folder and theirs.",
            ""]
    text += rows(game, describe=True)
    text += ["", "The engine, engine/ (vonaro_engine: the scene and the transfers, what the game links).", ""]
    text += [line.replace("-> the engine", "-> (none)") for line in rows(engine, describe=False)]
    text += ["```", "", END]
    return "\n".join(text)


def main():
    check = sys.argv[1:] == ["--check"]
    if sys.argv[1:] and not check:
        sys.exit(__doc__)
    doc = DOC.read_text()
    if BEGIN not in doc or END not in doc:
        sys.exit(f"tools/layers.py: {DOC} has no marker lines for the picture")
    start = doc.index(BEGIN)
    stop = doc.index(END) + len(END)
    drawn = doc[:start] + picture() + doc[stop:]
    if check:
        if drawn != doc:
            sys.exit(f"tools/layers.py: the layers in {DOC.relative_to(ROOT)} are not the ones the CMake files "
                     "draw; run tools/layers.py")
        return
    DOC.write_text(drawn)


if __name__ == "__main__":
    main()
