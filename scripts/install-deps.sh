#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
set -euo pipefail
APT=(apt-get -o DPkg::Lock::Timeout=600)
export DEBIAN_FRONTEND=noninteractive
"${APT[@]}" update
"${APT[@]}" install -y --no-install-recommends \
  build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev \
  qtbase5-dev qtbase5-dev-tools libqt5test5 \
  libgtest-dev libgmock-dev googletest libbenchmark-dev \
  nlohmann-json3-dev libarchive-dev librpm-dev liblzma-dev libzstd-dev zlib1g-dev libbz2-dev \
  rpm dpkg-dev xz-utils zstd gzip bzip2 file libarchive-tools \
  make m4 checkpolicy semodule-utils selinux-policy-dev selinux-policy-default \
  policycoreutils selinux-utils libselinux1-dev setools \
  python3 python3-openpyxl \
  xvfb xauth fonts-wqy-microhei \
  valgrind time git
