// What the tool knows of the file-system hierarchy: the places that belong
// to the system or to every package, never to one product. The package
// reader's installation directories and the backup-path check both judge
// paths by it.
#pragma once

#include <string>

namespace interfaces::detail {

// A standard directory of the hierarchy (FHS 3.0 with the usual Debian and
// rpm additions): "/", /usr, /usr/lib, /usr/share/doc, /etc, /etc/default,
// /var/lib, /opt ..., or a place that packages of many products fill side by
// side (/usr/include/<triplet>, /usr/lib/<triplet>/cmake, /usr/share/vim,
// /usr/share/bug ...). Only the directory itself is meant: what lies inside
// may be one product's. `dir` is absolute, normalised, without a final "/".
bool isStandardDirectory(const std::string &dir);

// `dir` is one of the places where every package registers files with the
// system, or the top of the kernel's or the running system's tree (exactly
// that directory; see inSharedTree for what lies inside).
bool isSharedTree(const std::string &dir);

// `dir` is the module tree of a language whose packages share one namespace
// (/usr/share/perl5, /usr/lib/<triplet>/perl5, /usr/share/php,
// /usr/share/maven-repo, /usr/lib/ruby/vendor_ruby, /usr/share/cargo/registry
// ...): the folders in it are namespaces, never one product's (exactly that
// directory).
bool isNamespaceTree(const std::string &dir);

// `dir` is, or lies inside, a place where every package registers files with
// the system (manual pages, translations, icons, service units, pkg-config
// files, build-id links ...), or inside the kernel's and the running
// system's trees (/proc, /sys, /dev, /run): nothing there is one product's.
bool inSharedTree(const std::string &dir);

// A directory whose subdirectories are each one product's: /opt and /srv.
bool isVendorTree(const std::string &dir);

} // namespace interfaces::detail
