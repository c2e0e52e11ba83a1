# Common part of the platform's policy makefiles: builds the policy modules
# whose sources (*.te, *.fc) lie in the current directory with Debian's
# policy development Makefile (selinux-policy-dev) and the platform's own
# base-policy interfaces (ravk_base.if beside this file).
#
# Run as "make -f <platform makefile>" in the module's directory; the default
# goal builds <module>.pp for every <module>.te there.

RAVK_POLICY_DIR := $(dir $(lastword $(MAKEFILE_LIST)))
RAVK_MODULES := $(patsubst %.te,%.pp,$(sort $(wildcard *.te)))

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
modules: $(RAVK_MODULES)
ifeq ($(RAVK_MODULES),)
	@echo "no policy module source (*.te) in $(CURDIR)" >&2; exit 1
endif

include /usr/share/selinux/devel/Makefile

# The platform interfaces join the reference policy's interfaces.
tmp/all_interfaces.conf: $(RAVK_POLICY_DIR)ravk_base.if
