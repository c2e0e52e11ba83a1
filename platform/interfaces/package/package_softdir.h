// The package's own installation directories (`softdir_t`).
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace interfaces::detail {

// Collects the installation directories of a package from its entries.
//
// Rule: each directory that is one of the package's entries or holds one is
// walked from the top down; the first directory on that walk that is the
// product's own is offered, and the walk stops there. A directory is the
// product's own when
//   - it sits directly in a vendor tree (/opt/<x>, /srv/<x>), or
//   - its name relates to one of the names the product goes by
//     (NameForms): /etc/<x>, /var/lib/<x>, /var/log/<x>, /usr/lib/<x>,
//     /usr/share/<x>, /usr/libexec/<x>, /usr/share/doc/<x>,
//     /usr/lib/<triplet>/cmake/<x> ..., or
//   - it sits directly in a tree of private state (/etc, /var/lib, /var/log,
//     /var/cache, /var/spool) and its whole name is the product's name as
//     the first words of the package's name give it when they begin with
//     its source package's name (bacula-fd from bacula, zabbix-proxy-pgsql
//     from zabbix: /etc/bacula, /var/log/zabbix-proxy; not cups-browsed
//     from cups-filters: /etc/cups), unless a family word stands first: a
//     product split into packages keeps its
//     configuration and state under its own name, while its program and
//     data trees (/usr/lib/<x>, /usr/share/<x>) are what packages named
//     alike add to,
// and it is not a standard directory, lies in no shared tree and holds no
// shared or namespace tree (/usr/share/cargo holds the crates' registry;
// fs_places.h).
// The names a product goes by are the binary package's own name and, for a
// package that installs a service (a systemd service unit, an init script
// or a runit service), the names under which that service runs on the
// system: the source package it is built from (bacula of bacula-fd,
// tinyssh of tinysshd), the product's name at the end of a source named
// after its project first (ganesha of nfs-ganesha, compute-tools of
// open-infrastructure-compute-tools), its services (mysql.service of
// mariadb-server, srp_daemon.service of srptools) and its daemons, the
// programs it installs in /usr/sbin or /sbin (iked of openiked); a
// daemon's "d" may end one name and not the other (slurmd: /etc/slurm;
// bolt: /var/lib/boltd). A package that runs no service (a library, a
// client, an add-on) goes by its own name alone: the directories named
// after its source are those of the product it serves or belongs to,
// which other software extends (postgresql, qemu, gcc).
// The walk passes standard directories and directories that are neither
// (/usr/share/vim, /usr/lib/<triplet>/cmake, /usr/share/bug); it ends without
// an offer at a shared tree (/usr/share/man, /usr/lib/systemd, /run ...), at
// a language's module tree or a header tree, whose folders are namespaces
// that any package extends (/usr/share/perl5, /usr/share/php, any folder
// named include: /usr/include, /usr/lib/llvm-16/include ...), or at the
// directory's own end. So a directory that other software also fills is never offered on the
// strength of its place alone: only its name, or a vendor tree, makes it the
// product's.
// A drop-in folder that the product lays out in its own tree
// (/etc/<x>/conf.d) holds configuration for that product, whoever drops it
// there, so the tree stays the product's, as reference policies label it.
//
// Each directory is offered once, in the order in which the package first
// names it. A package whose files all lie in standard places, shared trees
// or directories named after other software has none.
class SoftdirCollector {
public:
    // `path` is absolute and normalised; `isDirectory` tells whether the
    // entry itself is a directory.
    void note(const std::string &path, bool isDirectory);

    // The offers for the binary package named `packageName`, built from the
    // source package `sourceName` ("" when the package does not say).
    std::vector<std::string> directories(std::string_view packageName,
                                         std::string_view sourceName) const;

private:
    // Directories that are entries or hold one, in first-seen order.
    std::unordered_set<std::string> seen_;
    std::vector<const std::string *> dirs_; // into seen_
    const std::string *lastDir_ = nullptr;  // the last one noted, into seen_
    // The names of the services and of the system programs the package
    // installs.
    std::vector<std::string> services_, programs_;
};

// Whether directory name `dirName` relates to the package. Names are
// compared without case and without the characters that are neither letters
// nor digits ("acme-guard", "Acme_Guard" and "acmeguard" are one name). The
// package's forms are its name and its stem: the name without the family
// words packaging conventions put before a product (python3-, ruby-, elpa-,
// r-cran-, open- ...) and the part and role words after it (-dev, -common,
// -doc, -data, -server, -client, -cli, -core ...), each also without a
// leading "lib" and without a trailing version (libacme2 gives acme). A
// package named for its role in a product (acme-dhcp4-server) has the
// product's name, its first word, as a form too, unless a family word
// stands first. A family word is never a form of its own: /usr/lib/ruby,
// /usr/share/octave, /usr/share/python3 are the trees of a whole family of
// add-on packages, not of the package that is named like the family. The
// directory name relates when it, or it without a trailing version, or the
// words before its first separator or before its version
// (acme-2.0.dist-info, acme_int64), is one of these forms. The software name
// (the package name with "_" for other characters) is the package name under
// this comparison.
bool relatedName(std::string_view dirName, std::string_view packageName);

} // namespace interfaces::detail
