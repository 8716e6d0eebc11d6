#!/usr/bin/env python3
"""Draws the desktop program's 13 icons (client/images/*.png) with plain
shapes; run once when an icon changes, the PNGs are committed."""
import math, os, struct, zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'client', 'images')

class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0)] * w for _ in range(h)]
    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c
    def shape(self, inside, c):
        for y in range(self.h):
            for x in range(self.w):
                if inside(x + 0.5, y + 0.5):
                    self.put(x, y, c)
    def rect(self, x0, y0, x1, y1, c):
        self.shape(lambda x, y: x0 <= x < x1 and y0 <= y < y1, c)
    def disc(self, cx, cy, r, c):
        self.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, c)
    def ring(self, cx, cy, r, width, c):
        self.shape(lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= width / 2, c)
    def line(self, x0, y0, x1, y1, width, c):
        def near(x, y):
            dx, dy = x1 - x0, y1 - y0
            t = max(0, min(1, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
            return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2
        self.shape(near, c)
    def polygon(self, points, c):
        def inside(x, y):
            result, j = False, len(points) - 1
            for i, (xi, yi) in enumerate(points):
                xj, yj = points[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    result = not result
                j = i
            return result
        self.shape(inside, c)
    def save(self, name):
        raw = b''.join(b'\0' + b''.join(bytes(p) for p in row) for row in self.px)
        def chunk(kind, data):
            return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
        png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 6, 0, 0, 0))
               + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
        with open(os.path.join(OUT, name), 'wb') as f:
            f.write(png)

RED, GREEN, BLUE = (200, 30, 30, 255), (40, 160, 60, 255), (40, 90, 200, 255)
YELLOW, GREY, WHITE, DARK = (240, 190, 40, 255), (120, 120, 120, 255), (255, 255, 255, 255), (40, 40, 40, 255)

def icon(name, draw):
    c = Canvas(32, 32)
    draw(c)
    c.save(name)

icon('FindDevices.png', lambda c: (c.ring(13, 13, 8, 3, BLUE), c.line(19, 19, 28, 28, 4, DARK)))
icon('SetIpAddress.png', lambda c: (c.line(16, 8, 7, 24, 2, GREY), c.line(16, 8, 25, 24, 2, GREY),
                                    c.line(7, 24, 25, 24, 2, GREY), c.disc(16, 8, 5, BLUE), c.disc(7, 24, 5, GREEN),
                                    c.disc(25, 24, 5, GREEN)))
icon('Connect.png', lambda c: (c.rect(4, 13, 14, 19, GREY), c.rect(18, 13, 28, 19, GREY), c.rect(12, 10, 20, 22, GREEN)))
icon('Disconnect.png', lambda c: (c.rect(3, 13, 12, 19, GREY), c.rect(20, 13, 29, 19, GREY),
                                  c.line(14, 8, 18, 24, 3, RED)))
icon('Down.png', lambda c: (c.rect(12, 3, 20, 18, BLUE), c.polygon([(5, 16), (27, 16), (16, 29)], BLUE)))
icon('Record.png', lambda c: (c.disc(16, 16, 12, RED), c.disc(12, 12, 3, (255, 140, 140, 255))))
icon('Open.png', lambda c: (c.rect(3, 8, 13, 12, YELLOW), c.rect(3, 11, 29, 27, (210, 160, 30, 255)),
                            c.polygon([(7, 15), (31, 15), (27, 27), (3, 27)], YELLOW)))
icon('Save.png', lambda c: (c.rect(4, 4, 28, 28, BLUE), c.rect(9, 4, 23, 13, WHITE), c.rect(18, 6, 21, 11, DARK),
                            c.rect(8, 18, 24, 28, (220, 220, 220, 255))))
icon('Delete.png', lambda c: (c.line(7, 7, 25, 25, 5, RED), c.line(25, 7, 7, 25, 5, RED)))
icon('Info.png', lambda c: (c.disc(16, 16, 13, BLUE), c.disc(16, 9, 2.5, WHITE), c.rect(14, 13, 18, 25, WHITE)))
icon('Warning.png', lambda c: (c.polygon([(16, 2), (30, 29), (2, 29)], YELLOW), c.rect(14, 10, 18, 21, DARK),
                               c.rect(14, 23, 18, 26, DARK)))
icon('Accept.png', lambda c: (c.disc(16, 16, 13, GREEN), c.line(9, 16, 14, 22, 4, WHITE), c.line(14, 22, 24, 10, 4, WHITE)))

logo = Canvas(180, 36)
logo.rect(0, 0, 180, 36, (255, 255, 255, 0))
for i, colour in enumerate([RED, YELLOW, GREEN, BLUE]):
    logo.disc(14 + i * 20, 18, 8, colour)
for i in range(5):   # a row of light bars beside the dots
    logo.rect(96 + i * 16, 8 + i * 2, 108 + i * 16, 28, (60 + i * 30, 60 + i * 30, 60 + i * 30, 255))
logo.save('BRIVONALABS_logo_small180.png')
