#!/usr/bin/python3
"""Makes every resource of the game: the pictures, sounds, particle file and
packaged songs under Resources/, Resources/manifest.txt, the contact
sheet docs/resources.png and the game server's own songs under server/content/. Re-running it gives the same files.

Usage: /usr/bin/python3 tools/make_resources.py [--only pictures|sounds|songs|particles|sheet|server-songs]
"""
import argparse
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from resgen import particles, pictures, server_songs, sheet, songs, sounds  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent
RESOURCES = ROOT / "Resources"
SERVER_CONTENT = ROOT / "server" / "content"
SOUND_NAMES = ["bg_music.mp3", "button_effect.mp3", "calibration_beat.wav", "normal-slidertick.wav"]
PARTICLE_NAMES = ["ExplodingRing.plist"]


def log(text):
    print(text, flush=True)


def write_pictures():
    for name, draw in sorted(pictures.PICTURES.items()):
        # No time stamp or text chunks: the same drawing gives the same bytes.
        draw().save(RESOURCES / name, optimize=True)
    log("%d pictures" % len(pictures.PICTURES))


def write_manifest():
    names = sorted(list(pictures.PICTURES) + SOUND_NAMES + PARTICLE_NAMES)
    text = ("# Every picture, sound and particle file that the game loads by name,\n"
            "# one per line; written by tools/make_resources.py.\n" + "\n".join(names) + "\n")
    (RESOURCES / "manifest.txt").write_text(text, encoding="utf-8")


def write_sheet():
    items = [(name, draw()) for name, draw in sorted(pictures.PICTURES.items())]
    sheet.make(items, ROOT / "docs" / "resources.png")
    log("docs/resources.png")


STEPS = {
    "pictures": write_pictures,
    "particles": lambda: particles.write(RESOURCES),
    "sounds": lambda: sounds.write(RESOURCES, log),
    "songs": lambda: songs.write(RESOURCES, log),
    "sheet": write_sheet,
    "server-songs": lambda: server_songs.write(SERVER_CONTENT, log),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--only", choices=sorted(STEPS), action="append",
                        help="make only this kind of resource (may be repeated)")
    args = parser.parse_args()
    RESOURCES.mkdir(exist_ok=True)
    (ROOT / "docs").mkdir(exist_ok=True)
    for step in args.only or list(STEPS):
        STEPS[step]()
    write_manifest()
    total = sum(p.stat().st_size for p in RESOURCES.rglob("*") if p.is_file())
    log("Resources/: %.2f MB" % (total / 1e6))


if __name__ == "__main__":
    main()
