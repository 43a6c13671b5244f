# The clip's notes for the Qtractor try-out, a Standard MIDI File of one
# track: 60 s at 120 beats a minute, A3 held 1.5 s every 2 s, and the
# controller rising from 0 to 127 over each 2 s in 16 steps.
#   python3 write_clip.py <file.mid> <controller>
import struct
import sys

ticks = 960  # a beat, 0.5 s
events = []
for bar in range(30):
    start = bar * 4 * ticks
    events.append((start, 1, bytes([0x90, 57, 100])))
    events.append((start + 3 * ticks, 0, bytes([0x80, 57, 0])))
    for step in range(16):
        events.append((start + step * ticks // 4, 2, bytes([0xB0, int(sys.argv[2]), step * 127 // 15])))
events.sort(key=lambda event: event[:2])


def length(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


track = length(0) + b"\xff\x51\x03" + (500000).to_bytes(3, "big")
last = 0
for tick, _, data in events:
    track += length(tick - last) + data
    last = tick
track += length(0) + b"\xff\x2f\x00"
with open(sys.argv[1], "wb") as f:
    f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, ticks) + b"MTrk" + struct.pack(">I", len(track)) + track)
