"""Builds one binary .rpm with rpmbuild from a prepared file tree: the one
writer of rpm build recipes for the test fixtures and the benchmark packages.

build_rpm.py --name N --version V --release R --summary S --root DIR
             [--description D] [--arch x86_64|noarch] [--subpackage SUFFIX]
             [--payload w6.xzdio] --out FILE.rpm  FILES-LINE ...

The tree under --root is the package's content (a DEBIAN folder in it is
left out); each FILES-LINE is one line of the %files list ("/opt/x",
"%dir /var/lib/x"). With --subpackage the built package is N-SUFFIX, a
subpackage of the source package N, so that its SOURCERPM names N."""
import argparse
import glob
import os
import shutil
import subprocess
import tempfile

parser = argparse.ArgumentParser()
for option in ("name", "version", "release", "summary", "root", "out"):
    parser.add_argument("--" + option, required=True)
parser.add_argument("--description")
parser.add_argument("--arch", default="x86_64")
parser.add_argument("--subpackage")
parser.add_argument("--payload")
parser.add_argument("files", nargs="+")
args = parser.parse_args()

description = args.description or args.summary
sub = f" {args.subpackage}" if args.subpackage else ""
subpackage = (f"%package{sub}\nSummary: {args.summary}\n%description{sub}\n{description}\n"
              if args.subpackage else "")
payload = f"%define _binary_payload {args.payload}\n" if args.payload else ""
recipe = f"""Name: {args.name}
Version: {args.version}
Release: {args.release}
Summary: {args.summary}
License: none
BuildArch: {args.arch}
AutoReqProv: no
%define debug_package %{{nil}}
%define __os_install_post %{{nil}}
%define _build_id_links none
{payload}%description
{description}
{subpackage}%install
cp -a {os.path.realpath(args.root)}/. %{{buildroot}}/
rm -rf %{{buildroot}}/DEBIAN
%files{sub}
""" + "\n".join(args.files) + "\n"

top = tempfile.mkdtemp(prefix="rpmtop-", dir=os.path.dirname(os.path.realpath(args.out)))
try:
    os.makedirs(top + "/SPECS")
    with open(top + "/SPECS/package.rpmspec", "w") as f:
        f.write(recipe)
    subprocess.run(["rpmbuild", "--quiet", "-bb", "--nodeps", "--define", f"_topdir {top}",
                    "--define", f"_rpmdir {top}/out", "--define", "__spec_install_post %{nil}",
                    top + "/SPECS/package.rpmspec"], check=True, stdout=subprocess.DEVNULL)
    built = glob.glob(top + "/out/*/*.rpm")
    if len(built) != 1:
        raise SystemExit(f"rpmbuild made {len(built)} packages, not one")
    os.replace(built[0], args.out)
finally:
    shutil.rmtree(top)
