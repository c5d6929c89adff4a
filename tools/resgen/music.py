"""Music and sound effects: sox synthesises every sound, numpy places the
notes on the time line and mixes, sox adds reverb, lame encodes mp3.

Everything is repeatable: sox runs with -R (fixed noise seed) and without
dither, and nothing else is random.
"""
import atexit
import functools
import pathlib
import shutil
import subprocess
import tempfile
import wave

import numpy as np

RATE = 44100
_TMP = pathlib.Path(tempfile.mkdtemp(prefix="vonaro-sound-"))
atexit.register(shutil.rmtree, _TMP, True)
_counter = [0]


def _tmp(suffix=".wav"):
    _counter[0] += 1
    return _TMP / ("s%05d%s" % (_counter[0], suffix))


def read_wav(path):
    with wave.open(str(path), "rb") as f:
        n, ch = f.getnframes(), f.getnchannels()
        data = np.frombuffer(f.readframes(n), dtype="<i2").astype(np.float32) / 32768.0
    return data.reshape(-1, ch) if ch > 1 else data


def write_wav(path, data):
    """Writes mono (n,) or stereo (n, 2) float data as 16-bit PCM."""
    pcm = (np.clip(data, -1.0, 1.0) * 32767.0).round().astype("<i2")
    with wave.open(str(path), "wb") as f:
        f.setnchannels(1 if pcm.ndim == 1 else pcm.shape[1])
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(pcm.tobytes())


@functools.lru_cache(maxsize=None)
def sox(seconds, *synth_args):
    """One mono sound: `sox -n ... synth seconds synth_args...` read back as floats."""
    out = _tmp()
    cmd = ["sox", "-R", "-D", "-n", "-r", str(RATE), "-c", "1", "-b", "16", str(out),
           "synth", "%.5f" % seconds] + [str(s) for s in synth_args]
    subprocess.run(cmd, check=True, stderr=subprocess.DEVNULL)
    data = read_wav(out)
    out.unlink()
    return data


def sox_effect(data, *effect):
    """Runs sox effects over a mono or stereo buffer."""
    src, dst = _tmp(), _tmp()
    write_wav(src, data)
    subprocess.run(["sox", "-R", "-D", str(src), str(dst)] + [str(e) for e in effect], check=True,
                   stderr=subprocess.DEVNULL)
    out = read_wav(dst)
    src.unlink()
    dst.unlink()
    return out


def hz(midi):
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


def _mix(*parts):
    n = max(len(p) for p in parts)
    out = np.zeros(n, dtype=np.float32)
    for p in parts:
        out[:len(p)] += p
    return out


# ---------------------------------------------------------------- instruments

@functools.lru_cache(maxsize=None)
def kick():
    """A fast pitch drop into a low body, joined by a 5 ms cross-fade, and a click."""
    attack = sox(0.045, "sine", "190/64")
    body = sox(0.27, "sine", "64/44", "fade", "q", "0", "0.27", "0.24")
    join = int(0.005 * RATE)
    start = len(attack) - join
    out = np.zeros(start + len(body), dtype=np.float32)
    out[:len(attack)] += attack * np.concatenate([np.ones(start), np.linspace(1, 0, join)]).astype(np.float32)
    out[start:] += body * np.concatenate([np.linspace(0, 1, join), np.ones(len(body) - join)]).astype(np.float32)
    click = sox(0.012, "noise", "lowpass", "4000", "fade", "q", "0", "0.012", "0.011") * 0.35
    return _mix(out * 0.95, click)


@functools.lru_cache(maxsize=None)
def snare():
    rattle = sox(0.2, "noise", "highpass", "1200", "lowpass", "8000", "fade", "q", "0.001", "0.2", "0.19")
    tone = sox(0.1, "sine", "190", "fade", "q", "0.001", "0.1", "0.09")
    return _mix(rattle * 0.55, tone * 0.45)


@functools.lru_cache(maxsize=None)
def clap():
    burst = sox(0.011, "noise", "highpass", "900", "lowpass", "5000")
    tail = sox(0.18, "noise", "highpass", "900", "lowpass", "5000", "fade", "q", "0", "0.18", "0.17")
    out = np.zeros(int(0.24 * RATE), dtype=np.float32)
    for k, t in enumerate((0.0, 0.011, 0.022)):
        i = int(t * RATE)
        out[i:i + len(burst)] += burst * (0.7 - 0.1 * k)
    i = int(0.033 * RATE)
    out[i:i + len(tail)] += tail * 0.6
    return out * 0.8


@functools.lru_cache(maxsize=None)
def hat(open_=False):
    if open_:
        return sox(0.28, "noise", "highpass", "7000", "fade", "q", "0.001", "0.28", "0.26") * 0.35
    return sox(0.05, "noise", "highpass", "8000", "fade", "q", "0.001", "0.05", "0.045") * 0.4


@functools.lru_cache(maxsize=None)
def crash():
    return sox(1.8, "noise", "highpass", "4500", "fade", "q", "0.002", "1.8", "1.75") * 0.14


@functools.lru_cache(maxsize=None)
def riser(seconds):
    sweep = sox(seconds, "sawtooth", "110:880", "lowpass", "2500", "fade", "t", str(seconds * 0.9), str(seconds), "0.05")
    air = sox(seconds, "noise", "highpass", "3000", "fade", "t", str(seconds * 0.9), str(seconds), "0.05")
    return _mix(sweep * 0.16, air * 0.12)


@functools.lru_cache(maxsize=None)
def bass(midi, seconds):
    f = hz(midi)
    end = "%.4f" % seconds
    saw = sox(seconds, "sawtooth", "%.3f" % f, "lowpass", "650", "lowpass", "900", "fade", "q", "0.004", end, "%.4f" % (seconds * 0.6))
    sub = sox(seconds, "sine", "%.3f" % f, "fade", "q", "0.004", end, "%.4f" % (seconds * 0.5))
    return _mix(saw * 0.5, sub * 0.6)


@functools.lru_cache(maxsize=None)
def pluck(midi, seconds):
    f = hz(midi)
    string = sox(seconds, "pluck", "%.3f" % f, "fade", "q", "0.002", "%.4f" % seconds, "%.4f" % (seconds * 0.8))
    shine = sox(seconds, "sine", "%.3f" % (2 * f), "fade", "q", "0.002", "%.4f" % seconds, "%.4f" % (seconds * 0.95))
    return _mix(string * 0.7, shine * 0.12)


@functools.lru_cache(maxsize=None)
def lead(midi, seconds, soft=False):
    f = hz(midi)
    end = "%.4f" % seconds
    release = "%.4f" % min(0.12, seconds * 0.4)
    if soft:
        a = sox(seconds, "triangle", "%.3f" % f, "fade", "h", "0.02", end, release)
        b = sox(seconds, "sine", "%.3f" % (2 * f), "fade", "h", "0.02", end, release)
        return _mix(a * 0.55, b * 0.18)
    a = sox(seconds, "square", "%.3f" % f, "lowpass", "2600", "lowpass", "3500", "fade", "h", "0.008", end, release)
    b = sox(seconds, "sine", "%.3f" % (f * 1.003), "fade", "h", "0.008", end, release)
    return _mix(a * 0.32, b * 0.4)


@functools.lru_cache(maxsize=None)
def pad_voice(midi, seconds):
    f = hz(midi)
    end = "%.4f" % seconds
    a = sox(seconds, "sawtooth", "%.3f" % (f * 0.998), "lowpass", "1100", "lowpass", "1600", "fade", "h", "0.35", end, "0.5")
    b = sox(seconds, "sawtooth", "%.3f" % (f * 1.003), "lowpass", "1100", "lowpass", "1600", "fade", "h", "0.35", end, "0.5")
    return _mix(a * 0.5, b * 0.5)


# ---------------------------------------------------------------- arranging

class Track:
    """A stereo bus of the song: sounds are added at times (seconds)."""

    def __init__(self, seconds, pan=0.0, gain=1.0):
        self.data = np.zeros((int(seconds * RATE) + RATE, 2), dtype=np.float32)
        self.pan = pan
        self.gain = gain

    def add(self, t, sound, vel=1.0, pan=None):
        p = self.pan if pan is None else pan
        left, right = np.cos((p + 1) * np.pi / 4), np.sin((p + 1) * np.pi / 4)
        i = int(round(t * RATE))
        n = min(len(sound), len(self.data) - i)
        if n <= 0:
            return
        s = sound[:n] * (vel * self.gain)
        self.data[i:i + n, 0] += s * left * 1.41
        self.data[i:i + n, 1] += s * right * 1.41


def echo(data, delay, feedback, mix):
    """Ping-pong feedback delay on a stereo buffer."""
    d = int(delay * RATE)
    out = data.copy()
    wet = np.zeros_like(data)
    src = data
    for k in range(1, 5):
        g = mix * feedback ** (k - 1)
        shifted = np.zeros_like(data)
        shifted[d * k:] = src[:-d * k] if d * k < len(src) else 0
        if k % 2:
            shifted = shifted[:, ::-1]
        wet += shifted * g
    return out + wet


def reverb(data, amount=40):
    return sox_effect(data, "reverb", str(amount), "50", "80", "100", "0", "0")


def master(buses, seconds):
    """Sums the buses, cuts to length, soft-limits and normalises to -1 dB."""
    n = int(seconds * RATE)
    out = np.zeros((n, 2), dtype=np.float32)
    for b in buses:
        m = min(n, len(b))
        out[:m] += b[:m]
    out = np.tanh(out * 1.1) / np.tanh(1.1)
    peak = float(np.max(np.abs(out))) or 1.0
    out *= (10 ** (-1.0 / 20)) / peak
    fade = int(0.02 * RATE)
    out[:fade] *= np.linspace(0, 1, fade)[:, None]
    out[-fade:] *= np.linspace(1, 0, fade)[:, None]
    return out


def encode_mp3(data, path, bitrate=128):
    """Writes an mp3 through lame (constant bit rate)."""
    src = _tmp()
    write_wav(src, data)
    subprocess.run(["lame", "--quiet", "-b", str(bitrate), "--cbr", "-q", "2", str(src), str(path)], check=True)
    src.unlink()


def seconds_of(path):
    """Duration as sox reads it."""
    return float(subprocess.run(["soxi", "-D", str(path)], check=True, capture_output=True, text=True).stdout)
