#!/usr/bin/env python3
"""Draws the desktop program's 13 icons (client/images/*.png) and its own
icon in every size it is installed in (client/icons/hicolor/*/apps/) with
plain shapes; run once when an icon changes, the PNGs are committed."""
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
    def shrunk(self, factor):
        """Each factor x factor block averaged into one pixel (colours weighted
        by their alpha): smooth edges from a drawing made that much finer."""
        small = Canvas(self.w // factor, self.h // factor)
        for y in range(small.h):
            for x in range(small.w):
                block = [self.px[y * factor + j][x * factor + i] for j in range(factor) for i in range(factor)]
                alpha = sum(p[3] for p in block)
                if alpha:
                    colour = tuple(round(sum(p[k] * p[3] for p in block) / alpha) for k in range(3))
                    small.px[y][x] = colour + (round(alpha / len(block)),)
        return small
    def save(self, name, folder=OUT):
        raw = b''.join(b'\0' + b''.join(bytes(p) for p in row) for row in self.px)
        def chunk(kind, data):
            return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
        png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 6, 0, 0, 0))
               + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name), 'wb') as f:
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

# The program's own icon (LuLibClient in the hicolor theme, and its windows'):
# a lit LED with its rays on a blue tile, on a grid of 64 units, drawn four
# times finer than each size and shrunk.
PROGRAM_ICONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'client', 'icons', 'hicolor')
PROGRAM_ICON_SIZES = (16, 32, 48, 64, 128, 256)
TILE, LED, LED_LIGHT, RAY, METAL = (30, 70, 150, 255), (250, 190, 30, 255), (255, 240, 180, 255), \
    (255, 215, 80, 255), (190, 190, 200, 255)

def program_icon(size):
    fine = 4
    u = size * fine / 64.0
    c = Canvas(size * fine, size * fine)
    def rounded_tile(x, y):
        cx, cy = min(max(x, 12 * u), 52 * u), min(max(y, 12 * u), 52 * u)
        return 2 * u <= x <= 62 * u and 2 * u <= y <= 62 * u and math.hypot(x - cx, y - cy) <= 10 * u
    c.shape(rounded_tile, TILE)
    for angle in (-150, -115, -90, -65, -30):
        a = math.radians(angle)
        c.line((32 + 17 * math.cos(a)) * u, (28 + 17 * math.sin(a)) * u,
               (32 + 24 * math.cos(a)) * u, (28 + 24 * math.sin(a)) * u, 3.5 * u, RAY)
    c.line(27 * u, 44 * u, 27 * u, 56 * u, 3 * u, METAL)
    c.line(37 * u, 44 * u, 37 * u, 56 * u, 3 * u, METAL)
    c.rect(20 * u, 38 * u, 44 * u, 45 * u, METAL)
    c.disc(32 * u, 28 * u, 12 * u, LED)
    c.rect(20 * u, 28 * u, 44 * u, 39 * u, LED)
    c.disc(28 * u, 24 * u, 4.5 * u, LED_LIGHT)
    return c.shrunk(fine)

for size in PROGRAM_ICON_SIZES:
    program_icon(size).save('LuLibClient.png', os.path.join(PROGRAM_ICONS, f'{size}x{size}', 'apps'))
