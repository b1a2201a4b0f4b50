#!/usr/bin/python3
"""Counts the layout nodes and constraints of the layout tree of every
diagram of OOXML packages, independently of the library: each dgm:relIds
element of any XML part, in document order, names its layout-definition part
through r:lo and the part's relationships. The tree is the first dgm:layoutNode
child of the root dgm:layoutDef; below it, layout nodes, forEach, if and
else hold alg, choose, constrLst, forEach, layoutNode, presOf, ruleLst and
shape; choose holds if and else; constrLst holds constr. Elements anywhere
else are not counted.

Prints one line per diagram frame: package path, source part, index of the
frame within the part, layout part, layout nodes, constraints (tab-separated;
-1 counts when the layout part cannot be found)."""
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
from count_points import DGM, parse, report  # noqa: E402

BODY = {"alg", "choose", "constrLst", "forEach", "layoutNode", "presOf", "ruleLst", "shape"}
HOLDS = {
    "layoutNode": BODY,
    "forEach": BODY,
    "if": BODY,
    "else": BODY,
    "choose": {"if", "else"},
    "constrLst": {"constr"},
}


def count_layout(data):
    counts = {"layoutNode": 0, "constr": 0}
    stack = []  # local name of each open element counted in the tree, else None
    first = [True]
    def start(tag, attrs):
        ns, _, local = tag.rpartition(" ")
        live = None
        if ns == DGM:
            if not stack:
                live = local if local == "layoutDef" else None
            else:
                parent = stack[-1]
                if parent == "layoutDef":
                    if local == "layoutNode" and first[0] and len(stack) == 1:
                        first[0] = False
                        live = local
                elif parent in HOLDS and local in HOLDS[parent]:
                    live = local
        if live in counts:
            counts[live] += 1
        stack.append(live)
    def end(tag):
        stack.pop()
    parse(data, start, end)
    return counts["layoutNode"], counts["constr"]


def main():
    report(sys.argv[1:], "lo", count_layout)


if __name__ == "__main__":
    main()
