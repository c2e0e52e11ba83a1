"""Differential check of the package reader against the reference tools.

Generated packages (diffgen_deb, diffgen_rpm: drawn from a numbered
series, one odd shape at most each) go through the reader
(print_package_map) and through the reference: dpkg-deb -c for a .deb,
and dpkg --unpack into a private root
for every .deb where the two disagree or -c cannot tell, and for a sample;
rpm -qlp --dump for an .rpm. Each side gives (path, class), the class
"x" a regular file with an execute bit, "f" another regular file, "o" all
else. The reader must give the reference's listing or refuse. A refusal
where the reference reads counts as over-strict; for a sound package (no
odd shape) it is a failure, so that refusing everything cannot pass.

  diff_packages.py READER --series S --count N [--kind deb|rpm|both]
      [--jobs J] [--unpack-every K] [--known FILE] [--json OUT]
  diff_packages.py READER --series S --kind deb --index I --keep DIR
      (one package again, kept in DIR, with both sides printed)

Exit status 1 when a disagreement class is not listed in --known or a
sound package is refused."""
import argparse
import collections
import json
import multiprocessing
import os
import random
import shutil
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import diffgen_deb  # noqa: E402
import diffgen_rpm  # noqa: E402

TMP = "/dev/shm" if os.path.isdir("/dev/shm") else None


def run(args, env=None):
    p = subprocess.run(args, capture_output=True, timeout=60, env=env)
    return p.returncode, p.stdout.decode("utf-8", "backslashreplace"), \
        p.stderr.decode("utf-8", "backslashreplace")


def ours(reader, kind, path):
    """The reader's map, or its refusal with the reason it logged (into
    the work folder, never the tool's own log)."""
    work = os.path.dirname(path)
    log = os.path.join(work, "reader.log")
    with open(os.path.join(work, "settings.json"), "w") as f:
        json.dump({"LOGFILE": log, "ENCODING": "utf-8"}, f)
    env = dict(os.environ, VANTORIL_SETTINGS=os.path.join(work, "settings.json"))
    rc, out, err = run([reader, kind, path], env)
    if rc != 0:
        why = open(log, errors="replace").read().strip() if os.path.exists(log) else err.strip()
        return "refused", [why.splitlines()[-1].split(" not read: ")[-1] if why else f"exit {rc}"]
    m = json.loads(out)
    execs, plain = set(m["soft_exec_file"]), set(m["soft_noexec_file"])
    return "read", {p: "x" if p in execs else "f" if p in plain else "o" for p in m["soft_all_file"]}


def canonical(path):
    """The absolute path of a name in the form dpkg's file list keeps, or
    None when a segment is empty, "." or ".." and only the installer can
    tell what it becomes."""
    while path.startswith("./"):
        path = path[2:]
    path = path.lstrip("/").rstrip("/")
    if path in ("", "."):
        return "/"
    if any(seg in ("", ".", "..") for seg in path.split("/")):
        return None
    return "/" + path


def mode_class(text):
    kind = text[0]
    if kind in "-h":
        return "x" if any(text[i] in "xst" for i in (3, 6, 9)) else "f"
    return "o"


def dpkg_contents(path):
    """dpkg-deb -c, each path as its last entry leaves it; a hard link
    gives its target its own mode, as dpkg leaves the shared file."""
    rc, out, err = run(["dpkg-deb", "-c", path])
    if rc != 0:
        return "refused", err.strip().splitlines()[-1:]
    listing, unclear = {}, False
    for line in out.splitlines():
        fields = line.split(None, 5)
        if len(fields) < 6:
            return "refused", ["unparsed line: " + line]
        perms, name = fields[0], fields[5]
        target = None
        if perms[0] == "h" and " link to " in name:
            name, target = name.split(" link to ", 1)
        elif perms[0] == "l" and " -> " in name:
            name = name.split(" -> ", 1)[0]
        p = canonical(name)
        if p is None or (target is not None and canonical(target) is None):
            unclear = True
            continue
        if p == "/":
            continue
        cls = mode_class(perms)
        listing.pop(p, None)
        listing[p] = cls
        if target is not None:
            listing[canonical(target)] = cls
    return ("unclear" if unclear else "read"), listing


def dpkg_unpack(path, work):
    """What dpkg --unpack writes into a private root, with a private and
    empty database, so that the system's is never touched."""
    root, admin = os.path.join(work, "root"), os.path.join(work, "admin")
    for d in (root, admin + "/info", admin + "/updates", admin + "/triggers"):
        os.makedirs(d)
    open(admin + "/status", "w").close()
    rc, out, err = run(["dpkg", f"--root={root}", f"--admindir={admin}", "--log=/dev/null",
                        "--force-not-root", "--force-all", "--force-unsafe-io", "--no-triggers",
                        "--unpack", path])
    if rc != 0:
        lines = err.splitlines()
        at = next((i for i, line in enumerate(lines) if "error processing" in line), -2)
        return "refused", [line.strip() for line in lines[at + 1:at + 2]] or [err[-200:]]
    listing = {}
    for top, dirs, files in os.walk(root):
        for name in dirs + files:
            full = os.path.join(top, name)
            st = os.lstat(full)
            cls = "o"
            if stat.S_ISREG(st.st_mode):
                cls = "x" if st.st_mode & 0o111 else "f"
            listing["/" + os.path.relpath(full, root)] = cls
    return "read", listing


def rpm_path(name, kind):
    """The path rpm installs an entry at, as the file system resolves it
    ("//" and "/./" inside are one "/"), or None when it cannot: a relative
    path, "..", or a file or link named as a folder ("/usr/bin/",
    "/usr/bin/."), which would land on the folder."""
    segs = name.split("/")
    if not name.startswith("/") or ".." in segs:
        return None
    if segs[-1] in ("", ".") and kind != 0o040000:
        return None
    return "/" + "/".join(s for s in segs if s not in ("", "."))


def rpm_dump(path):
    """rpm -qlp --dump; a path rpm cannot install (rpm_path), a type it
    cannot create, or a path listed twice as different kinds gives a
    refusal."""
    rc, out, err = run(["rpm", "-qlp", "--dump", "--nosignature", "--nodigest", path])
    if rc != 0 or "error" in err:
        return "refused", err.strip().splitlines()[-1:] or ["exit %d" % rc]
    listing = {}
    for line in out.splitlines():
        if line == "(contains no files)":
            continue
        fields = line.rsplit(" ", 10)
        if len(fields) != 11:
            return "refused", ["unparsed line: " + line]
        name, mode = fields[0], int(fields[4], 8)
        kind = mode & 0o170000
        installed = rpm_path(name, kind)
        if installed is None:
            return "refused", [f"not installable as named: {name!r}"]
        if installed == "/":
            continue
        if kind not in (0o040000, 0o100000, 0o120000, 0o020000, 0o060000, 0o010000, 0o140000):
            return "refused", [f"no file type rpm can create: {name} {mode:o}"]
        cls = ("x" if mode & 0o111 else "f") if kind == 0o100000 else "o"
        if listing.get(installed, cls) != cls:
            return "refused", [f"listed twice as different kinds: {installed}"]
        listing[installed] = cls
    return "read", listing


def package(series, kind, index):
    rnd = random.Random(f"{series}/{kind}/{index}")
    return (diffgen_deb if kind == "deb" else diffgen_rpm).generate(rnd)


def differences(a, b):
    keys = sorted(set(a) | set(b))
    return [(k, a.get(k, "-"), b.get(k, "-")) for k in keys if a.get(k) != b.get(k)][:4]


def verdict(mine, ref):
    if mine[0] == "refused":
        return "agree" if ref[0] == "refused" else "over-strict"
    if ref[0] == "refused":
        return "read-installer-refuses"
    return "agree" if mine[1] == ref[1] else "differs"


def check(job):
    reader, series, kind, index, unpack_every, keep = job
    data, feature, form = package(series, kind, index)
    work = keep or tempfile.mkdtemp(prefix="diffpkg-", dir=TMP)
    os.makedirs(work, exist_ok=True)
    try:
        path = os.path.join(work, f"p.{kind}")
        with open(path, "wb") as f:
            f.write(data)
        mine = ours(reader, kind, path)
        result = {"kind": kind, "index": index, "feature": feature or "sound", "form": form}
        if kind == "rpm":
            ref = rpm_dump(path)
        else:
            listed = dpkg_contents(path)
            ref = listed
            if listed[0] == "unclear" or verdict(mine, listed) != "agree" or \
                    (unpack_every and index % unpack_every == 0) or keep:
                ref = dpkg_unpack(path, os.path.join(work, "unpack"))
                result["unpacked"] = True
                if listed[0] != "unclear" and verdict(listed, ref) != "agree":
                    result["contents_vs_installer"] = verdict(listed, ref)
        result["verdict"] = verdict(mine, ref)
        if result["verdict"] != "agree":
            result["ours"] = mine[1] if mine[0] == "refused" else None
            result["reference"] = ref[1] if ref[0] == "refused" else None
            if mine[0] == ref[0] == "read":
                result["differences"] = differences(mine[1], ref[1])
        if keep:
            result["ours_full"], result["reference_full"] = mine, ref
        return result
    finally:
        if not keep:
            shutil.rmtree(work, ignore_errors=True)


def cause(r):
    return f"{r['kind']}:{r['feature']}:{r['verdict']}"


def failing(r, known):
    """A disagreement the run must not tolerate."""
    if r["verdict"] == "agree":
        return False
    if r["verdict"] == "over-strict":
        return r["feature"] == "sound"
    return cause(r) not in known


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("reader")
    ap.add_argument("--series", default="1")
    ap.add_argument("--count", type=int, default=100)
    ap.add_argument("--kind", choices=["deb", "rpm", "both"], default="both")
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--unpack-every", type=int, default=10)
    ap.add_argument("--known", help="tolerated classes, one kind:feature:verdict a line")
    ap.add_argument("--json", help="every result that is no agreement, as JSON lines")
    ap.add_argument("--index", type=int)
    ap.add_argument("--keep")
    a = ap.parse_args()
    reader = os.path.abspath(a.reader)
    if a.index is not None:
        print(json.dumps(check((reader, a.series, a.kind, a.index, 1, os.path.abspath(a.keep or
                                tempfile.mkdtemp(prefix="diffpkg-")))), indent=1))
        return 0
    known = set()
    if a.known:
        with open(a.known) as f:
            known = {line.split("#")[0].strip() for line in f} - {""}
    kinds = ["deb", "rpm"] if a.kind == "both" else [a.kind]
    jobs = [(reader, a.series, k, i, a.unpack_every, None) for i in range(a.count) for k in kinds]
    results = collections.Counter()
    examples, failures, comps, c_vs_i = {}, [], collections.defaultdict(set), collections.Counter()
    out = open(a.json, "w") if a.json else None
    with multiprocessing.Pool(a.jobs) as pool:
        for r in pool.imap_unordered(check, jobs, chunksize=4):
            results[(r["kind"], r["verdict"])] += 1
            if r["feature"] == "sound":
                results[(r["kind"], "sound (of all above)")] += 1
            if "contents_vs_installer" in r:
                c_vs_i[f"{r['kind']}:{r['feature']}:{r['contents_vs_installer']}"] += 1
            if r["verdict"] == "agree":
                continue
            c = cause(r)
            comps[c].add(r["form"])
            if c not in examples or r["index"] < examples[c][0]["index"]:
                examples[c] = (r, examples.get(c, (None, 0))[1])
            examples[c] = (examples[c][0], examples[c][1] + 1)
            if out:
                out.write(json.dumps(r) + "\n")
            if failing(r, known):
                failures.append(c)
    print(f"series {a.series}, {a.count} packages of each of {', '.join(kinds)}")
    for (kind, v), n in sorted(results.items()):
        print(f"  {kind} {v}: {n}")
    print("classes that are no agreement (count, forms, first index):")
    for c, (r, n) in sorted(examples.items()):
        mark = "FAIL" if failing(r, known) else "known" if c in known else "note"
        detail = r.get("differences") or {"ours": r.get("ours"), "reference": r.get("reference")}
        print(f"  [{mark}] {c} x{n} {sorted(comps[c])} index {r['index']}: {json.dumps(detail)}")
    if c_vs_i:
        print("dpkg-deb -c against dpkg --unpack (the installer is the reference):")
        for c, n in sorted(c_vs_i.items()):
            print(f"  {c} x{n}")
    for c in sorted(known - set(examples)):
        print(f"  not seen in this run (drop it from the known list once mended): {c}")
    print(f"{len(failures)} failing, in {len(set(failures))} classes")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
