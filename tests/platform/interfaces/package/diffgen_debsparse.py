"""Large .deb packages for the differential check: a product's tree
(diffgen_deb.vendor_tree) holding a large sparse file beside it, as a
vendor ships a disk image or a pre-allocated database, built by dpkg-deb
in each compression it writes, or by GNU tar or bsdtar packed with ar. The
file is made with truncate, so building costs no disk, but dpkg --unpack
writes all of it: these packages are a small share (SHARE) of the .deb
grammar, built and unpacked on disk (diff_packages.py takes them one at a
time, where the disk has room).

The sizes lie at the reader's decisions about large members: just under
and over 1 GiB, around 4 GiB (32-bit sizes, and where a decoding budget
lies), and 8 GiB (the last size an octal tar header holds; beyond it GNU's
base-256 field, which ustar cannot hold, or a pax record, which dpkg
refuses). No expectation depends on the reader's budget: dpkg is the
arbiter, and a refusal of what it installs is over-strict."""
import os
import shutil
import subprocess

import diffgen_deb

# The share of the .deb grammar's packages that are large.
SHARE = 0.005
GIB, MIB = 1 << 30, 1 << 20
SIZE_CLASSES = {"under-1g": [GIB - MIB, GIB - 128 * 1024],
                "over-1g": [GIB + 1, GIB + MIB, GIB + GIB // 10],
                "4g": [4 * GIB - MIB, 4 * GIB - 1, 4 * GIB, 4 * GIB + MIB, 4 * GIB + GIB // 2],
                "8g": [8 * GIB - 1, 8 * GIB, 8 * GIB + MIB]}
# The size classes drawn (diff_packages.py --large-sizes).
drawn = sorted(SIZE_CLASSES)
# dpkg-deb's compressions; the fast ones for the largest files.
COMPRESSIONS = {"under-1g": ["xz", "zstd", "gzip", "none"],
                "over-1g": ["xz", "zstd", "gzip", "none"],
                "4g": ["xz", "zstd", "zstd", "gzip", "none", "none"],
                "8g": ["zstd", "none"]}
# The member suffix and compressor of each, when the tree is archived by
# tar and packed with ar.
COMPRESSORS = {"xz": (".xz", ["xz", "-T2", "-c"]), "zstd": (".zst", ["zstd", "-q", "-c"]),
               "gzip": (".gz", ["gzip", "-c"]), "none": ("", None)}
# GNU tar's GNU format and bsdtar's gnutar format write sizes of 8 GiB
# and more in base 256; GNU tar's posix format writes a pax size record,
# and bsdtar's pax format a GNU sparse file in pax records.
BUILDERS = ["dpkg-deb"] * 4 + ["gnutar-gnu"] * 2 + ["bsdtar-gnutar", "gnutar-posix",
                                                    "bsdtar-pax"]
# Packages that dpkg installs whole and that the reader must read: a 4 GiB
# image (here up to 4.5 GiB) in each compression dpkg-deb writes, an 8 GiB
# one in zstd and gzip, and those not compressed, which cost the reader no
# more than their own size.
MUST_READ = {f"sparse-{size}-{builder}-{compression}"
             for size in SIZE_CLASSES for builder in ("dpkg-deb", "gnutar-gnu", "bsdtar-gnutar")
             for compression in COMPRESSORS
             if compression in ("none", "zstd", "gzip") or size != "8g"}
CHUNK = 1 << 20


def sparse_copy(src, dst):
    """Copies the open file `src` to the open file `dst`, leaving holes
    where whole chunks are zeros."""
    zeros = bytes(CHUNK)
    while True:
        chunk = src.read(CHUNK)
        if not chunk:
            break
        if chunk == zeros[:len(chunk)]:
            dst.seek(len(chunk), os.SEEK_CUR)
        else:
            dst.write(chunk)
    dst.truncate()


def ar_sparse(path, members):
    """An ar archive of the files `members` (name, file), holes kept."""
    with open(path, "wb") as out:
        out.write(b"!<arch>\n")
        for name, member in members:
            size = os.path.getsize(member)
            out.write(diffgen_deb.ar_header(name.encode(), size))
            with open(member, "rb") as f:
                sparse_copy(f, out)
            if size % 2:
                out.write(b"\n")


class LargeDeb:
    """A large .deb, built in a work folder on disk when called; the disk
    its check needs (the package, and the file dpkg writes)."""

    def __init__(self, rnd, size, builder, compression):
        self.rnd, self.size, self.builder, self.compression = rnd, size, builder, compression
        self.disk_bytes = size + GIB

    def tree(self, work):
        tree = os.path.join(work, "tree")
        os.makedirs(tree)
        diffgen_deb.vendor_tree(self.rnd, tree)
        vendor = os.listdir(os.path.join(tree, "opt"))[0]
        image = os.path.join(tree, "opt", vendor, "image", "disk.img")
        os.makedirs(os.path.dirname(image))
        with open(image, "wb") as f:
            f.truncate(self.size)
        return tree

    def __call__(self, work):
        tree, path = self.tree(work), os.path.join(work, "p.deb")
        if self.builder == "dpkg-deb":
            os.makedirs(os.path.join(tree, "DEBIAN"))
            with open(os.path.join(tree, "DEBIAN", "control"), "wb") as f:
                f.write(diffgen_deb.CONTROL)
            subprocess.run(["dpkg-deb", "--root-owner-group", f"-Z{self.compression}", "-b", tree,
                            path], check=True, capture_output=True)
            if self.compression == "none":
                subprocess.run(["fallocate", "--dig-holes", path], check=True)
        else:
            self.tar_built(tree, work, path)
        shutil.rmtree(tree)
        return path

    def tar_built(self, tree, work, path):
        tool, form = self.builder.split("-")
        args = (["tar", "-c", "-f", "-", f"--format={form}", "--sort=name", "--owner=0",
                 "--group=0", "--numeric-owner"] if tool == "gnutar" else
                ["bsdtar", "-c", "-f", "-", "--format", form, "--uid", "0", "--gid", "0"])
        suffix, compressor = COMPRESSORS[self.compression]
        data = os.path.join(work, "data.tar" + suffix)
        with open(data, "wb") as out:
            tar = subprocess.Popen(args + ["-C", tree, "."], stdout=subprocess.PIPE)
            if compressor:
                subprocess.run(compressor, stdin=tar.stdout, stdout=out, check=True)
            else:
                sparse_copy(tar.stdout, out)
            tar.stdout.close()
            if tar.wait() != 0:
                raise RuntimeError(f"{self.builder} failed on a file of {self.size} bytes")
        name, control = diffgen_deb.control()
        with open(os.path.join(work, name), "wb") as f:
            f.write(control)
        with open(os.path.join(work, "debian-binary"), "wb") as f:
            f.write(b"2.0\n")
        ar_sparse(path, [("debian-binary", os.path.join(work, "debian-binary")),
                         (name, os.path.join(work, name)), ("data.tar" + suffix, data)])
        os.remove(data)


def generate(rnd):
    """(a LargeDeb, its feature, its size)."""
    size_class = rnd.choice(drawn)
    size = rnd.choice(SIZE_CLASSES[size_class])
    builder = rnd.choice(BUILDERS)
    compression = rnd.choice(COMPRESSIONS[size_class])
    return LargeDeb(rnd, size, builder, compression), \
        f"sparse-{size_class}-{builder}-{compression}", str(size)
