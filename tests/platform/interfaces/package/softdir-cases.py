"""Builds one package per case of softdir-cases.json (argv[1]) into the folder
argv[2]: softdir-<package>.deb with dpkg-deb, softdir-<package>.rpm with
rpmbuild, as a subpackage of its source package so that SOURCERPM names it.
Entries ending in "/" are directories; every other entry is a small file."""
import json
import os
import subprocess
import sys

CASES, OUT = sys.argv[1], os.path.realpath(sys.argv[2])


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
    top = f"{OUT}/rpmtop-{case['package']}"
    suffix = case["package"][len(case["source"]) + 1:]
    files = "\n".join(("%dir " + e[:-1]) if e.endswith("/") else e for e in case["entries"])
    spec = f"""Name: {case['source']}
Version: 1.0
Release: 1
Summary: softdir case
License: none
BuildArch: noarch
AutoReqProv: no
%define debug_package %{{nil}}
%define __os_install_post %{{nil}}
%define _build_id_links none
%description
softdir case
%package {suffix}
Summary: softdir case
%description {suffix}
softdir case
%install
cp -a {root}/. %{{buildroot}}/
%files {suffix}
{files}
"""
    os.makedirs(top + "/SPECS")
    with open(top + "/SPECS/case.spec", "w") as f:
        f.write(spec)
    subprocess.run(["rpmbuild", "--quiet", "-bb", "--nodeps", "--define", f"_topdir {top}",
                    "--define", f"_rpmdir {top}/out", "--define", "__spec_install_post %{nil}",
                    top + "/SPECS/case.spec"], check=True, stdout=subprocess.DEVNULL)
    built = os.listdir(top + "/out/noarch")
    os.rename(f"{top}/out/noarch/{built[0]}", f"{OUT}/softdir-{case['package']}.rpm")
    subprocess.run(["rm", "-rf", top], check=True)


for case in json.load(open(CASES)):
    root = f"{OUT}/tree-{case['package']}"
    tree(root, case["entries"])
    (deb if case["format"] == "deb" else rpm)(case, root)
    subprocess.run(["rm", "-rf", root], check=True)
