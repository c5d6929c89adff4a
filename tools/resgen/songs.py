"""The packaged songs: music, game data files and the song catalogue.

Every chart time is computed from the song's tempo: sections start on bar
lines, and their notes fall on beats.
"""
from dataclasses import dataclass

from . import compose as c
from . import music

# ---------------------------------------------------------------- music

A_MINOR = {
    "Am": c.Chord(c.midi("A2"), [c.midi(n) for n in ("A3", "C4", "E4")], [c.midi(n) for n in ("A4", "C5", "E5", "A5")]),
    "F": c.Chord(c.midi("F2"), [c.midi(n) for n in ("A3", "C4", "F4")], [c.midi(n) for n in ("A4", "C5", "F5", "A5")]),
    "C": c.Chord(c.midi("C3"), [c.midi(n) for n in ("G3", "C4", "E4")], [c.midi(n) for n in ("G4", "C5", "E5", "G5")]),
    "G": c.Chord(c.midi("G2"), [c.midi(n) for n in ("G3", "B3", "D4")], [c.midi(n) for n in ("G4", "B4", "D5", "G5")]),
}
PROG_1 = ["Am", "F", "C", "G"]

NIGHT_TRAIN_A = [
    "E5:2 D5:1 C5:1 D5:2 E5:2", "C5:2 A4:2 C5:1 D5:1 C5:2", "E5:2 G5:2 E5:1 D5:1 C5:2", "D5:3 B4:1 D5:2 G4:2",
    "E5:2 D5:1 C5:1 D5:1 E5:1 A5:2", "A5:2 G5:1 F5:1 E5:2 C5:2", "E5:1 G5:1 E5:2 D5:2 C5:2", "D5:4 B4:2 D5:2",
]
NIGHT_TRAIN_B = ["C5:4 E5:4", "F5:4 A5:4", "G5:4 E5:2 G5:2", "B5:6 r:2"]
NIGHT_TRAIN_CHORUS = [
    "A5:1 A5:1 G5:1 A5:3 E5:2", "F5:1 F5:1 E5:1 F5:3 C5:2", "G5:1 G5:1 E5:1 G5:2 C6:1 B5:1 G5:1", "B5:2 A5:1 G5:1 D5:4",
    "A5:1 A5:1 G5:1 A5:3 E5:2", "F5:1 F5:1 E5:1 F5:3 C5:2", "G5:1 G5:1 E5:1 G5:2 A5:1 B5:1 C6:1", "D6:3 B5:1 G5:2 B5:2",
]
NIGHT_TRAIN_OUTRO = ["E5:4 C5:4", "A4:4 C5:4", "A4:8"]

NIGHT_TRAIN = c.Song(bpm=120, chords=A_MINOR, ring=3.0, parts=[
    c.Part("intro", ["Am", "F"], drums="intro", bass="whole", arp=True),
    c.Part("verse", PROG_1 * 2, drums="four", bass="pulse", melody=NIGHT_TRAIN_A, crash=True),
    c.Part("build", PROG_1, drums="four", bass="pulse", melody=NIGHT_TRAIN_B, arp=True, riser=True),
    c.Part("break", ["Am", "F", "G"], drums="build", bass="whole", arp=True, riser=True, pad=1.2),
    c.Part("chorus", PROG_1 * 2, drums="drive", bass="octave", arp=True, melody=NIGHT_TRAIN_CHORUS, crash=True, pad=0.8),
    c.Part("chorus2", PROG_1 * 2, drums="drive", bass="octave", arp=True, melody=NIGHT_TRAIN_CHORUS[:7] + ["D6:2 B5:2 A5:4"], crash=True, pad=0.8),
    c.Part("outro", ["Am", "F", "Am"], drums="end", bass="whole", melody=NIGHT_TRAIN_OUTRO, pad=1.2),
])

D_MAJOR = {
    "D": c.Chord(c.midi("D2"), [c.midi(n) for n in ("F#3", "A3", "D4")], [c.midi(n) for n in ("D5", "F#5", "A5", "D6")]),
    "Bm": c.Chord(c.midi("B1"), [c.midi(n) for n in ("F#3", "B3", "D4")], [c.midi(n) for n in ("B4", "D5", "F#5", "B5")]),
    "G": c.Chord(c.midi("G2"), [c.midi(n) for n in ("G3", "B3", "D4")], [c.midi(n) for n in ("G4", "B4", "D5", "G5")]),
    "A": c.Chord(c.midi("A1"), [c.midi(n) for n in ("E3", "A3", "C#4")], [c.midi(n) for n in ("A4", "C#5", "E5", "A5")]),
}
PROG_2 = ["D", "Bm", "G", "A"]

HARBOUR_A = [
    "F#5:3 E5:1 D5:2 A4:2", "B4:2 D5:2 F#5:3 E5:1", "D5:2 B4:2 G4:2 B4:2", "C#5:3 E5:1 A5:4",
    "F#5:3 E5:1 D5:2 F#5:2", "A5:2 F#5:2 D5:2 B4:2", "B4:2 D5:2 G5:3 F#5:1", "E5:4 C#5:2 A4:2",
]
HARBOUR_B = [
    "A5:6 F#5:2", "D6:4 B5:4", "B5:3 A5:1 G5:4", "A5:8",
    "F#5:2 A5:2 D6:4", "C#6:2 B5:2 F#5:4", "G5:4 B5:4", "A5:4 C#6:2 E6:2",
]
HARBOUR_CHORUS = [
    "D6:2 C#6:1 D6:1 A5:2 F#5:2", "B5:2 A5:1 B5:1 F#5:4", "G5:1 A5:1 B5:2 D6:2 B5:2", "C#6:3 B5:1 A5:4",
    "D6:2 C#6:1 D6:1 A5:2 F#5:2", "B5:2 D6:2 D6:4", "G5:2 B5:2 E6:2 D6:2", "C#6:4 E6:2 C#6:2",
]
HARBOUR_OUTRO = ["A5:4 F#5:4", "D5:8"]

MOON_HARBOUR = c.Song(bpm=100, chords=D_MAJOR, ring=2.5, soft_lead=True, lead_gain=0.95, parts=[
    c.Part("intro", ["D", "Bm"], drums="intro", bass="whole", arp=True),
    c.Part("verse", PROG_2 * 2, drums="half", bass="push", melody=HARBOUR_A, crash=True),
    c.Part("bridge", PROG_2 * 2, drums="groove", bass="push", melody=HARBOUR_B, arp=True),
    c.Part("break", ["G", "A", "A"], drums="pulse", bass="whole", arp=True, riser=True, pad=1.2),
    c.Part("chorus", PROG_2 * 2, drums="groove", bass="walk", arp=True, melody=HARBOUR_CHORUS, crash=True, pad=0.8),
    c.Part("verse2", PROG_2 * 2, drums="half", bass="push", arp=True, melody=HARBOUR_A),
    c.Part("break2", ["G", "A", "A"], drums="pulse", bass="whole", arp=True, riser=True, pad=1.2),
    c.Part("chorus2", PROG_2 * 2, drums="groove", bass="walk", arp=True, melody=HARBOUR_CHORUS, crash=True, pad=0.8),
    c.Part("outro", ["D", "D"], drums="end", bass="whole", melody=HARBOUR_OUTRO, pad=1.2),
])


# ---------------------------------------------------------------- charts

@dataclass
class Section:
    """A chart section in bars. Kind 1 single notes, 2 note groups, 3 spinner.
    For notes: span_bars and beats (notes, or notes to group for kind 2);
    for a spinner: spin_seconds of count-down."""
    start_bar: int
    end_bar: int
    kind: int
    span_bars: int = 0
    beats: int = 0
    group: int = 0
    spin_seconds: int = 0


@dataclass
class Chart:
    health: tuple          # max, start, per hit, per order error, per miss
    hit_medals: tuple      # hit ratio for medal levels 0, 1, 2
    combo_medals: tuple    # longest-combo ratio
    score_medals: tuple    # score ratio
    tail: float            # seconds after the music end
    score_per_hit: int
    combo_bonus: int
    double_score: float    # seconds of double score in total
    sections: list


NIGHT_TRAIN_CHART = Chart(
    health=(100, 80, 4, 5, 7), hit_medals=(0.95, 0.85, 0.7), combo_medals=(0.8, 0.5, 0.3),
    score_medals=(1.1, 0.9, 0.7), tail=3.0, score_per_hit=100, combo_bonus=10, double_score=12,
    sections=[
        Section(2, 6, 1, span_bars=4, beats=8),
        Section(6, 10, 1, span_bars=4, beats=8),
        Section(10, 14, 2, span_bars=3, beats=6, group=2),
        Section(14, 17, 3, spin_seconds=5),
        Section(17, 21, 1, span_bars=4, beats=8),
        Section(21, 25, 2, span_bars=4, beats=8, group=2),
        Section(25, 29, 1, span_bars=4, beats=16),
        Section(29, 33, 1, span_bars=4, beats=8),
    ])

MOON_HARBOUR_CHART = Chart(
    health=(100, 70, 3, 6, 9), hit_medals=(0.95, 0.85, 0.7), combo_medals=(0.7, 0.45, 0.25),
    score_medals=(1.15, 0.95, 0.75), tail=3.0, score_per_hit=100, combo_bonus=10, double_score=20,
    sections=[
        Section(2, 6, 1, span_bars=4, beats=8),
        Section(6, 10, 1, span_bars=4, beats=8),
        Section(10, 14, 2, span_bars=4, beats=8, group=2),
        Section(14, 18, 1, span_bars=3, beats=12),
        Section(18, 21, 3, spin_seconds=6),
        Section(21, 25, 1, span_bars=4, beats=16),
        Section(25, 29, 2, span_bars=4, beats=16, group=2),
        Section(29, 33, 1, span_bars=4, beats=8),
        Section(33, 37, 1, span_bars=3, beats=12),
        Section(37, 40, 3, spin_seconds=6),
        Section(40, 44, 2, span_bars=4, beats=16, group=2),
        Section(44, 48, 1, span_bars=4, beats=16),
    ])


@dataclass
class Packaged:
    song_id: str
    title: str
    stem: str
    subtitle: str
    music: c.Song
    chart: Chart


SONGS = [
    Packaged("1", "星夜列车", "night_train", "入门 · 120 BPM", NIGHT_TRAIN, NIGHT_TRAIN_CHART),
    Packaged("2", "月光港湾", "moon_harbour", "进阶 · 100 BPM", MOON_HARBOUR, MOON_HARBOUR_CHART),
]


def num(x):
    """Shortest decimal text of a number: 12, 0.5, 1.15."""
    text = ("%.3f" % x).rstrip("0").rstrip(".")
    return text if text not in ("", "-0") else "0"


def data_file_text(chart, song, music_end):
    """The game data file: five fixed records, then one record per section."""
    bar = song.bar
    records = [
        [num(v) for v in chart.health],
        [num(v) for v in chart.hit_medals],
        [num(v) for v in chart.combo_medals],
        [num(v) for v in chart.score_medals],
        [num(chart.tail), num(chart.score_per_hit), num(chart.combo_bonus), num(chart.double_score),
         num(music_end), num(len(chart.sections))],
    ]
    for s in chart.sections:
        start, end = s.start_bar * bar, s.end_bar * bar
        if s.kind == 3:
            records.append([num(start), num(end), num(s.spin_seconds), "0", "3", "0"])
        else:
            records.append([num(start), num(end), num(s.span_bars * bar), num(s.beats), num(s.kind), num(s.group)])
    return "#\n".join("|".join(r) for r in records) + "\n"


def catalogue_text(rows):
    """Song rows in the answer grammar: rows joined by '#', fields by '|',
    with no line break anywhere (it would become part of a field)."""
    return "#".join("|".join(r) for r in rows)


def write(resources, log):
    folder = resources / "songs"
    folder.mkdir(parents=True, exist_ok=True)
    rows = []
    for p in SONGS:
        audio = c.render(p.music)
        mp3 = folder / (p.stem + ".mp3")
        music.encode_mp3(audio, mp3)
        music_end = int(len(audio) / music.RATE * 10) / 10.0
        data = folder / (p.stem + ".dat")
        data.write_text(data_file_text(p.chart, p.music, music_end), encoding="utf-8")
        rows.append([p.song_id, p.title, mp3.name, data.name, p.subtitle, "-1", "-1", "-1", "3", "3", "3", "5"])
        log("%s: %.2f s of music (mp3 %.2f s), %d BPM, %d sections" % (
            p.stem, len(audio) / music.RATE, music.seconds_of(mp3), p.music.bpm, len(p.chart.sections)))
    (folder / "songs.txt").write_text(catalogue_text(rows), encoding="utf-8")
