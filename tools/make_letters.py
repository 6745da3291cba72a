#!/usr/bin/env python3
"""Writes the letter drawings of the 3-D text: one ASCII DXF file per
character, drawn as LINE entities in the plane z = 0.

The letters are our own single-stroke designs on a small grid: the base
line at y = 0, small letters 4 units high, capitals and digits 6, with
descenders down to -2. Every coordinate is divided by 6, so that a capital
is one unit high. Each file's header extent runs from x = 0 to the letter's
width, so the text advances by the width of the letter, whatever its
strokes cover; the text object adds its own gap between letters.

Usage: make_letters.py [folder]   (default: scripts/dxf beside this tool)
"""

import math
import os
import sys

UNIT = 6.0


def arc(cx, cy, rx, ry, start, end, steps=None):
    """Points of an elliptic arc from angle start to end (degrees,
    counter-clockwise when end > start)."""
    sweep = end - start
    if steps is None:
        steps = max(2, int(abs(sweep) / 15))
    return [(cx + rx * math.cos(math.radians(start + sweep * i / steps)),
             cy + ry * math.sin(math.radians(start + sweep * i / steps)))
            for i in range(steps + 1)]


def ring(cx, cy, rx, ry):
    return arc(cx, cy, rx, ry, 0, 360, 24)


def join(*parts):
    """One stroke through the points of the parts in turn."""
    stroke = []
    for part in parts:
        stroke.extend(part if isinstance(part, list) else [part])
    return stroke


def mirror(strokes, width):
    return [[(width - x, y) for (x, y) in s] for s in strokes]


# Each glyph: (width, strokes); a stroke is a list of points.
GLYPHS = {}


def glyph(ch, width, *strokes):
    GLYPHS[ch] = (width, [list(s) for s in strokes])


# Capitals.
glyph('A', 4, [(0, 0), (2, 6), (4, 0)], [(0.67, 2), (3.33, 2)])
glyph('B', 4, join((0, 3), (0, 6), arc(3, 4.5, 1, 1.5, 90, -90), (0, 3)),
      join((0, 3), arc(3, 1.5, 1, 1.5, 90, -90), (0, 0), (0, 3)))
glyph('C', 4, arc(2, 3, 2, 3, 45, 315))
glyph('D', 4, join((0, 0), (0, 6), arc(2, 3, 2, 3, 90, -90), (0, 0)))
glyph('E', 4, [(4, 6), (0, 6), (0, 0), (4, 0)], [(0, 3), (3, 3)])
glyph('F', 4, [(4, 6), (0, 6), (0, 0)], [(0, 3), (3, 3)])
glyph('G', 4, join(arc(2, 3, 2, 3, 50, 360), (2.2, 3)))
glyph('H', 4, [(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)])
glyph('I', 2, [(1, 0), (1, 6)], [(0, 6), (2, 6)], [(0, 0), (2, 0)])
glyph('J', 4, join((4, 6), arc(2, 1.5, 2, 1.5, 0, -180)))
glyph('K', 4, [(0, 0), (0, 6)], [(4, 6), (0, 2)], [(1.3, 3.3), (4, 0)])
glyph('L', 4, [(0, 6), (0, 0), (4, 0)])
glyph('M', 4, [(0, 0), (0, 6), (2, 2), (4, 6), (4, 0)])
glyph('N', 4, [(0, 0), (0, 6), (4, 0), (4, 6)])
glyph('O', 4, ring(2, 3, 2, 3))
glyph('P', 4, join((0, 0), (0, 6), arc(3, 4.5, 1, 1.5, 90, -90), (0, 3)))
glyph('Q', 4, ring(2, 3, 2, 3), [(2.5, 1.5), (4, 0)])
glyph('R', 4, join((0, 0), (0, 6), arc(3, 4.5, 1, 1.5, 90, -90), (0, 3)), [(2, 3), (4, 0)])
glyph('S', 4, join(arc(2, 4.5, 2, 1.5, 30, 270), arc(2, 1.5, 2, 1.5, 90, -210)))
glyph('T', 4, [(0, 6), (4, 6)], [(2, 6), (2, 0)])
glyph('U', 4, join((0, 6), arc(2, 1.5, 2, 1.5, 180, 360), (4, 6)))
glyph('V', 4, [(0, 6), (2, 0), (4, 6)])
glyph('W', 4, [(0, 6), (1, 0), (2, 4), (3, 0), (4, 6)])
glyph('X', 4, [(0, 0), (4, 6)], [(0, 6), (4, 0)])
glyph('Y', 4, [(0, 6), (2, 3), (4, 6)], [(2, 3), (2, 0)])
glyph('Z', 4, [(0, 6), (4, 6), (0, 0), (4, 0)])

# Digits.
glyph('0', 4, ring(2, 3, 2, 3), [(0.6, 1), (3.4, 5)])
glyph('1', 4, [(1, 5), (2, 6), (2, 0)], [(1, 0), (3, 0)])
glyph('2', 4, join(arc(2, 4.5, 2, 1.5, 165, -10), (0, 0), (4, 0)))
glyph('3', 4, join(arc(2, 4.5, 2, 1.5, 150, -90), arc(2, 1.5, 2, 1.5, 90, -150)))
glyph('4', 4, [(3, 0), (3, 6), (0, 2), (4, 2)])
glyph('5', 4, join((4, 6), (0, 6), (0, 3.4), arc(2, 2, 2, 2, 135, -150)))
glyph('6', 4, ring(2, 2, 2, 2), join((0, 2), arc(3, 2, 3, 4, 180, 90), (3.5, 6)))
glyph('7', 4, [(0, 6), (4, 6), (1, 0)])
glyph('8', 4, ring(2, 4.5, 1.7, 1.5), ring(2, 1.5, 2, 1.5))
glyph('9', 4, ring(2, 4, 2, 2), join((4, 4), arc(1, 4, 3, 4, 0, -90), (0.5, 0)))

# Small letters.
glyph('a', 4, ring(2, 2, 2, 2), [(4, 4), (4, 0)])
glyph('b', 4, [(0, 6), (0, 0)], ring(2, 2, 2, 2))
glyph('c', 4, arc(2, 2, 2, 2, 45, 315))
glyph('d', 4, [(4, 6), (4, 0)], ring(2, 2, 2, 2))
glyph('e', 4, join((0, 2), (4, 2), arc(2, 2, 2, 2, 0, 315)))
glyph('f', 3, join((1, 0), (1, 5), arc(2, 5, 1, 1, 180, 30)), [(0, 4), (2.5, 4)])
glyph('g', 4, ring(2, 2, 2, 2), join((4, 4), arc(2, -0.5, 2, 1.5, 0, -180)))
glyph('h', 4, [(0, 6), (0, 0)], join(arc(2, 2, 2, 2, 180, 0), (4, 0)))
glyph('i', 1, [(0.5, 0), (0.5, 4)], [(0.5, 5), (0.5, 5.4)])
glyph('j', 2, join((2, 4), arc(1, -1, 1, 1, 0, -180)), [(2, 5), (2, 5.4)])
glyph('k', 3.5, [(0, 6), (0, 0)], [(3.5, 4), (0, 1.5)], [(1.2, 2.3), (3.5, 0)])
glyph('l', 1, [(0.5, 6), (0.5, 0)])
glyph('m', 4, [(0, 0), (0, 4)], join(arc(1, 3, 1, 1, 180, 0), (2, 0)),
      join(arc(3, 3, 1, 1, 180, 0), (4, 0)))
glyph('n', 4, [(0, 0), (0, 4)], join(arc(2, 2, 2, 2, 180, 0), (4, 0)))
glyph('o', 4, ring(2, 2, 2, 2))
glyph('p', 4, [(0, 4), (0, -2)], ring(2, 2, 2, 2))
glyph('q', 4, [(4, 4), (4, -2)], ring(2, 2, 2, 2))
glyph('r', 3.5, [(0, 0), (0, 4)], arc(2.5, 2, 2.5, 2, 180, 60))
glyph('s', 4, join(arc(2, 3, 2, 1, 30, 270), arc(2, 1, 2, 1, 90, -210)))
glyph('t', 3, join((1, 6), (1, 1), arc(2, 1, 1, 1, 180, 270), (3, 0)), [(0, 4), (3, 4)])
glyph('u', 4, join((0, 4), arc(2, 2, 2, 2, 180, 360), (4, 4)), [(4, 4), (4, 0)])
glyph('v', 4, [(0, 4), (2, 0), (4, 4)])
glyph('w', 4, [(0, 4), (1, 0), (2, 3), (3, 0), (4, 4)])
glyph('x', 4, [(0, 0), (4, 4)], [(0, 4), (4, 0)])
glyph('y', 4, [(0, 4), (2, 0)], [(4, 4), (1, -2)])
glyph('z', 4, [(0, 4), (4, 4), (0, 0), (4, 0)])

# Punctuation.
glyph('!', 1, [(0.5, 6), (0.5, 1.5)], [(0.5, 0), (0.5, 0.4)])
glyph('"', 2, [(0.5, 6), (0.5, 4.5)], [(1.5, 6), (1.5, 4.5)])
glyph('#', 4, [(1, 0.5), (1.5, 5.5)], [(2.5, 0.5), (3, 5.5)], [(0, 2), (4, 2)], [(0, 4), (4, 4)])
glyph('$', 4, join(arc(2, 4.25, 2, 1.25, 30, 270), arc(2, 1.75, 2, 1.25, 90, -210)),
      [(2, 6.5), (2, -0.5)])
glyph('%', 4, [(0, 0), (4, 6)], ring(0.8, 5, 0.8, 1), ring(3.2, 1, 0.8, 1))
glyph('&', 4, [(4, 0), (0.8, 4.2), (0.8, 5.4), (1.5, 6), (2.3, 5.4), (2.3, 4.6), (0, 2),
               (0, 0.8), (1, 0), (2.5, 0), (4, 2)])
glyph("'", 1, [(0.5, 6), (0.5, 4.5)])
glyph('`', 1, [(0, 6), (1, 5)])
glyph('(', 2, arc(2.5, 3, 2, 3.5, 120, 240))
glyph(')', 2, mirror([arc(2.5, 3, 2, 3.5, 120, 240)], 2)[0])
glyph('*', 4, [(2, 5.5), (2, 2.5)], [(0.7, 4.75), (3.3, 3.25)], [(0.7, 3.25), (3.3, 4.75)])
glyph('+', 4, [(2, 1), (2, 5)], [(0, 3), (4, 3)])
glyph(',', 1, [(0.6, 0.4), (0.6, 0), (0, -1)])
glyph('-', 3, [(0, 3), (3, 3)])
glyph('.', 1, [(0.5, 0), (0.5, 0.4)])
glyph('/', 3, [(0, 0), (3, 6)])
glyph(':', 1, [(0.5, 0), (0.5, 0.4)], [(0.5, 3), (0.5, 3.4)])
glyph(';', 1, [(0.6, 0.4), (0.6, 0), (0, -1)], [(0.6, 3), (0.6, 3.4)])
glyph('<', 4, [(4, 5), (0, 3), (4, 1)])
glyph('=', 4, [(0, 2), (4, 2)], [(0, 4), (4, 4)])
glyph('>', 4, [(0, 5), (4, 3), (0, 1)])
glyph('?', 4, join(arc(2, 4.5, 2, 1.5, 165, -60), (2, 2.5), (2, 1.5)), [(2, 0), (2, 0.4)])
glyph('@', 5, ring(2.5, 3, 1, 1.2),
      join((3.5, 4), (3.5, 2.2), (4.1, 1.8), (4.7, 2.3), arc(2.5, 3, 2.5, 3, 0, 320)))
glyph('[', 2, [(2, 6.5), (0.5, 6.5), (0.5, -0.5), (2, -0.5)])
glyph(']', 2, [(0, 6.5), (1.5, 6.5), (1.5, -0.5), (0, -0.5)])
glyph('\\', 3, [(0, 6), (3, 0)])
glyph('^', 4, [(0, 4), (2, 6), (4, 4)])
glyph('_', 4, [(0, -0.5), (4, -0.5)])
BRACE = [(2.5, 6.5), (1.8, 6.3), (1.5, 5.5), (1.5, 3.7), (0.5, 3), (1.5, 2.3), (1.5, 0.5),
         (1.8, -0.3), (2.5, -0.5)]
glyph('{', 3, BRACE)
glyph('|', 1, [(0.5, 6.5), (0.5, -0.5)])
glyph('}', 3, mirror([BRACE], 3)[0])
glyph('~', 4, [(0, 3), (1, 3.7), (2, 3.3), (3, 3), (4, 3.7)])

# The file of each character, as the text object looks for it.
NAMES = {
    '!': 'exclamation', '"': 'dblquote', '#': 'hash', '$': 'dollar', '%': 'percent',
    '&': 'amp', "'": 'quote39', '`': 'quote96', '(': 'openp', ')': 'closep',
    '*': 'asterix', '+': 'plus', ',': 'comma', '-': 'minus', '.': 'period',
    '/': 'slash', ':': 'colon', ';': 'semicolon', '<': 'lessthan', '=': 'equal',
    '>': 'greaterthan', '?': 'question', '@': 'at', '[': 'openb', ']': 'closeb',
    '\\': 'backslash', '^': 'caret', '_': 'underscore', '{': 'opens', '|': 'pipe',
    '}': 'closes', '~': 'tilde',
}


def file_name(ch):
    if ch in NAMES:
        return NAMES[ch] + '.dxf'
    if ch.isupper():
        return ch + 'M.dxf'
    return ch + '.dxf'


def number(v):
    text = '%.6f' % (v / UNIT)
    text = text.rstrip('0').rstrip('.')
    return '0' if text in ('', '-0') else text


def drawing(width, strokes):
    pairs = [('0', 'SECTION'), ('2', 'HEADER'),
             ('9', '$EXTMIN'), ('10', '0'), ('20', number(-2)), ('30', '0'),
             ('9', '$EXTMAX'), ('10', number(width)), ('20', number(6.5)), ('30', '0'),
             ('0', 'ENDSEC'), ('0', 'SECTION'), ('2', 'ENTITIES')]
    for stroke in strokes:
        for (x1, y1), (x2, y2) in zip(stroke, stroke[1:]):
            pairs += [('0', 'LINE'), ('8', '0'),
                      ('10', number(x1)), ('20', number(y1)), ('30', '0'),
                      ('11', number(x2)), ('21', number(y2)), ('31', '0')]
    pairs += [('0', 'ENDSEC'), ('0', 'EOF')]
    return ''.join('%3s\n%s\n' % p for p in pairs)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'scripts', 'dxf')
    os.makedirs(folder, exist_ok=True)
    for ch, (width, strokes) in sorted(GLYPHS.items()):
        with open(os.path.join(folder, file_name(ch)), 'w', newline='\n') as out:
            out.write(drawing(width, strokes))
    return 0


if __name__ == '__main__':
    sys.exit(main())
