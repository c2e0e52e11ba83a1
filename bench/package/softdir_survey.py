#!/usr/bin/python3
"""Measures the installation directories (softdir_t) that the package reader
offers over a whole cache of .deb files.

  softdir_survey.py NEW.jsonl [OLD.jsonl] [--contents CACHE.json]

NEW.jsonl and OLD.jsonl are the output of softdir_survey (one line per
package with its offers), for the rule under test and for an earlier rule.
The entries of every package and its source package are taken from
dpkg-deb (--fsys-tarfile, -f), cached in CACHE.json when given.

An offered directory is "shared" when a package of another source package
also has entries inside it. Printed: offers, shared offers and their share,
and, with OLD.jsonl, how many of the earlier rule's unshared offers the rule
under test still makes.
"""
import json
import os
import subprocess
import sys


def listing(deb):
    fields = subprocess.run(["dpkg-deb", "-f", deb, "Package", "Source"],
                            capture_output=True, text=True).stdout
    pkg = src = None
    for line in fields.splitlines():
        name, _, value = line.partition(":")
        if name == "Package":
            pkg = value.strip()
        elif name == "Source":
            src = value.strip().split(" ")[0]
    tarfile = subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], capture_output=True).stdout
    names = subprocess.run(["tar", "-t"], input=tarfile, capture_output=True).stdout
    paths, dirs = [], []
    for p in names.decode("utf-8", "surrogateescape").splitlines():
        p = p[1:] if p.startswith(".") else p
        if p.rstrip("/"):
            paths.append(p.rstrip("/"))
            if p.endswith("/"):
                dirs.append(p.rstrip("/"))
    return {"package": pkg, "source": src or pkg, "paths": paths, "dirs": dirs}


def offers(jsonl):
    out = {}
    with open(jsonl) as f:
        for line in f:
            rec = json.loads(line)
            out[rec["file"]] = rec["softdir_t"] or []
    return out


def shared_dirs(offered, contents):
    """The offered (file, dir) pairs that another source package enters."""
    wanted = {}
    for deb, dirs in offered.items():
        for d in dirs:
            wanted.setdefault(d, set())
    for rec in contents.values():
        for p in rec["paths"]:
            cut = p.rfind("/")
            while cut > 0:
                parent = p[:cut]
                if parent in wanted:
                    wanted[parent].add(rec["source"])
                cut = p.rfind("/", 0, cut)
    return {(deb, d) for deb, dirs in offered.items() for d in dirs
            if wanted[d] - {contents[deb]["source"]}}


def main():
    args = sys.argv[1:]
    cache = None
    if "--contents" in args:
        i = args.index("--contents")
        cache = args[i + 1]
        del args[i:i + 2]
    new = offers(args[0])
    old = offers(args[1]) if len(args) > 1 else None
    if cache and os.path.exists(cache):
        contents = json.load(open(cache))
    else:
        contents = {deb: listing(deb) for deb in new}
        if cache:
            json.dump(contents, open(cache, "w"))

    pairs = {(deb, d) for deb, dirs in new.items() for d in dirs}
    shared = shared_dirs(new, contents)
    print(f"packages {len(new)}, offered {len(pairs)}, shared {len(shared)} "
          f"({100.0 * len(shared) / max(len(pairs), 1):.2f}%)")
    for deb, d in sorted(shared):
        print(f"  shared: {d}  ({contents[deb]['package']})")
    if old is not None:
        old_pairs = {(deb, d) for deb, dirs in old.items() for d in dirs}
        old_unshared = old_pairs - shared_dirs(old, contents)
        kept = old_unshared & pairs
        print(f"earlier rule: offered {len(old_pairs)}, unshared {len(old_unshared)}, "
              f"still offered {len(kept)} ({100.0 * len(kept) / max(len(old_unshared), 1):.1f}%)")


if __name__ == "__main__":
    main()
