#!/usr/bin/env python3
"""Writes the built-in MIDI chanter definitions and the chanter-mode table
embedded in the core library (resources/core/midi/). Run once after editing the
tables below; the generated files are committed."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "core", "midi")

# name, id, fondamental, chanterchannel, controlchannel, bourdon, other attributes, note offsets
# None = attribute absent. Offsets: "a..b" is every integer from a to b.
CHANTERS = [
    ("Degerpipe - Standard", 10, 58, None, None, None, {}, "-2, 0, 2, 4, 5, 7, 9, 10, 12"),
    ("Degerpipe - Extended", 3, 58, None, None, None, {}, "-2, 0..12, 14"),
    ("Degerpipe II - Standard", 17, 58, 1, 2, 46, {}, "-2, 0, 2..5, 7..12"),
    ("Degerpipe II - Extended", 18, 58, 1, 2, 46, {}, "-2, 0..19"),
    ("Degerpipe II+ - Gaita", 46, 60, 1, 2, 48, {}, "-1, 0, 2..12, 14"),
    ("Degerpipe II+ - Gaita Extended", 47, 60, 1, 2, 48, {}, "-1..19"),
    ("Degerpipe II+ - Bechonnet", 44, 55, 1, 2, 43, {}, "-2, 0, 2..12, 14..17"),
    ("Degerpipe II+ - Medieval", 43, 57, 1, 2, 45, {}, "-2, 0, 2, 3, 5..10, 12, 14, 15"),
    ("E-Pipe 15 - Standard", 22, 72, None, None, None, {}, "-2..19"),
    ("Generic MIDI chanter - Bb3=MIDI 70", 2, 70, None, None, None, {}, "-2..24"),
    ("Master gaita - Standard", 4, 69, None, None, None, {}, "-2..25"),
    ("Master gaita - Asturian", 15, 60, None, None, None, {}, "-1..20, 23, 24"),
    ("Master gaita - French", 13, 60, None, None, None, {}, "-2, 0..24"),
    ("Master gaita - Galician", 14, 60, None, None, None, {}, "-1..20, 22"),
    ("Master gaita - Galician Extended", 12, 60, None, None, None, {}, "-1..29"),
    ("Master gaita - GHB", 11, 57, None, None, None, {}, "-2, 0..24"),
    ("OpenPipes - Bb3=MIDI 60 ", 37, 60, 1, 3, 48, {}, "-1..29"),
    ("OpenPipe GHB A3", 100, 69, 1, 1, 57, {}, "-2, 0..5, 7..10, 12"),
    ("Redpipe - France", 9, 55, 1, 2, 43, {}, "-2, 0, 2..12, 14..17"),
    ("Redpipe - Gaita Extended", 23, 60, 1, 2, 48, {}, "-1..19"),
    ("Redpipe - GHB Extended", 8, 58, 1, 2, 46, {}, "-2, 0..19"),
    ("Redpipe - GHB Minimal", 5, 58, 1, 2, 46, {}, "-2, 0, 2, 4, 5, 7, 9, 10, 12"),
    ("Redpipe - GHB Standard", 7, 58, 1, 2, 46, {}, "-2, 0, 2..5, 7..12"),
    ("Technopipe - GHB or SSP", 6, 69, 1, -2, 45, {}, "-2, 0..12"),
    ("Technopipes - Asturian", 20, 72, 1, -2, 48, {}, "-1..18"),
    ("Technopipe - French half-closed", 24, 72, 1, None, None, {}, "-1..12"),
    ("Technopipe - Galician closed", 21, 60, 1, -2, 48, {}, "-1..12"),
    ("Technopipe - Galician open", 19, 60, 1, -2, 48, {}, "-1..21"),
    ("Technopipe - Veuze", 27, 69, 1, -2, 45, {}, "-1..12"),
    ("Technopipe - Welsh", 28, 74, 1, -2, 50, {}, "-1, 0, 2..17, 19, 21"),
    ("Technopipe - Baghet", 35, 69, 1, -2, 45, {}, "-2..12, 14"),
    ("Technopipe - Biniou Kozh", 31, 69, 1, -2, 57, {}, "-1, 0, 2, 4, 5, 7, 9..12"),
    ("Technopipe - Belarus", 34, 55, 1, -2, 31, {}, "-2, 0, 2..5, 7..12"),
    ("Technopipe - Swedish", 25, 64, 1, 15, 52, {}, "-2, 0, 2..5, 7..10, 12"),
    ("Technopipe - Estonian", 30, 64, 1, 15, 52, {}, "-2..12"),
    ("Technopipe - Medieval", 33, 69, 1, -2, 45, {}, "-2, 0, 2, 3, 5, 7..10, 12"),
    ("Technopipe - Northumbrian", 26, 65, 1, 15, 53, {}, "0, 2, 4, 5, 7, 9..12"),
    ("Technopipe - Transmontana", 29, 72, 1, -2, 48, {}, "-2, 0..12"),
    ("Technopipe - Bulgarian", 32, 69, 1, -2, 45, {}, "-2..10, 12"),
    ("Technopipe - English", 36, 60, 1, -2, 53, {}, "-2, 0, 2, 4, 5, 7, 9..12"),
    ("Trino - Standard", 42, 72, None, None, None, {}, "-2..22"),
    ("Korvel - GHB standard", 131015, 70, None, 0, 34,
     {"raw": 1, "glissandoNote": 114, "glissando": 115, "pc": 1}, "-2, 0, 2..12"),
    ("Korvel - GHB extended", 141015, 70, None, 0, 34,
     {"raw": 1, "glissandoNote": 114, "glissando": 115, "pc": 2}, "-2, 0..19"),
    ("Korvel - user/utilisateur", 151015, 70, None, 0, 34,
     {"raw": 1, "glissandoNote": 114, "glissando": 115, "pc": 3}, "-2, 0, 2..5, 7..10, 12"),
    ("Korvel - KRM fingering", 161015, 70, None, 0, 34,
     {"raw": 1, "glissandoNote": 114, "glissando": 115, "pc": 127, "krm": 1}, "-2, 0, 2..5, 7..10, 12"),
    ("Hevia", 16, 60, 3, -2, 36, {}, "-1..20, 23..25"),
    ("P\u00b2chanter - GHB", 48, 70, 1, 2, 46, {}, "-2, 0, 2, 4, 5, 7, 9, 10, 12"),
    ("P\u00b2chanter - Scottish Smallpipes", 49, 58, 1, 2, 46, {}, "-2, 0, 2..5, 7..10, 12"),
]

# mode id, name, noteIn raised a semitone, noteIn lowered a semitone, other (noteIn: offset)
MODES = [
    (0, "_mode_mixolydian", "1, 3, 6, 8, 13, 15, 18, 20, -11, -9, -6, -4", "11, 23, -1", {}),
    (1, "_mode_dorian", "1, 6, 8, 13, 18, 20, -11, -6, -4", "4, 11, 16, 23, -8, -1", {}),
    (2, "_mode_aeolian", "1, 6, 13, 18, -11, -6", "4, 9, 11, 16, 21, 23, -8, -3, -1", {}),
    (3, "_mode_ionian", "1, 6, 8, 10, 13, 18, 20, 22, -11, -6, -4, -2", "", {}),
    (4, "_mode_aeolian_c", "1, 3, 6, 8, 13, 15, 18, 20, -11, -9, -6, -4", "11, 23, -2", {-1: -2}),
    (5, "_mode_phrygian", "6, 18, -6", "2, 4, 9, 11, 14, 16, 21, 23, -10, -8, -3, -1", {}),
    (6, "_mode_lydian", "1, 3, 5, 8, 10, 13, 15, 17, 20, 22, -11, -9, -7, -4, -2", "", {}),
    (7, "_mode_locrian", "", "2, 4, 7, 9, 11, 14, 16, 19, 21, 23, -10, -8, -5, -3, -1", {}),
    (8, "_mode_minor_harmonic", "1, 6, 10, 13, 18, 22, -11, -6, -2", "4, 9, 16, 21, -8, -3", {}),
    (9, "_mode_2_minor_harmonic", "8, 20, -4", "2, 4, 7, 11, 14, 16, 19, 23, -10, -8, -5, -1", {}),
    (10, "_mode_super_phrygian", "3, 6, 15, 18, -9, -6", "2, 9, 11, 14, 21, 23, -10, -3, -1", {}),
    (11, "_mode_minor_melodic", "1, 6, 8, 10, 13, 18, 20, 22, -11, -6, -4, -2", "4, 16, -8", {}),
    (12, "_mode_dorian_2b", "6, 8, 18, 20, -6, -4", "2, 4, 11, 14, 16, 23, -10, -8, -1", {}),
    (13, "_mode_lydian_7b", "1, 3, 5, 8, 13, 15, 17, 20, -11, -9, -7, -4", "11, 23, -1", {}),
    (14, "_mode_aeolian_gb", "1, 3, 6, 13, 15, 18, -11, -9, -6", "9, 11, 21, 23, -3, -1", {}),
    (15, "_mode_uillean_pipe", "1, 3, 6, 8, 13, 15, 18, 20, -11, -9, -6, -4", "", {}),
    (16, "_mode_gaita", "1, 6, 8, 10, 13, 18, 20, 22, -11, -6, -4, -2", "", {}),
]


def numbers(text):
    result = []
    for part in filter(None, (p.strip() for p in text.split(","))):
        if ".." in part:
            a, b = part.split("..")
            result.extend(range(int(a), int(b) + 1))
        else:
            result.append(int(part))
    return result


def escape(text):
    return text.replace("&", "&amp;").replace('"', "&quot;").replace("<", "&lt;")


def write(name, lines):
    with open(os.path.join(OUT, name), "w", encoding="utf-8", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    os.makedirs(OUT, exist_ok=True)

    for number, (name, ident, fond, chan, ctrl, bourdon, other, offsets) in enumerate(CHANTERS, 1):
        attrs = [("name", escape(name)), ("id", ident), ("fondamental", fond)]
        for key, value in (("chanterchannel", chan), ("controlchannel", ctrl), ("bourdon", bourdon)):
            if value is not None:
                attrs.append((key, value))
        attrs.extend(other.items())
        root = "<MIDI_CONTROLEUR " + " ".join('%s="%s"' % a for a in attrs) + ">"
        notes = ['  <NOTE midi="%d"/>' % (fond + o) for o in numbers(offsets)]
        write("builtin_chanter_%02d.ctm" % number,
              ['<?xml version="1.0" encoding="UTF-8"?>', "", root] + notes + ["</MIDI_CONTROLEUR>"])

    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "", "<VORN_GAMME>"]
    for ident, name, up, down, other in MODES:
        offset = {n: 1 for n in numbers(up)}
        offset.update({n: -1 for n in numbers(down)})
        offset.update(other)
        lines.append('  <TRANSPOSER name="%s" id="%d">' % (name, ident))
        for n in range(-12, 24):
            lines.append('    <NOTE noteIn="%d" noteOut="%d"/>' % (n, n + offset.get(n, 0)))
        lines.append("  </TRANSPOSER>")
    lines.append('  <TRANSPOSER name="Chanter mode" id="-1"/>')
    lines.append("</VORN_GAMME>")
    write("chanter_modes.xml", lines)


if __name__ == "__main__":
    main()
