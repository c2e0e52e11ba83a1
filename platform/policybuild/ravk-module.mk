# Common part of the platform's policy makefiles: builds the policy modules
# whose sources (*.te, *.fc) lie in the current directory with Debian's
# policy development Makefile (selinux-policy-dev) and the platform's own
# base-policy interfaces (ravk_base.if beside this file), then checks that
# the modules link and expand with the platform's base policy.
#
# Run as "make -f <platform makefile>" in the module's directory; the default
# goal builds <module>.pp for every <module>.te there and fails when one of
# them could not be installed.

RAVK_POLICY_DIR := $(dir $(lastword $(MAKEFILE_LIST)))
RAVK_MODULES := $(patsubst %.te,%.pp,$(sort $(wildcard *.te)))

# The platform's base policy: Debian's base module and the platform base
# module, which is installed beside these makefiles. Only the build of the
# platform base module itself sets RAVK_BASE_MODULE (empty) on the command
# line; the environment cannot switch the check off.
RAVK_DEBIAN_BASE := /usr/share/selinux/default/base.pp.bz2

# The platform's installed policy's file contexts, by which the platform
# labels its files, and the check of a module's paths against them
# (ravk-fccheck beside these makefiles).
RAVK_PLATFORM_FILE_CONTEXTS := @RAVK_PLATFORM_FILE_CONTEXTS@
RAVK_FCCHECK := $(RAVK_POLICY_DIR)ravk-fccheck
ifneq ($(origin RAVK_BASE_MODULE),command line)
RAVK_BASE_MODULE := $(RAVK_POLICY_DIR)ravkbase.pp
endif

# Debian's base module decompressed, kept beside these makefiles: the name
# carries the compressed file's identity (device, inode, size, times), so an
# upgraded base policy gets a copy of its own. Written under a temporary name
# and renamed, so a concurrent build sees the whole copy or none.
RAVK_BASE_CACHE := $(RAVK_POLICY_DIR)base-cache/
RAVK_DEBIAN_BASE_PP := $(RAVK_BASE_CACHE)base-$(shell stat -Lc %d-%i-%s-%Y-%Z '$(RAVK_DEBIAN_BASE)').pp

$(RAVK_DEBIAN_BASE_PP):
	@mkdir -p '$(RAVK_BASE_CACHE)'
	@set -e; t=$$(mktemp '$@.XXXXXX'); trap 'rm -f "$$t"' EXIT; \
	bunzip2 -c '$(RAVK_DEBIAN_BASE)' > "$$t"; chmod 644 "$$t"; mv -f "$$t" '$@'

# Debian's Makefile reads NAME and TYPE from the environment and from
# /etc/selinux/config; the platform's modules are always MCS modules built
# against the headers of the default policy.
override NAME := default
override TYPE := mcs

# Sub-directories of the module's directory are not policy layers: their
# files take no part in the build.
override local_layers :=

.DEFAULT_GOAL := modules
.PHONY: modules
modules: $(RAVK_MODULES) $(RAVK_DEBIAN_BASE_PP)
ifeq ($(RAVK_MODULES),)
	@echo "no policy module source (*.te) in $(CURDIR)" >&2; exit 1
else
	@# Linked and expanded in a private temporary folder: a module whose
	@# requirements the base policy does not meet, or that breaks one of its
	@# neverallow rules, fails here and not on the target machine. The
	@# system's policy store is never touched. Then each module's file
	@# contexts as the installer takes them: checked against the expanded
	@# policy (types, contexts, regular expressions), and in the CIL form
	@# the installer converts a module to, where a path is one
	@# double-quoted string. Last, no path of the module may be one to
	@# which the platform's policy gives a type of its own: what the
	@# platform would give any newcomer in that folder, or one of the
	@# types the module declares (its CIL form tells them), may become
	@# the product's; what it already gave to the system or other
	@# software may not.
	@# A module that does not link still has its paths checked, so that
	@# one refusal names every cause; when the check cannot run, it says so.
	@set -e; t=$$(mktemp -d); trap 'rm -rf "$$t"' EXIT; \
	unchecked() { \
	  echo "$${1%.pp}: @RAVK_UNCHECKED_PATHS@" >&2; \
	}; \
	fccheck() { \
	  s=0; '$(RAVK_FCCHECK)' '$(RAVK_PLATFORM_FILE_CONTEXTS)' "$${1%.pp}" "$$t/fc" "$$t/fc.cil" >&2 || s=$$?; \
	  if [ $$s -gt 1 ]; then unchecked "$$1"; fi; \
	  return $$s; \
	}; \
	if ! semodule_link -o "$$t/linked.lnk" '$(RAVK_DEBIAN_BASE_PP)' $(RAVK_BASE_MODULE) $(RAVK_MODULES) \
	     > "$$t/check.log" 2>&1 || \
	   ! semodule_expand "$$t/linked.lnk" "$$t/policy.bin" >> "$$t/check.log" 2>&1; then \
	  cat "$$t/check.log" >&2; \
	  echo "$(RAVK_MODULES): does not link with the platform base policy" >&2; \
	  for m in $(RAVK_MODULES); do \
	    if semodule_unpackage "$$m" "$$t/fc.mod" "$$t/fc" > "$$t/check.log" 2>&1 && \
	       /usr/libexec/selinux/hll/pp "$$m" "$$t/fc.cil" >> "$$t/check.log" 2>&1; then \
	      fccheck "$$m" || :; \
	    else \
	      cat "$$t/check.log" >&2; unchecked "$$m"; \
	    fi; \
	  done; \
	  exit 1; \
	fi; \
	for m in $(RAVK_MODULES); do \
	  if ! { semodule_unpackage "$$m" "$$t/fc.mod" "$$t/fc" && \
	         setfiles -c "$$t/policy.bin" "$$t/fc" && \
	         /usr/libexec/selinux/hll/pp "$$m" "$$t/fc.cil" && \
	         ! grep '^(filecon ' "$$t/fc.cil" | grep -v '^(filecon "[^"]*" [^"]*$$'; } \
	       > "$$t/check.log" 2>&1; then \
	    cat "$$t/check.log" >&2; \
	    echo "$$m: its file contexts would not install" >&2; exit 1; \
	  fi; \
	  fccheck "$$m" || exit 1; \
	done
endif

include /usr/share/selinux/devel/Makefile

# The platform interfaces join the reference policy's interfaces.
tmp/all_interfaces.conf: $(RAVK_POLICY_DIR)ravk_base.if
