"""The .rpm side of the differential check that rpmbuild makes: a build recipe
with a real payload drawn from a grammar of %files forms (%attr, %defattr,
%dir, %config, %config(noreplace), %doc, %license, %lang, %caps,
%artifact, %verify, %ghost files and folders, hard links, symbolic links,
FIFOs, devices) under a header with or without an Epoch, relocatable
(Prefix) or not, noarch or for this machine, packed with one of the
payload compressors this rpm takes. Each package holds plain entries and
at most one odd item, named by its feature as in diffgen_deb; rpm
installs every one of them."""
import glob
import os
import subprocess

PLACES = ["/opt/p", "/opt/p/sub", "/usr/bin"]
PERMS = [0o644, 0o755, 0o600, 0o700, 0o711, 0o4755, 0o744, 0o640]
# Every payload compressor rpmbuild writes and rpm -i reads here.
PAYLOADS = ["w9.gzdio", "w6.xzdio", "w3.zstdio", "w9.bzdio", "w6.lzdio", "w.ufdio"]
SEGMENT_LENGTHS = [246, 247, 255]
# Flags vendors put before a file's %attr; rpm installs each such file.
FILE_FLAGS = ["", "", "%config ", "%config(noreplace) ", "%doc ", "%license ", "%lang(de) ",
              "%artifact ", "%verify(not mode) ", "%verify(not md5 size mtime) "]
# The places above all lie under these, as a relocatable package's files must.
PREFIXES = ["/opt", "/usr"]


def recipe_head(rnd):
    """The header's part of the recipe: an Epoch or none, relocatable or not,
    noarch or for this machine."""
    epoch = f"Epoch: {rnd.choice([0, 1, 7])}\n" if rnd.random() < 0.3 else ""
    prefixes = "".join(f"Prefix: {p}\n" for p in PREFIXES) if rnd.random() < 0.3 else ""
    arch = "noarch" if rnd.random() < 0.7 else "x86_64"
    return f"""Name: difftest
{epoch}Version: 1.0
Release: 1
Summary: generated
License: none
BuildArch: {arch}
{prefixes}AutoReqProv: no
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
        self.head = recipe_head(rnd)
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
            self.file(flags=r.choice(FILE_FLAGS))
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
                        "config-missingok-exec", "name-space", "exclude", "segment", "caps",
                        "defattr", "flagged-exec", "lang-dir", "hardlink-flags-differ",
                        "hardlink-ghost"])
        if key.startswith("hardlink-modes"):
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
        elif key == "caps":
            # file capabilities, which rpm -i sets beside the mode
            perm = r.choice([0o755, 0o750, 0o644])
            cap = r.choice(["cap_net_bind_service=ep", "cap_net_raw,cap_net_admin=ep",
                            "cap_sys_nice+ep"])
            self.file(perm=perm, flags=f"%caps({cap}) ")
        elif key == "defattr":
            # entries without %attr take the %defattr after which they come,
            # a "-" there keeping the mode the build root gives them
            fmode, dmode = r.choice(["0755", "0644", "0750", "-"]), r.choice(["0755", "0700", "-"])
            self.files.append(f"%defattr({fmode},root,root,{dmode})")
            path, built = self.name(), r.choice(PERMS)
            self.install.append(f"head -c 10 /dev/urandom > '%{{buildroot}}{path}'")
            self.install.append(f"chmod {built:04o} '%{{buildroot}}{path}'")
            self.files.append(f"\"{path}\"")
            folder = self.name()
            self.install.append(f"mkdir -m 0711 '%{{buildroot}}{folder}'")
            self.files.append(f"%dir {folder}")
            self.files.append("%defattr(-,root,root,-)")
            key += "-keep" if fmode == "-" else "-exec" if fmode in ("0755", "0750") else ""
        elif key == "flagged-exec":
            flags = r.choice(FILE_FLAGS[2:])
            self.file(perm=r.choice([0o755, 0o4755, 0o711]), flags=flags)
            key = "flagged-exec-" + flags.strip("% ").split("(")[0]
        elif key == "lang-dir":
            path = self.name()
            self.install.append(f"mkdir -p '%{{buildroot}}{path}'")
            self.files.append(f"%lang(fr) %dir %attr(0755,root,root) {path}")
            self.file(path=path + "/run", perm=0o755, flags="%lang(fr) ")
        elif key == "hardlink-flags-differ":
            # names of one file, each with other flags
            first = self.file(perm=0o644, flags="%doc ")
            other = self.name()
            self.install.append(f"ln '%{{buildroot}}{first}' '%{{buildroot}}{other}'")
            self.files.append(f"%config(noreplace) %attr(0755,root,root) \"{other}\"")
        elif key == "hardlink-ghost":
            # a second name of a file that is a %ghost: rpm installs no
            # ghost, so the file keeps its own mode
            first = self.file(perm=r.choice([0o755, 0o644]))
            other = self.name()
            self.install.append(f"ln '%{{buildroot}}{first}' '%{{buildroot}}{other}'")
            self.files.append(f"%ghost %attr({r.choice([0o755, 0o644]):04o},root,root) \"{other}\"")
        else:
            path = self.file(perm=0o755)
            self.files[-1] = f"%exclude {path}"
        return key

    def text(self):
        return (self.head + "%install\n" + "\n".join(self.install) + "\n%files\n" +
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
    return glob.glob(os.path.join(top, "RPMS", "*", "difftest-*.rpm"))[0]
