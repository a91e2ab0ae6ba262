#!/usr/bin/env bash
# Installs the Debian packages the tests need beyond a fresh machine of this
# kind: clang's runtime for the fuzz targets, chromium for the viewer test,
# for the Python module pybind11, Python's headers and pytest, and for
# pushplan-campaign and its tests YAML, Dask distributed and matplotlib.
set -euo pipefail

missing=()
[ -e /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a ] ||
  ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || missing+=(libclang-rt-14-dev)
command -v chromium >/dev/null 2>&1 || missing+=(chromium)
[ -e /usr/lib/cmake/pybind11/pybind11Config.cmake ] || missing+=(pybind11-dev)
[ -e /usr/include/python3.11/Python.h ] || missing+=(python3-dev)
/usr/bin/python3 -c "import pytest" >/dev/null 2>&1 || missing+=(python3-pytest)
/usr/bin/python3 -c "import yaml" >/dev/null 2>&1 || missing+=(python3-yaml)
/usr/bin/python3 -c "import distributed" >/dev/null 2>&1 || missing+=(python3-distributed)
/usr/bin/python3 -c "import matplotlib" >/dev/null 2>&1 || missing+=(python3-matplotlib)

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  echo "install-deps: please install: ${missing[*]} (needs root)" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get install -y -q "${missing[@]}" >/dev/null ||
  { "${as_root[@]}" apt-get update -q >/dev/null && "${as_root[@]}" apt-get install -y -q "${missing[@]}" >/dev/null; }
