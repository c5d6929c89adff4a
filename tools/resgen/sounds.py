"""Menu music loop, the two effects and the calibration's beat."""
from . import compose as c
from . import music

F_MAJOR = {
    "F": c.Chord(c.midi("F2"), [c.midi(n) for n in ("A3", "C4", "E4")], [c.midi(n) for n in ("F4", "A4", "C5", "E5")]),
    "Dm": c.Chord(c.midi("D2"), [c.midi(n) for n in ("A3", "D4", "F4")], [c.midi(n) for n in ("D5", "F5", "A4", "C5")]),
    "Bb": c.Chord(c.midi("Bb1"), [c.midi(n) for n in ("A3", "D4", "F4")], [c.midi(n) for n in ("Bb4", "D5", "F5", "A5")]),
    "C": c.Chord(c.midi("C2"), [c.midi(n) for n in ("G3", "C4", "E4")], [c.midi(n) for n in ("G4", "C5", "E5", "G5")]),
}
MENU_MELODY = [
    "A5:3 G5:1 F5:2 C5:2", "D5:2 F5:2 A5:3 G5:1", "F5:2 D5:2 Bb4:2 D5:2", "E5:4 G5:2 C5:2",
    "A5:3 G5:1 F5:2 A5:2", "C6:2 A5:2 F5:2 D5:2", "D5:2 F5:2 Bb5:3 A5:1", "G5:6 r:2",
]
PROG = ["F", "Dm", "Bb", "C"]

MENU_LOOP = c.Song(bpm=120, chords=F_MAJOR, ring=0.0, soft_lead=True, lead_gain=0.8, parts=[
    c.Part("calm", PROG * 2, drums="intro", bass="whole", arp=True),
    c.Part("tune", PROG * 2, drums="half", bass="push", arp=True, melody=MENU_MELODY, pad=0.9),
])


def write(resources, log):
    loop = c.render(MENU_LOOP, loop_copy=True)
    music.encode_mp3(loop, resources / "bg_music.mp3")
    log("bg_music.mp3: %.2f s loop" % (len(loop) / music.RATE))
    click = music._mix(music.sox(0.09, "sine", "1400:520", "fade", "q", "0.001", "0.09", "0.085") * 0.7,
                       music.sox(0.02, "noise", "highpass", "2500", "fade", "q", "0", "0.02", "0.019") * 0.3)
    music.encode_mp3(music.master([music.np.stack([click, click], axis=1)], 0.12), resources / "button_effect.mp3")
    tick = music._mix(music.sox(0.05, "sine", "2600", "fade", "q", "0.0005", "0.05", "0.048") * 0.6,
                      music.sox(0.03, "noise", "highpass", "6000", "fade", "q", "0", "0.03", "0.029") * 0.35)
    music.write_wav(resources / "normal-slidertick.wav", music.master([music.np.stack([tick, tick], axis=1)], 0.06)[:, 0] * 0.8)

    write_beat(resources, log)


BEAT_SECONDS = 0.5  # CalibrationScene::kBeatSeconds
BEAT_LOOP_BEATS = 4


def write_beat(resources, log):
    """The calibration's click track: a click starting exactly on every half second, a louder
    one on the first of four, as an uncompressed loop (no encoder delay moves the clicks)."""
    beat = int(round(BEAT_SECONDS * music.RATE))
    track = music.np.zeros(beat * BEAT_LOOP_BEATS, dtype=music.np.float32)
    for i in range(BEAT_LOOP_BEATS):
        pitch = "1800" if i == 0 else "1200"
        click = music._mix(music.sox(0.04, "sine", pitch, "fade", "q", "0", "0.04", "0.036") * 0.8,
                           music.sox(0.01, "noise", "highpass", "3000", "fade", "q", "0", "0.01", "0.009") * 0.3)
        gain = 1.0 if i == 0 else 0.7
        track[i * beat:i * beat + len(click)] += click[:beat] * gain
    music.write_wav(resources / "calibration_beat.wav", track * 0.8)
    log("calibration_beat.wav: %d clicks every %.2f s, looped" % (BEAT_LOOP_BEATS, BEAT_SECONDS))
