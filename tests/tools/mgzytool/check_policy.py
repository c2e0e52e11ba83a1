"""Checks a sensitive-resource catalogue against Debian's base policy.

usage: check_policy.py CATALOGUE.json [BASE.pp.bz2]

Every row must be a six-value row with one of the six kind words, and its
type label and permissions must make an allow rule that links with the base
module of selinux-policy-default and expands into a policy (so types,
classes and permissions exist and no assertion of the base policy breaks).
"""
import bz2
import json
import subprocess
import sys
import tempfile
from pathlib import Path

KIND_CLASS = {
    "文件": "file",
    "目录": "dir",
    "软链接文件": "lnk_file",
    "块设备文件": "blk_file",
    "内存保护": "memprotect",
    "字符文件": "chr_file",
}
PLATFORMS = ["Talvane", "Pellora", "Kestrune", "Kestrune-服务器"]


def rules_of(catalogue):
    """The (class, type, permissions) of every row, and the rows' problems."""
    rules, problems = [], []
    for platform in PLATFORMS:
        if platform not in catalogue:
            problems.append("platform %s is missing" % platform)
            continue
        for row in catalogue[platform]:
            where = "%s row %r" % (platform, row)
            if len(row) != 6 or row[3] != "读写":
                problems.append(where + ": not a six-value row with access 读写")
            elif row[2] not in KIND_CLASS:
                problems.append(where + ": unknown kind %r" % row[2])
            elif not (isinstance(row[1], str) and row[1].startswith("/")):
                problems.append(where + ": the file name is no absolute path")
            elif not (isinstance(row[4], str) and row[4].endswith("_t") and row[5].split()):
                problems.append(where + ": no type label or no permissions")
            else:
                rules.append((KIND_CLASS[row[2]], row[4], row[5].split()))
    return rules, problems


def module_text(rules):
    types = sorted({t for _, t, _ in rules})
    classes = {}
    for cls, _, perms in rules:
        classes.setdefault(cls, set()).update(perms)
    lines = ["module mgzycheck 1.0;", "require {"]
    lines += ["    type %s;" % t for t in types]
    lines += ["    class %s { %s };" % (c, " ".join(sorted(p))) for c, p in sorted(classes.items())]
    lines += ["}", "type mgzycheck_t;"]
    lines += ["allow mgzycheck_t %s:%s { %s };" % (t, c, " ".join(p)) for c, t, p in rules]
    return "\n".join(lines) + "\n"


def main():
    catalogue = json.loads(Path(sys.argv[1]).read_text(encoding="utf-8"))
    base = Path(sys.argv[2] if len(sys.argv) > 2 else "/usr/share/selinux/default/base.pp.bz2")
    rules, problems = rules_of(catalogue)
    for p in problems:
        print(p)
    if problems:
        return 1
    with tempfile.TemporaryDirectory() as work:
        w = Path(work)
        (w / "mgzycheck.te").write_text(module_text(rules), encoding="utf-8")
        (w / "base.pp").write_bytes(bz2.decompress(base.read_bytes()))
        for cmd in (["checkmodule", "-M", "-m", "-o", "mgzycheck.mod", "mgzycheck.te"],
                    ["semodule_package", "-o", "mgzycheck.pp", "-m", "mgzycheck.mod"],
                    ["semodule_link", "-o", "linked.pp", "base.pp", "mgzycheck.pp"],
                    ["semodule_expand", "linked.pp", "policy.bin"]):
            done = subprocess.run(cmd, cwd=work, capture_output=True, text=True)
            if done.returncode != 0:
                print(" ".join(cmd), "failed:\n", done.stdout, done.stderr)
                return 1
    print("%d rows link against %s" % (len(rules), base))
    return 0


if __name__ == "__main__":
    sys.exit(main())
