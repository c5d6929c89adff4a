"""The hit effect's particle definition file, an XML property list."""
from xml.sax.saxutils import escape

# An expanding ring: a short burst emitted in every direction at nearly the
# same speed, slowed by a negative radial acceleration, cyan fading to pink.
EXPLODING_RING = [
    ("maxParticles", 200.0),
    ("duration", 0.08),
    ("emitterType", 0.0),
    ("angle", 90.0),
    ("angleVariance", 180.0),
    ("speed", 230.0),
    ("speedVariance", 15.0),
    ("particleLifespan", 0.4),
    ("particleLifespanVariance", 0.1),
    ("startParticleSize", 26.0),
    ("startParticleSizeVariance", 6.0),
    ("finishParticleSize", 8.0),
    ("finishParticleSizeVariance", 4.0),
    ("startColorRed", 0.55),
    ("startColorGreen", 0.9),
    ("startColorBlue", 1.0),
    ("startColorAlpha", 1.0),
    ("startColorVarianceRed", 0.1),
    ("startColorVarianceGreen", 0.1),
    ("startColorVarianceBlue", 0.0),
    ("startColorVarianceAlpha", 0.0),
    ("finishColorRed", 1.0),
    ("finishColorGreen", 0.45),
    ("finishColorBlue", 0.85),
    ("finishColorAlpha", 0.0),
    ("finishColorVarianceRed", 0.0),
    ("finishColorVarianceGreen", 0.0),
    ("finishColorVarianceBlue", 0.0),
    ("finishColorVarianceAlpha", 0.0),
    ("gravityx", 0.0),
    ("gravityy", 0.0),
    ("radialAcceleration", -300.0),
    ("radialAccelVariance", 0.0),
    ("tangentialAcceleration", 0.0),
    ("tangentialAccelVariance", 0.0),
    ("sourcePositionVariancex", 0.0),
    ("sourcePositionVariancey", 0.0),
    ("rotationStart", 0.0),
    ("rotationStartVariance", 0.0),
    ("rotationEnd", 0.0),
    ("rotationEndVariance", 0.0),
    ("blendFuncSource", 770.0),        # source alpha
    ("blendFuncDestination", 1.0),     # one: additive glow
    ("textureFileName", "32.png"),
]


def plist_text(entries):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<plist version="1.0">', "<dict>"]
    for key, value in entries:
        lines.append("\t<key>%s</key>" % escape(key))
        if isinstance(value, str):
            lines.append("\t<string>%s</string>" % escape(value))
        else:
            lines.append("\t<real>%s</real>" % repr(float(value)))
    lines += ["</dict>", "</plist>", ""]
    return "\n".join(lines)


def write(resources):
    (resources / "ExplodingRing.plist").write_text(plist_text(EXPLODING_RING), encoding="utf-8")
