#!/usr/bin/env python3
"""Sets the audio file each Brimvatter instance of an Ardour 7 session names (its state's wavPath),
in the order the instances stand in the session file, as if each had imported that file before the
session was saved.

    session-wav-paths.py SESSION.ardour PATH [PATH...]

Ardour keeps a VST3 plug-in's state as a .vstpreset in base64 (<chunk>): a header with the offset
of a chunk list, whose "Comp" entry is the component's state. The plug-in writes that state as
JUCE's binary XML ("VC2!", the length of the text, the text and a zero), then JUCE's private data
(bypass), which is kept as it is."""
import base64
import re
import struct
import sys
from xml.sax.saxutils import quoteattr


def with_wav_path(preset: bytes, path: str) -> bytes:
    assert preset[:4] == b"VST3", "not a .vstpreset"
    list_offset = struct.unpack("<q", preset[40:48])[0]
    assert preset[list_offset:list_offset + 4] == b"List"
    count = struct.unpack("<i", preset[list_offset + 4:list_offset + 8])[0]
    entries = []
    for i in range(count):
        at = list_offset + 8 + i * 20
        entries.append((preset[at:at + 4], *struct.unpack("<qq", preset[at + 4:at + 20])))

    chunks = {cid: preset[off:off + size] for cid, off, size in entries}
    comp = chunks[b"Comp"]
    assert comp[:4] == b"VC2!", "the component's state is not JUCE's binary XML"
    length = struct.unpack("<I", comp[4:8])[0]
    xml = comp[8:8 + length].rstrip(b"\0").decode("utf-8")
    rest = comp[8 + length:]
    xml = re.sub(r'\swavPath="[^"]*"', "", xml)
    xml = xml.replace("<BrimvatState", "<BrimvatState wavPath=" + quoteattr(path), 1)
    text = xml.encode("utf-8") + b"\0"
    chunks[b"Comp"] = b"VC2!" + struct.pack("<I", len(text)) + text + rest

    body = b""
    new_entries = []
    for cid, _, _ in entries:
        new_entries.append((cid, 48 + len(body), len(chunks[cid])))
        body += chunks[cid]
    out = preset[:40] + struct.pack("<q", 48 + len(body)) + body
    out += b"List" + struct.pack("<i", len(new_entries))
    for cid, off, size in new_entries:
        out += cid + struct.pack("<qq", off, size)
    return out


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    session, paths = sys.argv[1], sys.argv[2:]
    text = open(session, encoding="utf-8").read()
    # Each instance's <vst3> element holds its own <chunk>.
    pattern = re.compile(r'(<Processor [^>]*name="Brimvatter"[^>]*type="vst3".*?<chunk>)([^<]*)(</chunk>)', re.S)
    found = list(pattern.finditer(text))
    if len(found) < len(paths):
        sys.exit("the session holds %d instances, not %d" % (len(found), len(paths)))
    out, last = [], 0
    for match, path in zip(found, paths):
        preset = with_wav_path(base64.b64decode(match.group(2)), path)
        out.append(text[last:match.start(2)] + base64.b64encode(preset).decode("ascii"))
        last = match.end(2)
    out.append(text[last:])
    open(session, "w", encoding="utf-8").write("".join(out))


if __name__ == "__main__":
    main()
