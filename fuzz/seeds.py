#!/usr/bin/env python3
"""Writes the seed corpora of the fuzzing programs into OUT/<program>/:
the public sample files of tests/data where there are some, small files of
the program's own formats otherwise.  Usage: seeds.py TESTDATA OUT"""
import hashlib
import os
import sys

testdata, out = sys.argv[1], sys.argv[2]
source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def put(program, data):
    if isinstance(data, str):
        data = data.encode()
    folder = os.path.join(out, program)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, hashlib.sha1(data).hexdigest()), "wb") as f:
        f.write(data)


def files(sub):
    folder = os.path.join(testdata, sub)
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.isfile(path) and not name.startswith("LICENSE"):
            with open(path, "rb") as f:
                yield f.read()


def chunks(data, lines):
    rows = data.splitlines(keepends=True)
    for i in range(0, len(rows), lines):
        yield b"".join(rows[i:i + lines])


# NMEA and AIS: the logs in pieces of a few sentences (bit 0 of the first
# byte picks the receiver, the rest the size of the pieces).
for data in files("nmea"):
    for piece in chunks(data, 8):
        put("nmea_fuzzer", b"\x00" + piece)
        put("nmea_fuzzer", b"\x1c" + piece)
for data in files("ais"):
    for n, piece in enumerate(chunks(data, 6)):
        if n % 4 == 0:
            put("nmea_fuzzer", b"\x01" + piece)
            put("nmea_fuzzer", b"\x41" + piece)
        for line in piece.splitlines():
            fields = line.split(b",")
            if len(fields) >= 7 and fields[0].endswith((b"VDM", b"VDO")) and n % 2 == 0:
                fill = fields[6][:1]
                put("ais_payload_fuzzer", bytes([int(fill) if fill.isdigit() else 0]) + fields[5])

for data in files("x3d"):
    put("x3d_fuzzer", data)

# Pictures: a share of the PNG suite, in each layout to load into (the
# first byte's kind 0 is PNG).
suite = []
for root, dirs, names in os.walk(os.path.join(testdata, "images")):
    suite += [os.path.join(root, n) for n in sorted(names) if n.endswith(".png")]
for n, path in enumerate(sorted(suite)):
    if n % 3 == 0:
        with open(path, "rb") as f:
            put("image_fuzzer", bytes([3 * (n % 5)]) + f.read())
put("raster_fuzzer", "P3\n2 2\n255\n255 0 0 0 255 0\n0 0 255 255 255 255\n")
put("raster_fuzzer", b"P6\n2 1\n255\n" + bytes([1, 2, 3, 4, 5, 6]))
put("raster_fuzzer", b"P5\n2 2\n255\n" + bytes([0, 64, 128, 255]))
put("raster_fuzzer", b"P4\n8 2\n" + bytes([0xA5, 0x5A]))
put("raster_fuzzer", "P1\n3 2\n1 0 1\n0 1 0\n")
put("raster_fuzzer", "P2\n2 2\n15\n0 5\n10 15\n")
iris = bytearray(512)
iris[0:2] = (474).to_bytes(2, "big")
iris[2] = 0  # verbatim
iris[3] = 1
iris[4:6] = (3).to_bytes(2, "big")
iris[6:8] = (2).to_bytes(2, "big")
iris[8:10] = (2).to_bytes(2, "big")
iris[10:12] = (3).to_bytes(2, "big")
iris[16:20] = (255).to_bytes(4, "big")
put("raster_fuzzer", bytes(iris) + bytes(range(12)))

put("clut_fuzzer", "clut1.0\r\n100 0 0 255 7\n0 255 0 0\ndone\n5 1 1 1\n")
put("clut_fuzzer", "clut2.0\n-50 0 0 255 128\n0 0 255 0 255\n50 255 255 255 255\nbase 10 20 30 40\ndone\n")

put("sensor_packet_fuzzer", b"kyrx" + bytes(10) + bytes(8) + bytes([2, 5, 1]) + bytes(5) + bytes(37))
put("sensor_packet_fuzzer", b"kyrx" + bytes(10) + bytes(8) + bytes([3, 1, 1]) + bytes(7) + bytes(44) + bytes([2, 0]) + bytes(8))

put("keyword_line_fuzzer", b"\x10BEGIN SOUNDING_STREAM\nNAME survey.xyz\r\nDEPTH 12.5\n1 2 3\n4, 5, 6,\n\n  \n")
put("keyword_line_fuzzer", b"\xc0" + b"1 2 3 nan inf 1e999 five -7.5e-3\n" * 3)

grid = "COLS_ROWS 3 3\nCELLSIZE 10\nSHAPE FULLGRID\nLOCAL_ORIGIN 500 600 -5\n1 2 3\n4 5 6\n7 8 9\n"
objects = {
    "tarn": [grid, "COLS_ROWS 2 2\nCELLSIZE 1\nLOCAL_ORIGIN 0 0 0\n1 2\n3 nan\n"],
    "pts": ["SOL E: 500000 N: 5000000\n500010 5000020 -30 7\n500011 5000020 -31 7\n500012 5000020 -32\n"],
    "sss": ["BEGIN SOUNDING_STREAM\nFNAME s.xyz\nFTYPE utmxyz\nRESOLUTION 2\nHANDLER sa\nPOSITIVE_DEPTH 1\n",
            "BEGIN SOUNDING_STREAM\nFNAME data.txt\nFTYPE utmxyz\nRESOLUTION 2\nHANDLER sa\n\0"
            "500000 6000000 -20\n500001 6000001 -21\n500002.5 6000000 -22.5\n"],
    "sws": ["BEGIN SWATH_STREAM\nFNAME none.swath\nFTYPE ascii\nHANDLER swa\nRESOLUTION 9\n",
            "BEGIN SWATH_STREAM\nFNAME data.txt\nFTYPE ascii\nHANDLER swa\nRESOLUTION 1\n\0"
            "1 2 -3\n4 5 -6\n7 8 -9\n"],
    "vessel": ["BEGIN VESSEL 1.0\nANCHOR_OFFSET 1 2\nHULL_SIZE 20 60 10\nLOCAL_ORIGIN 0 0 0\n"],
    "bvessel": ["BEGIN BASICVESSEL 1.0\nHULL_SIZE 20 60 10\nLOCAL_ORIGIN 5 6 0\n"],
    "cap": ["BEGIN CAPTION 1.0\nFONT COURIER\nN_RECORDS 2\nLOCAL_ORIGIN 0 0 0\nNEW 1 2 one\nNEW 3 4 two\n"],
    "point": ["BEGIN P 1\nN 2\nXYZDCT\nO 0 0 0\n0 0 0 1 R \"north buoy\"\n1 1 1 2 G east\n"],
    "cga": ["BEGIN COORD 1.0\nDIMENSIONS XYZ 1000 500 50\nREFERENCE LOCAL\nLOCAL_ORIGIN 0 0 0\n"],
    "gdp": ["BEGIN DATA_POINTS 1.0\nN_RECORDS 3\nGLYPH CON\nXYZ\nCOLOR CODE 4\nSIZE CONSTANT 4\nLOCAL_ORIGIN 0 0 0\n"
            "1 2 3 1\n4 5 6 2\n7 8 9 3\n"],
    "gdl": ["BEGIN DATA_LINES 1.0\nN_RECORDS 1\nTUBE ON\nXYZ\nCOLOR RGB_COLUMNS 4 5 6\nLOCAL_ORIGIN 0 0 0\n"
            "1 2 3 1 0 0\n4 5 6 0 1 0\n"],
    "ctn": ["BEGIN CURTAIN 1.0\nCLUT\nNCOLS 1\nZ_STEP 1\nLOCAL_ORIGIN 0 0 0\n1 2 3 3 FF00\n"],
    "flow": ["LOCAL_ORIGIN 1 2 3\n"],
    "avov": ["BEGIN AVERAGING_OVERVIEW 1.0\nN_RECORDS 0\nTRACKING Y\nAVERAGE MEAN\nLOCAL_ORIGIN 0 0 0\n"],
    "boundary": ["begin boundary 1.0\nN_RECORDS 0\nSCALE 3\nHEIGHT_RATIO 0.5\nYAW 90\nPITCH 10\nROLL 0\nLOCAL_ORIGIN 1 2 0\n"],
    "screen": ["BEGIN SCREEN 1.0\nLOCAL_ORIGIN 0 0 0\n"],
    "vip": ["BEGIN VIP 1.0\nVEHICLE FOO\n"],
    "dxf": ["0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n20\n2\n30\n0\n11\n3\n21\n4\n31\n0\n0\nENDSEC\n0\nEOF\n"],
}
extensions = ["tarn", "pts", "fishschool", "sss", "sws", "vessel", "bvessel", "cap", "label", "strip", "cga",
              "tube", "point", "floater", "current", "gdp", "gdl", "gdt", "vip", "ctn", "flow", "avov", "boundary",
              "proximity", "screen", "dxf", "currentlayer"]
for ext, texts in objects.items():
    for t in texts:
        put("object_file_fuzzer", bytes([extensions.index(ext)]) + t.encode())

put("scene_fuzzer", '<KY scale="2"><Texture filename="none.png" label="t"/><Script>set x 1</Script>'
                    '<Collection label="c" priority="1"><Object type="Label" label="a"/></Collection>'
                    '<Object type=".tarn" filename="g.tarn"/></KY>')
put("scene_fuzzer", '<?xml version="1.0"?>\n<KY>\n<Object type="Vip" label="ship"/>\n'
                    '<Object type="XYZStream" label="live" handler="sa" resolution="2"/>\n</KY>\n')

put("console_fuzzer", b"\xff" + b"expr 1+2\nset a {x\ny}\n# note\nputs a; puts b\n\nlindex {a b} 1")
put("console_fuzzer", b"\x03" + b"set x [list 1 \"two\" {3}]\r\nincr\n\"unclosed\n}\nexpr 2*3")


# Dictionaries: the words the readers look for, as their sources spell them.
def dictionary(program, folders, pattern, extra=()):
    import re
    words = set(extra)
    for folder in folders:
        for root, dirs, names in os.walk(os.path.join(source, folder)):
            if "/tests" in root:
                continue
            for name in names:
                if name.endswith(".cpp"):
                    with open(os.path.join(root, name), errors="replace") as f:
                        words.update(re.findall(pattern, f.read()))
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, program + ".dict"), "w") as f:
        for w in sorted(words):
            f.write('"%s"\n' % "".join(c if " " <= c <= "~" and c not in '"\\' else "\\x%02X" % ord(c) for c in w))


dictionary("object_file_fuzzer", ["main/objects"], r'"([A-Z][A-Z0-9_]{2,})"', ["BEGIN ", "\n", " 1.0\n"])
dictionary("x3d_fuzzer", ["libkyrx/src/x3d"], r'"([A-Za-z][A-Za-z0-9_]{2,})"', ["<X3D>", "<Scene>", "</Scene>", "='", "USE", "DEF"])
dictionary("scene_fuzzer", ["main/engine/scene", "main/engine/model", "main/engine/texture", "main/engine/animation"],
           r'"([A-Za-z][A-Za-z0-9_]{2,})"', ["<KY>", "</KY>", "<Object ", "<Texture ", "<Collection ", "=\""])

put("scene_fuzzer", '<KY><Object type="Vip" label="auv" datafile="data.txt" datatype="Remus"/></KY>\0'
                    '12.5, 0, 10:20:30.5, 100, 59.5, 10.25, 1, 2\n13.5, 0, 10:20:31.5, 100, 59.6, 10.26, 1, 2\n')
put("scene_fuzzer", '<KY><Object type="DynamicTides" width="2" height="2" spacing="10" offset_file="data.txt" '
                    'multiplier_file="data.txt" raw_file="data.txt" predicted_file="data.txt"/></KY>\0'
                    '1 2\n3 4\n')
put("scene_fuzzer", '<KY><Object type="DataLines" datafile="data.txt"/></KY>\0'
                    '59.5, 10.25, 10:20:30.5, 12, 0, 3,\n59.6, 10.26, 10:20:31.5, 13, 0, 4,\n')
put("scene_fuzzer", '<KY><Object type="Tide" label="tide"><Timestep filename="data.txt" time="0"/></Object></KY>\0'
                    'COLS_ROWS 2 2\nCELLSIZE 1\nLOCAL_ORIGIN 0 0 0\n1 2\n3 4\n')
put("scene_fuzzer", '<KY><Object type="XYZStream" label="s" handler="sa" resolution="2">'
                    '<Stream type="utmxyz" filename="data.txt"/></Object></KY>\0'
                    '500000 6000000 -20\n500001 6000001 -21\n')

put("texture_fuzzer", b"\x00IMAGE WIDTH 64 HEIGHT 64 COLOR 0 0 0 255\nMAINGRID HSIZE 100 VSIZE 100 LINEWIDTH 2 COLOR 255 255 255 255\n"
                      b"SUBGRID HDIVS 4 VDIVS 4 LINEWIDTH 1 COLOR 128 128 128 255\n")
put("texture_fuzzer", b"\x01IMAGE WIDTH 64 HEIGHT 64 FILTER GAUSS\nLATTICE HSIZE 10 VSIZE 10 ROWS 4 COLS 4 PROBABILITY 0.5\n"
                      b"HJITTER NORMAL 1 VJITTER UNIFORM 2 RJITTER CONSTANT 0\nSTYLE DOT COLOR 255 0 0 255\n")
put("texture_fuzzer", b"\x02" + b"10\n0\n0\n-10\n1005\n2295\n")
put("texture_fuzzer", b"\x04" + b"10 0 0 -10 1000 2000 REPEAT\n")

# Replay files: records of the sensor datagrams (the length field is bytes
# 6 to 9 of the header).
import struct


def record(cls, subtype, kind, body, time=1.7e9):
    length = 25 + 1 + len(body)
    head = b"kyrx" + b"\0\0" + struct.pack("<I", length + 0) + b"\0" * 4 + struct.pack("<d", time) + bytes([cls, subtype, kind])
    rec = head + b"\0" + body
    return rec[:6] + struct.pack("<I", len(rec)) + rec[10:]


position = record(2, 5, 1, b"\0" * 4 + struct.pack("<ddffff", 59.5, 10.25, 1.0, 2.0, 3.0, 4.0))
detection = struct.pack("<dd", 59.5, 10.25) + b"\0" * 4 + struct.pack("<fff", 1, 2, -30) + struct.pack("<fff", 1, 1, 1) + struct.pack("<H", 2) + struct.pack("<ff", 0.5, 0.7)
bottom = record(3, 1, 1, b"\0" * 6 + detection)
target = record(3, 1, 2, b"\0" * 6 + detection)
put("replay_fuzzer", position + bottom + target)
put("replay_fuzzer", bottom * 3)
put("sensor_packet_fuzzer", bottom)
put("sensor_packet_fuzzer", target)
put("sensor_packet_fuzzer", position)


def wave(fmt, channels, rate, bits, samples, extensible=False):
    block = channels * bits // 8
    if extensible:
        fmtchunk = struct.pack("<HHIIHHHHIH14s", 0xFFFE, channels, rate, rate * block, block, bits, 22, bits, 3, fmt, b"\0\0\0\0\x10\0\x80\0\0\xaa\0\x38\x9b\x71")
    else:
        fmtchunk = struct.pack("<HHIIHH", fmt, channels, rate, rate * block, block, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmtchunk)) + fmtchunk + b"data" + struct.pack("<I", len(samples)) + samples
    return b"RIFF" + struct.pack("<I", len(body)) + body


put("wave_fuzzer", wave(1, 1, 8000, 16, struct.pack("<8h", 0, 1000, -1000, 32767, -32768, 5, 6, 7)))
put("wave_fuzzer", wave(1, 2, 44100, 8, bytes([0, 128, 255, 1, 2, 3])))
put("wave_fuzzer", wave(3, 1, 22050, 32, struct.pack("<3f", 0.5, -0.5, 1.0)))
put("wave_fuzzer", wave(1, 3, 48000, 24, bytes(range(18)), extensible=True))
