"""The songs only the game server has: music, charts and server/content/server_songs.txt.

The game downloads them (kind "0" in the song row) from the server's resource path.
They reuse the packaged songs' harmony and melodies at other tempi and in other forms,
one short and one longer than two minutes, and are encoded at 64 kbit/s to keep the
repository small.
"""
from . import compose as c
from . import music
from .songs import (A_MINOR, D_MAJOR, HARBOUR_A, HARBOUR_B, HARBOUR_CHORUS, HARBOUR_OUTRO,
                    NIGHT_TRAIN_A, NIGHT_TRAIN_CHORUS, NIGHT_TRAIN_OUTRO, PROG_1, PROG_2,
                    Chart, Packaged, Section, catalogue_text, data_file_text)

BITRATE = 64

MORNING_TRAIL = c.Song(bpm=110, chords=D_MAJOR, ring=2.5, soft_lead=True, lead_gain=0.9, parts=[
    c.Part("intro", ["D", "Bm"], drums="intro", bass="whole", arp=True),
    c.Part("verse", PROG_2 * 2, drums="half", bass="push", melody=HARBOUR_A, crash=True),
    c.Part("bridge", PROG_2 * 2, drums="groove", bass="push", melody=HARBOUR_B, arp=True),
    c.Part("break", ["G", "A", "A"], drums="pulse", bass="whole", arp=True, riser=True, pad=1.2),
    c.Part("chorus", PROG_2 * 2, drums="groove", bass="walk", arp=True, melody=HARBOUR_CHORUS, crash=True, pad=0.8),
    c.Part("verse2", PROG_2 * 2, drums="half", bass="push", arp=True, melody=HARBOUR_A),
    c.Part("bridge2", PROG_2 * 2, drums="groove", bass="push", melody=HARBOUR_B, arp=True),
    c.Part("break2", ["G", "A", "A"], drums="pulse", bass="whole", arp=True, riser=True, pad=1.2),
    c.Part("chorus2", PROG_2 * 2, drums="groove", bass="walk", arp=True, melody=HARBOUR_CHORUS, crash=True, pad=0.8),
    c.Part("chorus3", PROG_2 * 2, drums="groove", bass="octave", arp=True, melody=HARBOUR_CHORUS, pad=0.8),
    c.Part("outro", ["D", "D"], drums="end", bass="whole", melody=HARBOUR_OUTRO, pad=1.2),
])

RAIN_NEON = c.Song(bpm=140, chords=A_MINOR, ring=3.0, parts=[
    c.Part("intro", ["Am", "F"], drums="intro", bass="whole", arp=True),
    c.Part("verse", PROG_1 * 2, drums="four", bass="pulse", melody=NIGHT_TRAIN_A, crash=True),
    c.Part("chorus", PROG_1 * 2, drums="drive", bass="octave", arp=True, melody=NIGHT_TRAIN_CHORUS, crash=True, pad=0.8),
    c.Part("outro", ["Am", "F", "Am"], drums="end", bass="whole", melody=NIGHT_TRAIN_OUTRO, pad=1.2),
])

MORNING_TRAIL_CHART = Chart(
    health=(100, 75, 3, 6, 8), hit_medals=(0.95, 0.85, 0.7), combo_medals=(0.7, 0.45, 0.25),
    score_medals=(1.15, 0.95, 0.75), tail=3.0, score_per_hit=100, combo_bonus=10, double_score=24,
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
        Section(37, 41, 2, span_bars=4, beats=12, group=3),
        Section(41, 45, 1, span_bars=4, beats=16),
        Section(45, 48, 3, spin_seconds=6),
        Section(48, 52, 2, span_bars=4, beats=16, group=2),
        Section(52, 56, 1, span_bars=4, beats=16),
        Section(56, 60, 1, span_bars=4, beats=16),
        Section(60, 64, 2, span_bars=4, beats=16, group=2),
        Section(64, 68, 1, span_bars=3, beats=12),
    ])

RAIN_NEON_CHART = Chart(
    health=(100, 80, 4, 5, 7), hit_medals=(0.95, 0.85, 0.7), combo_medals=(0.8, 0.5, 0.3),
    score_medals=(1.1, 0.9, 0.7), tail=3.0, score_per_hit=100, combo_bonus=10, double_score=10,
    sections=[
        Section(2, 6, 1, span_bars=4, beats=8),
        Section(6, 10, 1, span_bars=4, beats=16),
        Section(10, 14, 2, span_bars=4, beats=8, group=2),
        Section(14, 18, 1, span_bars=4, beats=16),
    ])

SONGS = [
    Packaged("3", "晨风小径", "morning_trail", "高级 · 110 BPM", MORNING_TRAIL, MORNING_TRAIL_CHART),
    Packaged("4", "雨夜霓虹", "rain_neon", "入门 · 140 BPM", RAIN_NEON, RAIN_NEON_CHART),
]


def write(folder, log):
    folder.mkdir(parents=True, exist_ok=True)
    rows = []
    for p in SONGS:
        audio = c.render(p.music)
        mp3 = folder / (p.stem + ".mp3")
        music.encode_mp3(audio, mp3, bitrate=BITRATE)
        music_end = int(len(audio) / music.RATE * 10) / 10.0
        data = folder / (p.stem + ".dat")
        data.write_text(data_file_text(p.chart, p.music, music_end), encoding="utf-8")
        rows.append([p.song_id, p.title, mp3.name, data.name, p.subtitle, "-1", "-1", "-1", "3", "3", "3", "0"])
        log("server %s: %.2f s of music (mp3 %.2f s), %d BPM, %d sections" % (
            p.stem, len(audio) / music.RATE, music.seconds_of(mp3), p.music.bpm, len(p.chart.sections)))
    (folder / "server_songs.txt").write_text(catalogue_text(rows), encoding="utf-8")
