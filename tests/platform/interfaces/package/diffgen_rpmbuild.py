"""The .rpm side of the differential check that rpmbuild makes: a build recipe
with a real payload drawn from a grammar of %files forms (%attr, %dir,
%config, %doc, %ghost files and folders, hard links, symbolic links,
FIFOs, devices), packed with one of the payload compressors this rpm
takes. Each package holds plain entries and at most one odd item, named
by its feature as in diffgen_deb; rpm installs every one of them."""
import os
import subprocess

PLACES = ["/opt/p", "/opt/p/sub", "/usr/bin"]
PERMS = [0o644, 0o755, 0o600, 0o700, 0o711, 0o4755, 0o744, 0o640]
# Every payload compressor rpmbuild writes and rpm -i reads here.
PAYLOADS = ["w9.gzdio", "w6.xzdio", "w3.zstdio", "w9.bzdio", "w6.lzdio", "w.ufdio"]
SEGMENT_LENGTHS = [246, 247, 255]
RECIPE_HEAD = """Name: difftest
Version: 1.0
Release: 1
Summary: generated
License: none
BuildArch: noarch
AutoReqProv: no
%description
generated
"""
# rpmbuild without what a real build adds around the payload: no debug
# packages, build-id links, brp scripts or unpackaged-file check; and on one
# thread, as the check runs many builds side by side (its OpenMP threads
# would spin on the others' cores).
FAST = ["--define", "_smp_build_nthreads 1",
        "--define", "__os_install_post %{nil}", "--define", "debug_package %{nil}",
        "--define", "_build_id_links none", "--define", "__check_files %{nil}",
        "--define", "__spec_install_pre %{___build_pre}", "--define", "__spec_clean_body %{nil}",
        "--define", "_buildhost difftest", "--define", "source_date_epoch_from_changelog 0"]


class Recipe:
    """%install commands and %files lines of one package."""

    def __init__(self, rnd):
        self.rnd, self.install, self.files, self.counter = rnd, [], [], 0
        for place in PLACES + ["/opt/q/deep"]:
            self.install.append(f"mkdir -p %{{buildroot}}{place}")
        if rnd.random() < 0.7:
            self.files += ["%dir /opt/p", "%dir /opt/p/sub"]

    def name(self, place=None):
        self.counter += 1
        base = "".join(self.rnd.choice("abcdefghij") for _ in range(self.rnd.randint(1, 6)))
        return f"{place or self.rnd.choice(PLACES)}/{base}{self.counter}"

    def file(self, path=None, perm=None, flags=""):
        path = path or self.name()
        perm = self.rnd.choice(PERMS) if perm is None else perm
        size = self.rnd.choice([0, 1, 100, 5000])
        self.install.append(f"head -c {size} /dev/urandom > '%{{buildroot}}{path}'")
        self.files.append(f"{flags}%attr({perm:04o},root,root) \"{path}\"")
        return path

    def links(self, perms, places=None):
        """Hard links: one file under several names, each with its own mode."""
        first = self.file(perm=perms[0])
        for perm in perms[1:]:
            other = self.name(self.rnd.choice(places or PLACES))
            self.install.append(f"ln '%{{buildroot}}{first}' '%{{buildroot}}{other}'")
            self.files.append(f"%attr({perm:04o},root,root) \"{other}\"")

    def plain(self):
        """One plain item."""
        r = self.rnd
        choice = r.randrange(9)
        if choice <= 2:
            self.file(flags=r.choice(["", "", "%config ", "%config(noreplace) ", "%doc ",
                                      "%verify(not mode) "]))
        elif choice == 3:
            path = self.name()
            self.install.append(f"mkdir -p '%{{buildroot}}{path}'")
            self.files.append(f"%dir %attr({r.choice([0o755, 0o700, 0o711]):04o},root,root) {path}")
        elif choice == 4:
            path = self.name()
            target = r.choice(["/etc/passwd", "../x", "sub", "/opt/p"])
            self.install.append(f"ln -s '{target}' '%{{buildroot}}{path}'")
            self.files.append(path)
        elif choice == 5:
            path, perm = self.name(), r.choice(PERMS)
            self.install.append(f"mkfifo '%{{buildroot}}{path}'")
            self.files.append(f"%attr({perm:04o},root,root) {path}")
        elif choice == 6:
            kind, major, minor = r.choice([("c", 1, 3), ("c", 1, 5), ("b", 7, 0)])
            perm = r.choice(PERMS)
            self.files.append(f"%dev({kind}, {major}, {minor}) %attr({perm:04o},root,root) "
                              f"{self.name()}")
        elif choice == 7:
            perm = r.choice(PERMS)
            self.links([perm] * r.randint(2, 3))
        else:
            self.file(path=self.name("/opt/q/deep"))

    def odd(self):
        """One odd item; returns its feature."""
        r = self.rnd
        key = r.choice(["hardlink-modes-differ", "hardlink-modes-differ-across", "ghost-file",
                        "ghost-existing", "ghost-dir", "ghost-symlink", "ghost-fifo",
                        "config-missingok-exec", "name-space", "exclude", "segment"])
        if key.startswith("hardlink"):
            perms = r.sample(PERMS, r.randint(2, 3))
            self.links(perms, ["/opt/p"] if key == "hardlink-modes-differ" else None)
        elif key == "ghost-file":
            perm = r.choice(PERMS)
            self.files.append(f"%ghost %attr({perm:04o},root,root) {self.name()}")
            key += "-exec" if perm & 0o111 else ""
        elif key == "ghost-existing":
            self.file(perm=0o755, flags="%ghost ")
            key = "ghost-file-in-buildroot"
        elif key == "ghost-dir":
            self.files.append(f"%ghost %dir %attr(0755,root,root) {self.name()}")
        elif key == "ghost-symlink":
            path = self.name()
            self.install.append(f"ln -s /bin/sh '%{{buildroot}}{path}'")
            self.files.append(f"%ghost {path}")
        elif key == "ghost-fifo":
            path = self.name()
            self.install.append(f"mkfifo -m 755 '%{{buildroot}}{path}'")
            self.files.append(f"%ghost %attr(0755,root,root) {path}")
        elif key == "config-missingok-exec":
            self.file(perm=0o755, flags="%config(missingok) ")
        elif key == "segment":
            # base names around NAME_MAX and what rpm's temporary ";" and 8
            # hex digits leave of it
            length = r.choice(SEGMENT_LENGTHS)
            self.file(path=r.choice(PLACES) + "/" + "s" * length, perm=0o755)
            key = f"segment-{length}"
        elif key == "name-space":
            self.file(path=self.name() + " x", perm=0o755)
        else:
            path = self.file(perm=0o755)
            self.files[-1] = f"%exclude {path}"
        return key

    def text(self):
        return (RECIPE_HEAD + "%install\n" + "\n".join(self.install) + "\n%files\n" +
                "\n".join(self.files) + "\n")


def generate(rnd):
    """(build recipe text, feature or None, payload compressor)."""
    recipe = Recipe(rnd)
    items = rnd.randint(1, 6)
    odd_at = rnd.randrange(items + 1) if rnd.random() < 0.8 else -1
    feature = None
    for i in range(items + 1):
        if i == odd_at:
            feature = recipe.odd()
        else:
            recipe.plain()
    return recipe.text(), feature, rnd.choice(PAYLOADS)


def build(recipe, payload, work):
    """The .rpm that rpmbuild makes of `recipe`, built in a private _topdir
    under `work`; its path."""
    top = os.path.join(work, "top")
    path = os.path.join(work, "p.recipe")
    with open(path, "w") as f:
        f.write(recipe)
    subprocess.run(["rpmbuild", "-bb", "--quiet", "--define", f"_topdir {top}",
                    "--define", f"_tmppath {work}",
                    "--define", f"_binary_payload {payload}"] + FAST + [path],
                   check=True, capture_output=True, timeout=120,
                   env=dict(os.environ, OMP_NUM_THREADS="1"))
    return os.path.join(top, "RPMS", "noarch", "difftest-1.0-1.noarch.rpm")
