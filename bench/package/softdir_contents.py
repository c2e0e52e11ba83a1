#!/usr/bin/python3
"""Judges the installation directories (softdir_t) that the package reader
offers by Debian's Contents index, which lists every file of every package of
the release, so a directory counts as shared when any package of another
source package fills it, not only one of the packages measured.

  softdir_contents.py draw N SALT [--leave-out LIST ...]
      the first N packages that the drawing rule below admits, ordered by
      sha256(SALT + name); LIST files (one package a line) name earlier
      samples, whose source packages are left out as a whole
  softdir_contents.py measure NEW.jsonl [--listings CACHE.json] [--others-names]
                            [--with-dirs LISTINGS.json ...]
      NEW.jsonl is the output of softdir_survey for a set of .deb files;
      --with-dirs adds the entries of the listings of other packages read
      (CACHE.json files of other runs), each filling the folder it names
      and those above it: the Contents index lists files only, so a folder
      that other sources' packages ship empty (/var/log/prometheus of the
      exporters, /var/log/runit/<service>) looks unfilled without them;
      --others-names takes a folder named after other software for no
      package's own: its name, or its part before the first "-", "_", "."
      or "+", is (case aside) borne by no package of the package's source
      (nor is it that source's name without its version: bird of bird2)
      and by a binary or source package of another source in the release
      (/var/lib/prometheus of an exporter, /etc/dnsmasq.d-available of lxd)

Index files (environment): VANTORIL_CONTENTS, the Contents-amd64.gz and
Contents-all.gz of the release separated by ":"; VANTORIL_PACKAGES, the
Packages indexes (lz4, as apt keeps them) separated by ":", for each binary
package's source package and section.

Drawing rule: binary packages of sections admin, net, web, httpd, mail and
database that ship a systemd service unit or an init script (products that
run as a service), less the packages the rule was tuned on (TUNED sources).

"measure" prints, over the packages:
- offers, and shared offers: directories below which the index lists a
  file of a package of another source package;
- own directories: /etc/X, /var/lib/X, /var/log/X, /usr/lib/X,
  /usr/share/X or /opt/X that the package ships and that no package of
  another source package fills, and how many of them are offered.
"""
import gzip
import hashlib
import json
import os
import subprocess
import sys

from softdir_survey import listing

OWN_ROOTS = ("/etc", "/var/lib", "/var/log", "/usr/lib", "/usr/share", "/opt")
SECTIONS = {"admin", "net", "web", "httpd", "mail", "database"}
TUNED = {"redis", "isc-kea", "nut", "nvme-cli", "moosefs", "dovecot", "open-iscsi", "squid",
         "tomcat10", "yaws", "puppetdb", "ferm", "tuned", "nginx", "dpkg"}


def names_of_software(index):
    """name (lower case) -> the sources whose packages or selves bear it"""
    out = {}
    for pkg, (src, _) in index.items():
        out.setdefault(pkg.lower(), set()).add(src)
        out.setdefault(src.lower(), set()).add(src)
    return out


def named_after_others(d, src, names):
    """Whether folder `d` is named after software of another source than
    `src`: its name, or its first word, is borne by no package of `src` (nor
    by `src` without its version: bird of bird2) and by one of another."""
    base = d.rsplit("/", 1)[-1].lower()
    cut = min([i for i in (base.find(c) for c in "-_.+") if i > 0] or [len(base)])
    own = {src.lower(), src.lower().rstrip("0123456789.")}
    if base in own or src in names.get(base, ()):
        return False
    return any(n not in own and names.get(n) and src not in names[n] for n in {base, base[:cut]})


def packages_index():
    """package -> (source, section)"""
    out = {}
    for path in os.environ["VANTORIL_PACKAGES"].split(":"):
        text = subprocess.run(["lz4cat", path], capture_output=True, check=True).stdout
        for stanza in text.decode("utf-8", "replace").split("\n\n"):
            fields = {}
            for line in stanza.splitlines():
                if line and not line[0].isspace() and ":" in line:
                    name, _, value = line.partition(":")
                    fields[name] = value.strip()
            if "Package" in fields:
                src = fields.get("Source", fields["Package"]).split(" ")[0]
                out[fields["Package"]] = (src, fields.get("Section", "").split("/")[-1])
    return out


def contents_lines():
    """(absolute path, [package ...]) for every file of the index."""
    for path in os.environ["VANTORIL_CONTENTS"].split(":"):
        with gzip.open(path, "rt", encoding="utf-8", errors="surrogateescape") as f:
            for line in f:
                name, _, pkgs = line.rstrip("\n").rpartition(" ")
                name = name.rstrip()
                if name:
                    yield "/" + name, [p.split("/")[-1] for p in pkgs.split(",")]


def draw(count, salt, earlier):
    index = packages_index()
    left_out = set(TUNED)
    for name in earlier:
        with open(name) as f:
            left_out.update(index[p][0] for p in f.read().split() if p in index)
    services = set()
    for path, pkgs in contents_lines():
        if (path.startswith(("/lib/systemd/system/", "/usr/lib/systemd/system/")) and
                path.endswith(".service")) or path.startswith("/etc/init.d/"):
            services.update(pkgs)
    chosen = [p for p, (src, section) in index.items()
              if section in SECTIONS and p in services and src not in left_out]
    chosen.sort(key=lambda p: hashlib.sha256((salt + p).encode()).hexdigest())
    print("\n".join(chosen[:count]))


def own_candidates(listed):
    """The /etc/X, /var/lib/X ... directories that the package ships."""
    out = set()
    for p in listed["dirs"]:
        for root in OWN_ROOTS:
            if p.startswith(root + "/"):
                out.add(root + "/" + p[len(root) + 1:].split("/")[0])
    return out


def measure(jsonl, cache, more, others_names):
    offered = {}
    with open(jsonl) as f:
        for line in f:
            rec = json.loads(line)
            offered[rec["file"]] = rec["softdir_t"] or []
    lists = json.load(open(cache)) if cache and os.path.exists(cache) else {}
    for deb in offered:
        if "dirs" not in lists.get(deb, {}):
            lists[deb] = listing(deb)
    if cache:
        json.dump(lists, open(cache, "w"))
    index = packages_index()
    source = {deb: index.get(rec["package"], (rec["source"],))[0] for deb, rec in lists.items()}
    own = {deb: own_candidates(lists[deb]) for deb in offered}
    wanted = {}
    for deb in offered:
        for d in set(offered[deb]) | own[deb]:
            wanted.setdefault(d, set())
    for path, pkgs in contents_lines():
        cut = path.rfind("/")
        while cut > 0:
            parent = path[:cut]
            if parent in wanted:
                wanted[parent].update(index.get(p, (p,))[0] for p in pkgs)
            cut = path.rfind("/", 0, cut)
    for name in more:
        for rec in json.load(open(name)).values():
            src = index.get(rec["package"], (rec["source"] or rec["package"],))[0]
            for path in rec["paths"]:
                path = "/" + path.lstrip("/")
                cut = len(path)
                while cut > 0:
                    if path[:cut] in wanted:
                        wanted[path[:cut]].add(src)
                    cut = path.rfind("/", 0, cut)

    names = names_of_software(index)

    def others(deb, d):
        return wanted[d] - {source[deb]}

    def foreign(deb, d):
        return others_names and named_after_others(d, source[deb], names)

    pairs = [(deb, d) for deb in sorted(offered) for d in offered[deb]]
    shared = [(deb, d) for deb, d in pairs if others(deb, d)]
    owned = [(deb, d) for deb in sorted(offered) for d in sorted(own[deb])
             if not others(deb, d) and not foreign(deb, d)]
    named = [(deb, d) for deb, d in pairs if foreign(deb, d)]
    missed = [(deb, d) for deb, d in owned if d not in offered[deb]]
    print(f"packages {len(offered)}, offered {len(pairs)}, shared {len(shared)} "
          f"({100.0 * len(shared) / max(len(pairs), 1):.2f}%)")
    for deb, d in shared:
        print(f"  shared: {d}  ({lists[deb]['package']}; also {' '.join(sorted(others(deb, d))[:3])})")
    if others_names:
        print(f"named after other software {len(named)}")
        for deb, d in named:
            print(f"  named after other software: {d}  ({lists[deb]['package']})")
    print(f"own directories {len(owned)}, offered {len(owned) - len(missed)} "
          f"({100.0 * (len(owned) - len(missed)) / max(len(owned), 1):.1f}%)")
    for deb, d in missed:
        print(f"  missed: {d}  ({lists[deb]['package']})")


def main():
    args = sys.argv[1:]
    if args[:1] == ["draw"]:
        draw(int(args[1]), args[2], args[args.index("--leave-out") + 1:] if "--leave-out" in args else [])
    elif args[:1] == ["measure"]:
        cache = args[args.index("--listings") + 1] if "--listings" in args else None
        more = args[args.index("--with-dirs") + 1:] if "--with-dirs" in args else []
        measure(args[1], cache, [m for m in more if not m.startswith("--")],
                "--others-names" in args)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
