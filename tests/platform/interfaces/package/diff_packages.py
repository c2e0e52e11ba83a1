"""Differential check of the package reader against the installers.

Generated packages (diffgen_deb, diffgen_rpm, diffgen_rpmbuild: drawn from
a numbered series, one odd shape at most each) go through the reader
(print_package_map) and through the reference. A .deb: dpkg --unpack into
a private root (every package with an odd shape, a sample of the sound
ones, and any where dpkg-deb -c disagrees or cannot tell), else dpkg-deb
-c. An .rpm that rpmbuild made: rpm -i into a private root, its file
flags (rpm -qp) telling the folders rpm makes on its own and the %ghost
entries. An .rpm of synthetic headers (no payload): rpm -qlp --dump. Each
side gives (path, class), the class "x" a regular file with an execute
bit, "f" another regular file, "o" all else; a %ghost entry, which rpm
never makes, may be missing from the reader's map or be there, never "x".
A large .deb (diffgen_debsparse: a share of the .deb kind, or the kind
debsparse alone, in the size classes --large-sizes names) is built and
unpacked on disk, one at a time, and skipped where the disk lacks room.

Each package is one of: agree; over-strict (the reader refuses what the
installer takes, or a shape the reader must read); tolerated (a
disagreement class listed in --known); wrong (the reader offers what the
installer does not leave, or misses, mis-kinds or mis-modes what it
leaves). A wrong package fails the run, and so does an over-strict one
that is sound or of a shape the reader must read, so that refusing
everything cannot pass.

  diff_packages.py READER --series S --count N [--kind deb,rpm,rpmbuild[=N]]
      [--jobs J] [--unpack-every K] [--known FILE] [--json OUT]
      [--large-sizes CLASS,...]
  diff_packages.py READER --series S --kind deb --index I --keep DIR
      (one package again, kept in DIR, with both sides printed)

Exit status 1 when a package fails."""
import argparse
import collections
import contextlib
import fcntl
import glob
import json
import multiprocessing
import os
import random
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import diffgen_deb  # noqa: E402
import diffgen_debsparse  # noqa: E402
import diffgen_rpm  # noqa: E402
import diffgen_rpmbuild  # noqa: E402

TMP = "/dev/shm" if os.path.isdir("/dev/shm") else None
# Large packages (diffgen_debsparse) are built and unpacked on disk, one
# at a time across runs, while the disk keeps LARGE_RESERVE free beside
# what each needs.
LARGE_TMP = "/var/tmp"
LARGE_RESERVE = 16 << 30


def run(args, env=None, timeout=60):
    p = subprocess.run(args, capture_output=True, timeout=timeout, env=env)
    return p.returncode, p.stdout.decode("utf-8", "backslashreplace"), \
        p.stderr.decode("utf-8", "backslashreplace")


def ours(reader, kind, path, timeout=60):
    """The reader's map, or its refusal with the reason it logged (into
    the work folder, never the tool's own log)."""
    work = os.path.dirname(path)
    log = os.path.join(work, "reader.log")
    with open(os.path.join(work, "settings.json"), "w") as f:
        json.dump({"LOGFILE": log, "ENCODING": "utf-8"}, f)
    env = dict(os.environ, VANTORIL_SETTINGS=os.path.join(work, "settings.json"))
    rc, out, err = run([reader, kind, path], env, timeout)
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


def dpkg_contents(path, timeout=60):
    """dpkg-deb -c, each path as its last entry leaves it; a hard link
    gives its target its own mode, as dpkg leaves the shared file."""
    rc, out, err = run(["dpkg-deb", "-c", path], timeout=timeout)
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


def walk(root, skip=None):
    """Each path below `root` with its class, as lstat gives it; `skip` and
    the folders above it left out."""
    listing = {}
    for top, dirs, files in os.walk(root):
        for name in dirs + files:
            full = os.path.join(top, name)
            p = "/" + os.path.relpath(full, root)
            if skip and (p == skip or skip.startswith(p + "/") or p.startswith(skip + "/")):
                continue
            st = os.lstat(full)
            cls = "o"
            if stat.S_ISREG(st.st_mode):
                cls = "x" if st.st_mode & 0o111 else "f"
            listing[p] = cls
    return listing


FS_PLACES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..",
                         "platform", "interfaces", "common", "fs_places.cpp")


def standard_places():
    """The folders a platform has by standard, as the reader knows them
    (kStandardDirectories in fs_places.cpp), those named by a pattern
    aside."""
    text = open(FS_PLACES).read()
    table = text[text.index("kStandardDirectories[] = {"):]
    table = table[:table.index("};")]
    return [p for p in re.findall(r'"(/[^"]*)"', table) if "*" not in p and p != "/"]


STANDARD_PLACES = standard_places()


def dpkg_unpack(path, work, timeout=60):
    """What dpkg --unpack writes into a private root, with a private and
    empty database, so that the system's is never touched. The root holds
    the folders a platform has by standard, as a platform does; those the
    package does not list are left out of what dpkg wrote. The root's own
    path is short enough for the long paths of the grammar to meet the
    limits they would meet at "/"."""
    root, admin = os.path.join(work, "r"), os.path.join(work, "a")
    assert len(root) <= diffgen_deb.UNPACK_ROOT_SLACK, root
    for d in (root, admin + "/info", admin + "/updates", admin + "/triggers"):
        os.makedirs(d)
    for place in STANDARD_PLACES:
        os.makedirs(root + place, exist_ok=True)
    open(admin + "/status", "w").close()
    rc, out, err = run(["dpkg", f"--root={root}", f"--admindir={admin}", "--log=/dev/null",
                        "--force-not-root", "--force-all", "--force-unsafe-io", "--no-triggers",
                        "--unpack", path], timeout=timeout)
    if rc != 0:
        lines = err.splitlines()
        at = next((i for i, line in enumerate(lines) if "error processing" in line), -2)
        return "refused", [line.strip() for line in lines[at + 1:at + 2]] or [err[-200:]]
    listed = set()
    for name in glob.glob(admin + "/info/*.list"):
        with open(name, "rb") as f:
            listed |= {line.decode("utf-8", "backslashreplace") for line in f.read().splitlines()}
    return "read", {p: cls for p, cls in walk(root).items()
                    if p not in STANDARD_PLACES or p in listed}


def rpm_flags(path):
    """The file list of an .rpm as its header gives it: path, flags (rpm's
    letters: "g" a %ghost) and mode."""
    rc, out, err = run(["rpm", "-qp", "--nosignature", "--nodigest", "--qf",
                        "[%{FILENAMES}\t%{FILEFLAGS:fflags}\t%{FILEMODES:octal}\n]", path])
    if rc != 0:
        raise RuntimeError(f"rpm -qp failed: {err}")
    return [(name, flags, int(mode, 8))
            for name, flags, mode in (line.split("\t") for line in out.splitlines())]


def hold_fifos(root, proc):
    """rpm 4.18 opens each FIFO it makes for reading, which waits for a
    writer: open every FIFO that appears in the root for reading and
    writing (which never waits) until rpm is done."""
    held = {}
    while proc.poll() is None:
        for top, _, files in os.walk(root):
            for name in files:
                full = os.path.join(top, name)
                try:
                    st = os.lstat(full)
                    if stat.S_ISFIFO(st.st_mode) and st.st_ino not in held:
                        held[st.st_ino] = os.open(full, os.O_RDWR | os.O_NONBLOCK)
                except OSError:
                    pass
        time.sleep(0.005)
    for fd in held.values():
        os.close(fd)


def rpm_install(path, work, listed):
    """What rpm -i leaves in a private root, its database inside that
    root, without scripts, triggers or dependencies; the folders rpm made
    only to hold listed entries are left out. A %ghost entry rpm did not
    make is "g" and the class the reader may give it."""
    root = os.path.join(work, "r")
    os.makedirs(root)
    proc = subprocess.Popen(["rpm", "-i", f"--root={root}", f"--dbpath={root}/var/lib/rpm",
                             "--nodeps", "--noscripts", "--notriggers", "--nosignature",
                             "--nodigest", "--ignorearch", "--nocontexts", path],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    fifos = any(stat.S_ISFIFO(mode) for _, _, mode in listed)
    holder = threading.Thread(target=hold_fifos, args=(root, proc)) if fifos else None
    if holder:
        holder.start()
    try:
        out, err = proc.communicate(timeout=60)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        if holder:
            holder.join()
    err = err.decode("utf-8", "backslashreplace")
    if proc.returncode != 0:
        return "refused", [line for line in err.splitlines() if "Alien" not in line and
                           "assuming you know" not in line][-1:] or [f"exit {proc.returncode}"]
    # rpm keeps the database at the root's own path below the root
    left = walk(root, skip=root + "/var/lib/rpm")
    names = {name for name, _, _ in listed}
    listing = {p: cls for p, cls in left.items() if cls != "o" or p in names or
               not stat.S_ISDIR(os.lstat(root + p).st_mode)}
    for name, flags, mode in listed:
        if "g" in flags and name not in listing:
            listing[name] = "g" + ("f" if stat.S_ISREG(mode) else "o")
    return "read", listing


def header_view(listed):
    """The .rpm's file list as its header gives it, each path with the
    class of its own mode: rpm -i's second view."""
    return {name: ("x" if mode & 0o111 else "f") if stat.S_ISREG(mode) else "o"
            for name, _, mode in listed}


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


GENERATORS = {"deb": diffgen_deb, "rpm": diffgen_rpm, "rpmbuild": diffgen_rpmbuild,
              "debsparse": diffgen_debsparse}


def package(series, kind, index):
    rnd = random.Random(f"{series}/{kind}/{index}")
    return GENERATORS[kind].generate(rnd)


def same(mine, ref):
    """Whether the reader's class of a path (None: not listed) is what the
    reference gives; a ghost ("g" and a class) may be missing or have its
    class."""
    if ref is not None and ref.startswith("g"):
        return mine in (None, ref[1])
    return mine == ref


def differences(a, b):
    keys = sorted(set(a) | set(b))
    return [(k, a.get(k, "-"), b.get(k, "-")) for k in keys if not same(a.get(k), b.get(k))][:4]


def verdict(mine, ref, must_read=False):
    if mine[0] == "refused":
        return "agree" if ref[0] == "refused" and not must_read else "over-strict"
    if ref[0] == "refused":
        return "read-installer-refuses"
    return "differs" if differences(mine[1], ref[1]) else "agree"


def must_read(kind, feature):
    """A package the reader must read: one rpmbuild made (where rpm installs
    it), a sound one, or a shape of sound packages that the grammar names."""
    return kind == "rpmbuild" or feature is None or \
        feature in getattr(GENERATORS[kind], "MUST_READ", ()) or \
        feature in diffgen_debsparse.MUST_READ


@contextlib.contextmanager
def large_turn(disk_bytes):
    """The turn of a large package: whether the disk has room for it, the
    next large package (of any run) waiting until it is done."""
    with open(os.path.join(LARGE_TMP, "diff_packages-large.lock"), "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            yield shutil.disk_usage(LARGE_TMP).free >= disk_bytes + LARGE_RESERVE
        finally:
            fcntl.flock(lock, fcntl.LOCK_UN)


def check(job):
    reader, series, kind, index, unpack_every, keep, sizes = job
    diffgen_debsparse.drawn = sizes
    data, feature, form = package(series, kind, index)
    if not callable(data):
        return compare(job, data, feature, form)
    with large_turn(data.disk_bytes) as room:
        if room:
            return compare(job, data, feature, form, LARGE_TMP, 120 + 40 * data.size // (1 << 30))
        return {"kind": kind, "index": index, "feature": feature, "form": form,
                "verdict": "skipped (no disk)", "must_read": False}


def compare(job, data, feature, form, tmp=TMP, timeout=60):
    """The check of one package; a callable `data` builds it in the work
    folder, and its private root goes as soon as it is walked."""
    reader, series, kind, index, unpack_every, keep, _ = job
    work = keep or tempfile.mkdtemp(prefix="dp", dir=tmp)
    os.makedirs(work, exist_ok=True)
    try:
        result = {"kind": kind, "index": index, "feature": feature or "sound", "form": form}
        if callable(data):
            path = data(work)
        elif kind == "rpmbuild":
            try:
                path = diffgen_rpmbuild.build(data, form, work)
            except subprocess.CalledProcessError as e:
                raise RuntimeError(f"rpmbuild failed on {kind} {index}: {e.stderr[-400:]!r}")
        else:
            path = os.path.join(work, f"p.{kind}")
            with open(path, "wb") as f:
                f.write(data)
        mine = ours(reader, "rpm" if kind.startswith("rpm") else "deb", path, timeout)
        needed = must_read(kind, feature)
        if kind == "rpmbuild":
            listed = rpm_flags(path)
            ref = rpm_install(path, os.path.join(work, "i"), listed)
            # What rpmbuild makes but rpm cannot install (a name too long
            # for rpm's temporary one) is no package the reader must read.
            needed = needed and ref[0] != "refused"
            second = ("read", header_view(listed))
            if verdict(second, ref) != "agree":
                result["second_view_vs_installer"] = verdict(second, ref)
        elif kind == "rpm":
            ref = rpm_dump(path)
        else:
            listed = dpkg_contents(path, timeout)
            ref = listed
            if listed[0] == "unclear" or feature or verdict(mine, listed) != "agree" or \
                    (unpack_every and index % unpack_every == 0) or keep:
                ref = dpkg_unpack(path, os.path.join(work, "u"), timeout)
                if callable(data):
                    shutil.rmtree(os.path.join(work, "u"))
                result["unpacked"] = True
                if listed[0] != "unclear" and verdict(listed, ref) != "agree":
                    result["second_view_vs_installer"] = verdict(listed, ref)
        result["verdict"] = verdict(mine, ref, needed)
        result["must_read"] = needed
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


def category(r, known):
    """agree, over-strict, tolerated, wrong, or skipped (no disk)."""
    if r["verdict"] in ("agree", "over-strict", "skipped (no disk)"):
        return r["verdict"]
    return "tolerated" if cause(r) in known else "wrong"


def failing(r, known):
    """A package the run must not pass."""
    c = category(r, known)
    return c == "wrong" or (c == "over-strict" and r["must_read"])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("reader")
    ap.add_argument("--series", default="1")
    ap.add_argument("--count", type=int, default=100, help="packages of each kind")
    ap.add_argument("--kind", default="deb,rpm,rpmbuild",
                    help="kinds, comma-separated, of " + ", ".join(GENERATORS) +
                    "; KIND=N takes N packages of it instead of --count")
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--unpack-every", type=int, default=10,
                    help="unpack every K-th sound .deb too")
    ap.add_argument("--known", help="tolerated classes, one kind:feature:verdict a line")
    ap.add_argument("--json", help="every result that is no agreement, as JSON lines")
    ap.add_argument("--by-class", action="store_true",
                    help="also each feature's packages in each category")
    ap.add_argument("--large-sizes", default=",".join(diffgen_debsparse.drawn),
                    help="the size classes of large .deb packages drawn, comma-separated, of " +
                    ", ".join(diffgen_debsparse.SIZE_CLASSES) + "; empty for none")
    ap.add_argument("--index", type=int)
    ap.add_argument("--keep")
    a = ap.parse_args()
    reader = os.path.abspath(a.reader)
    counts = {k: int(n or a.count) for k, _, n in (part.partition("=")
                                                   for part in a.kind.split(","))}
    kinds = list(counts)
    if set(kinds) - set(GENERATORS):
        ap.error(f"unknown kind in {a.kind}")
    sizes = sorted(set(a.large_sizes.split(",")) - {""})
    if set(sizes) - set(diffgen_debsparse.SIZE_CLASSES):
        ap.error(f"unknown size class in {a.large_sizes}")
    if "debsparse" in kinds and not sizes:
        ap.error("the kind debsparse needs a size class")
    if a.index is not None:
        print(json.dumps(check((reader, a.series, kinds[0], a.index, 1, os.path.abspath(
            a.keep or tempfile.mkdtemp(prefix="dp")), sizes)), indent=1))
        return 0
    known = set()
    if a.known:
        with open(a.known) as f:
            known = {line.split("#")[0].strip() for line in f} - {""}
    jobs = [(reader, a.series, k, i, a.unpack_every, None, sizes)
            for i in range(max(counts.values())) for k in kinds if i < counts[k]]
    totals = collections.Counter()
    examples, failures, forms = {}, [], collections.defaultdict(set)
    second, by_class = collections.Counter(), collections.defaultdict(collections.Counter)
    out = open(a.json, "w") if a.json else None
    start = time.monotonic()
    with multiprocessing.Pool(a.jobs) as pool:
        for r in pool.imap_unordered(check, jobs, chunksize=2):
            totals[(r["kind"], category(r, known))] += 1
            by_class[f"{r['kind']}:{r['feature']}"][category(r, known)] += 1
            if r["feature"] == "sound":
                totals[(r["kind"], "sound (of all above)")] += 1
            if "second_view_vs_installer" in r:
                second[f"{r['kind']}:{r['feature']}:{r['second_view_vs_installer']}"] += 1
            if r["verdict"] == "agree":
                continue
            c = cause(r)
            forms[c].add(r["form"])
            first, n = examples.get(c, (r, 0))
            examples[c] = (first if first["index"] <= r["index"] else r, n + 1)
            if out:
                out.write(json.dumps(r) + "\n")
            if failing(r, known):
                failures.append(c)
    took = time.monotonic() - start
    print(f"series {a.series}, " + ", ".join(f"{n} {k}" for k, n in counts.items()) + ", "
          f"{a.jobs} jobs: {took:.0f} s, {len(jobs) / took:.1f} packages/s")
    for (kind, v), n in sorted(totals.items()):
        print(f"  {kind} {v}: {n}")
    print("classes that are no agreement (category, count, forms, first index):")
    for c, (r, n) in sorted(examples.items()):
        mark = "FAIL" if failing(r, known) else "note"
        detail = r.get("differences") or {"ours": r.get("ours"), "reference": r.get("reference")}
        print(f"  [{mark}] {category(r, known)} {c} x{n} {sorted(forms[c])} index {r['index']}: "
              f"{json.dumps(detail)}")
    if second:
        print("the second view (dpkg-deb -c; the .rpm header) against the installer:")
        for c, n in sorted(second.items()):
            print(f"  {c} x{n}")
    if a.by_class:
        print("each feature's packages: agree, over-strict, tolerated, wrong")
        for c, n in sorted(by_class.items()):
            print(f"  {c} " + " ".join(str(n[k]) for k in ("agree", "over-strict", "tolerated",
                                                         "wrong")))
    for c in sorted(k for k in known - set(examples) if k.split(":")[0] in kinds):
        print(f"  not seen in this run (drop it from the known list once mended): {c}")
    print(f"{len(failures)} failing, in {len(set(failures))} classes")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
