#!/usr/bin/env python3
"""Prints the class ID of a new converter component.

  tools/new_class_id.py CHARSET decoder|encoder   the line's class ID
  tools/new_class_id.py --check                   every ID in the component list is unique

The converters' class IDs in services/component_list.inc are frozen
literals: they were made once as name-based (version 5) UUIDs, but the
namespace and name form they came from were not kept, so they cannot be
recomputed and are never to be changed. A converter added from now on takes
the version-5 UUID of the name "<direction>;charset=<charset>" (direction
"decoder" or "encoder", the charset exactly as its contract ID spells it) in
the namespace below, which is itself the version-5 UUID of the URL
"https://corvo.org/kelvo/converters" in the URL namespace. The result is
refused if it already stands in the component list.

Python standard library only.
"""

import os
import re
import sys
import uuid

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
COMPONENT_LIST = os.path.join(ROOT, "services", "component_list.inc")

NAMESPACE = uuid.uuid5(uuid.NAMESPACE_URL, "https://corvo.org/kelvo/converters")
# Written out too, so that the docs and the code can be compared by eye.
NAMESPACE_TEXT = "7611fa8f-370b-529b-9256-9857eac3834c"

DIRECTIONS = ("decoder", "encoder")


def class_id(charset, direction):
    if direction not in DIRECTIONS:
        raise ValueError("direction must be decoder or encoder, not %r" % direction)
    return "{%s}" % uuid.uuid5(NAMESPACE, "%s;charset=%s" % (direction, charset))


def listed_ids():
    with open(COMPONENT_LIST, encoding="utf-8") as f:
        text = f.read()
    return re.findall(r"\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\}", text)


def main(argv):
    if str(NAMESPACE) != NAMESPACE_TEXT:
        print("the namespace written out differs from the one computed: %s" % NAMESPACE)
        return 1
    ids = listed_ids()
    if argv == ["--check"]:
        repeated = sorted({i for i in ids if ids.count(i) > 1})
        for i in repeated:
            print("class ID used twice: %s" % i)
        print("class IDs: %s (%d)" % ("FAILED" if repeated else "unique", len(ids)))
        return 1 if repeated else 0
    if len(argv) != 2 or argv[1] not in DIRECTIONS:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    cid = class_id(argv[0], argv[1])
    if cid in ids:
        print("%s is already in services/component_list.inc" % cid, file=sys.stderr)
        return 1
    print(cid)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
