#!/usr/bin/env python3
"""Writes text.plist, the sample page of text elements. The first element's
content is styled text (bold, a link, a picture) as a keyed archive of the
platform's attributed-string layout under "root", which a template's "content"
may hold as data. Run from this folder; the .plist file is committed."""
import plistlib
import struct
import zlib
from plistlib import UID


class Archive:
    def __init__(self):
        self.objects = ["$null"]
        self.classes = {}

    def add(self, value):
        self.objects.append(value)
        return UID(len(self.objects) - 1)

    def cls(self, *chain):
        if chain not in self.classes:
            self.classes[chain] = self.add({"$classname": chain[0], "$classes": list(chain)})
        return self.classes[chain]

    def obj(self, chain, **keys):
        keys["$class"] = self.cls(*chain)
        return self.add(keys)

    def dictionary(self, pairs):
        keys = [self.add(k) for k, _ in pairs]
        return self.obj(("NSDictionary", "NSObject"), **{"NS.keys": keys, "NS.objects": [v for _, v in pairs]})

    def data(self, root):
        archive = {"$archiver": "NSKeyedArchiver", "$version": 100000, "$top": {"root": root},
                   "$objects": self.objects}
        return plistlib.dumps(archive, fmt=plistlib.FMT_BINARY, sort_keys=False)


def varints(*numbers):
    out = bytearray()
    for n in numbers:
        while n >= 0x80:
            out.append(0x80 | (n & 0x7F))
            n >>= 7
        out.append(n)
    return bytes(out)


def png(width, height, rgb):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    rows = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def styled_content():
    parts = [("Styled text with ", None), ("bold words", "bold"), (", a link to the ", None),
             ("trail map", "link"), (" and a picture: ", None), ("\ufffc", "picture")]
    a = Archive()
    bold = a.obj(("NSFont", "NSObject"), NSName=a.add("Helvetica-Bold"), NSSize=14.0)
    styles = {
        None: a.dictionary([]),
        "bold": a.dictionary([("NSFont", bold)]),
        "link": a.dictionary([("NSLink", a.add("https://example.com/trail-map.html"))]),
        "picture": a.dictionary([("NSAttachment", a.dictionary([("name", a.add("stone.png")),
                                                               ("data", a.add(png(4, 3, (120, 110, 100))))]))]),
    }
    order = [None, "bold", "link", "picture"]
    text = "".join(chars for chars, _ in parts)
    info = []
    for chars, style in parts:
        info += [len(chars.encode("utf-16-le")) // 2, order.index(style)]
    root = a.obj(("NSAttributedString", "NSObject"), NSString=a.add(text),
                 NSAttributes=a.obj(("NSArray", "NSObject"), **{"NS.objects": [styles[s] for s in order]}),
                 NSAttributeInfo=a.add(varints(*info)))
    return a.data(root)


page = {
    "CFBundleIdentifier": "org.example.cairns.site.text",
    "title": "Text page",
    "type": "template",
    "cairns": [
        {"type": "%text%", "content": styled_content()},
        {"type": "%text%", "content": "Larger, spaced-out words.", "default###fontSize": 130,
         "default###letterSpacing": 2},
        {"type": "%text%", "content": "<b>shown as written</b>", "default###encode": "HTML"},
        {"type": "%text%", "content": "Shared words for every page.", "globalContent": True,
         "globalContentId": "sample-shared-text", "globalProperties": True,
         "globalPropertiesId": "sample-shared-style", "default###fontWeightIndex": 2},
    ],
}
with open("text.plist", "wb") as f:
    plistlib.dump(page, f, fmt=plistlib.FMT_XML, sort_keys=False)
