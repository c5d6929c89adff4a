"""Songs as bars of chords, patterns and melodies, rendered to audio.

A song is a list of parts; every part names its bars' chords, a drum
pattern, a bass pattern, whether the arpeggio plays, and a melody written
in eighth notes ("E5:2 D5:1 r:1 ..." - pitch:length, r a rest).
"""
from dataclasses import dataclass, field

from . import music

NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def midi(name):
    """'C#5' -> 73."""
    n = NOTE[name[0]]
    i = 1
    while i < len(name) and name[i] in "#b":
        n += 1 if name[i] == "#" else -1
        i += 1
    return n + 12 * (int(name[i:]) + 1)


@dataclass
class Chord:
    bass: int
    pad: list
    arp: list


@dataclass
class Part:
    name: str
    chords: list                 # one chord name per bar
    drums: str = "none"
    bass: str = "none"
    arp: bool = False
    melody: list = field(default_factory=list)   # one text per bar, or empty
    pad: float = 1.0
    riser: bool = False
    crash: bool = False


# 16-step drum patterns: kick, snare (or clap), closed hat, open hat.
DRUMS = {
    "none": ("", "", "", ""),
    "intro": ("", "", "..x...x...x...x.", ""),
    "four": ("x...x...x...x...", "....x.......x...", "..x...x...x...x.", "..............x."),
    "four_fill": ("x...x...x...x...", "....x.......x.xx", "..x...x...x...x.", ""),
    "drive": ("x...x...x...x...", "....x.......x...", "xxxxxxxxxxxxxxxx", "..............x."),
    "build": ("x...x...x...x...", "........x.x.xxxx", "xxxxxxxxxxxxxxxx", ""),
    "half": ("x.......x.x.....", "....x.......x...", "x.x.x.x.x.x.x.x.", ""),
    "half_fill": ("x.......x.x.....", "....x.......x.xx", "x.x.x.x.x.x.x.x.", ""),
    "groove": ("x.....x.x.......", "....x.......x...", "x.xxx.xxx.xxx.xx", "......x.......x."),
    "pulse": ("x...x...x...x...", "", "x.x.x.x.x.x.x.x.", ""),
    "end": ("x...............", "", "", ""),
}

# 16-step bass patterns: R root, O octave up, F fifth, '.' holds or rests.
BASS = {
    "none": "",
    "whole": "R...............",
    "pulse": "R.R.R.R.R.R.R.O.",
    "octave": "R.O.R.O.R.O.R.O.",
    "push": "R..R..R.F...R.O.",
    "walk": "R...R..FR...O...",
}


@dataclass
class Song:
    bpm: float
    chords: dict
    parts: list
    ring: float = 3.0            # seconds of ring-out after the last bar
    soft_lead: bool = False
    lead_gain: float = 0.8
    swing_pan: float = 0.35

    @property
    def beat(self):
        return 60.0 / self.bpm

    @property
    def bar(self):
        return 4 * self.beat

    def bars(self):
        out = []
        for p in self.parts:
            for i, c in enumerate(p.chords):
                out.append((p, i, c))
        return out

    @property
    def seconds(self):
        return len(self.bars()) * self.bar + self.ring


def parse_bar(text):
    notes, pos = [], 0
    for tok in text.split():
        name, length = tok.split(":")
        length = float(length)
        if name != "r":
            notes.append((pos, length, midi(name)))
        pos += length
    if pos > 8.0001:
        raise ValueError("bar longer than 8 eighths: %r" % text)
    return notes


def _pattern_notes(pattern, chord):
    """(step, steps long, midi) of a 16-step bass pattern."""
    hits = [i for i, ch in enumerate(pattern) if ch != "."]
    out = []
    for k, i in enumerate(hits):
        nxt = hits[k + 1] if k + 1 < len(hits) else 16
        m = chord.bass + {"R": 0, "O": 12, "F": 7}[pattern[i]]
        out.append((i, nxt - i, m))
    return out


def render(song, loop_copy=False):
    """Renders a song to a stereo buffer. With loop_copy the song is played
    twice and the second pass returned, so that its start carries the
    reverb and echo tails of its own end: the result loops seamlessly."""
    bars = song.bars() * (2 if loop_copy else 1)
    total = len(bars) * song.bar + (0 if loop_copy else song.ring)
    step = song.beat / 4
    drums = music.Track(total, gain=0.5)
    bass_t = music.Track(total, gain=0.55)
    pad_t = music.Track(total, gain=0.16)
    lead_t = music.Track(total, pan=0.08, gain=song.lead_gain)
    arp_t = music.Track(total, gain=0.32)
    fx = music.Track(total, gain=0.8)
    for b, (part, i, chord_name) in enumerate(bars):
        t0 = b * song.bar
        chord = song.chords[chord_name]
        last_bar = i == len(part.chords) - 1
        kick_p, snare_p, hat_p, open_p = DRUMS[part.drums]
        if part.drums in ("four", "half") and last_bar and len(part.chords) >= 4:
            kick_p, snare_p, hat_p, open_p = DRUMS[part.drums + "_fill"]
        for s in range(16):
            t = t0 + s * step
            accent = 1.0 if s % 4 == 0 else 0.8 if s % 2 == 0 else 0.62
            if kick_p and kick_p[s] == "x":
                drums.add(t, music.kick(), 1.0)
            if snare_p and snare_p[s] == "x":
                vel = 0.9 if s in (4, 12) else 0.55 + 0.03 * s
                drums.add(t, music.clap() if song.soft_lead else music.snare(), vel)
            if hat_p and hat_p[s] == "x":
                drums.add(t, music.hat(), accent, pan=0.25)
            if open_p and open_p[s] == "x":
                drums.add(t, music.hat(True), 0.8, pan=0.25)
        if part.crash and i == 0:
            drums.add(t0, music.crash(), 1.0, pan=-0.2)
        if part.riser and last_bar:
            fx.add(t0, music.riser(song.bar), 1.0)
        for s, length, m in _pattern_notes(BASS[part.bass], chord) if BASS[part.bass] else []:
            dur = min(length, 2 if part.bass in ("pulse", "octave") else length) * step
            bass_t.add(t0 + s * step, music.bass(m, round(dur * 0.95, 4)), 1.0)
        if part.pad:
            hold = song.bar + (song.ring if (not loop_copy and b == len(bars) - 1) else 0.25)
            for k, m in enumerate(chord.pad):
                pad_t.add(t0, music.pad_voice(m, round(hold, 4)), part.pad, pan=(-0.4, 0.0, 0.4)[k % 3])
        if part.arp:
            for s in range(16):
                m = chord.arp[s % len(chord.arp)] if s % 8 < 4 else chord.arp[::-1][s % len(chord.arp)]
                arp_t.add(t0 + s * step, music.pluck(m, round(step * 1.8, 4)), 0.7 if s % 4 else 1.0,
                          pan=song.swing_pan if s % 2 else -song.swing_pan)
        if part.melody:
            for pos, length, m in parse_bar(part.melody[i]):
                dur = length * 2 * step
                extra = song.ring if (not loop_copy and b == len(bars) - 1 and pos + length >= 8) else 0
                lead_t.add(t0 + pos * 2 * step, music.lead(m, round(dur * 0.92 + extra, 4), song.soft_lead), 1.0)
    wet_lead = music.echo(lead_t.data, song.beat * 0.75, 0.45, 0.3)
    space = music.reverb(pad_t.data + wet_lead * 0.6 + arp_t.data * 0.5, 45)
    buses = [drums.data, bass_t.data, space, wet_lead * 0.55, arp_t.data * 0.6, fx.data]
    out = music.master(buses, total)
    if loop_copy:
        half = int(round(len(song.bars()) * song.bar * music.RATE))
        out = out[half:half * 2]
    return out
