"""Builds one package per case of softdir-cases.json (argv[1]) into the folder
argv[2]: softdir-<package>.deb with dpkg-deb, softdir-<package>.rpm with
rpmbuild, as a subpackage of its source package so that SOURCERPM names it.
Entries ending in "/" are directories; every other entry is a small file."""
import json
import os
import subprocess
import sys

CASES, OUT = sys.argv[1], os.path.realpath(sys.argv[2])
BUILD_RPM = os.path.join(os.path.dirname(os.path.realpath(__file__)), "../../../support/build_rpm.py")


def tree(root, entries):
    for entry in entries:
        path = root + entry
        if entry.endswith("/"):
            os.makedirs(path, exist_ok=True)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write("x\n")


def deb(case, root):
    os.makedirs(root + "/DEBIAN")
    source = f"Source: {case['source']}\n" if case["source"] else ""
    with open(root + "/DEBIAN/control", "w") as f:
        f.write(f"Package: {case['package']}\n{source}Version: 1.0-1\nArchitecture: all\n"
                "Maintainer: Tests <tests@example.org>\nDescription: softdir case\n")
    subprocess.run(["dpkg-deb", "--root-owner-group", "-Zgzip", "--build", root,
                    f"{OUT}/softdir-{case['package']}.deb"], check=True, stdout=subprocess.DEVNULL)


def rpm(case, root):
    suffix = case["package"][len(case["source"]) + 1:]
    files = [("%dir " + e[:-1]) if e.endswith("/") else e for e in case["entries"]]
    subprocess.run(["/usr/bin/python3", BUILD_RPM, "--root", root, "--name", case["source"],
                    "--version", "1.0", "--release", "1", "--summary", "softdir case",
                    "--arch", "noarch", "--subpackage", suffix,
                    "--out", f"{OUT}/softdir-{case['package']}.rpm", *files], check=True)


for case in json.load(open(CASES)):
    root = f"{OUT}/tree-{case['package']}"
    tree(root, case["entries"])
    (deb if case["format"] == "deb" else rpm)(case, root)
    subprocess.run(["rm", "-rf", root], check=True)
