"""The build backend of the Python module pushplan: build_wheel configures the
repository with CMake for the interpreter that runs it, builds the module
target alone and packs the extension into a wheel. It needs CMake, a C++20
compiler and pybind11's CMake package (Debian's pybind11-dev), and nothing
from the Python package index. PUSHPLAN_JOBS sets the parallel jobs."""
import base64
import hashlib
import os
import pathlib
import shutil
import subprocess
import sys
import sysconfig
import tempfile
import zipfile

NAME = "pushplan"
VERSION = "0.1.0"
ROOT = pathlib.Path(__file__).resolve().parent.parent
DIST_INFO = "%s-%s.dist-info" % (NAME, VERSION)


class UnsupportedOperation(Exception):
    pass


def _tag():
    python = "cp%d%d" % sys.version_info[:2]
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    return "%s-%s-%s" % (python, python, platform)


def _metadata_files():
    metadata = ("Metadata-Version: 2.1\nName: %s\nVersion: %s\n"
                "Summary: Plans robots pushing packages on grid maps, and checks plans\n"
                "Requires-Python: >=3.11\n") % (NAME, VERSION)
    wheel = "Wheel-Version: 1.0\nGenerator: pushplan_build\nRoot-Is-Purelib: false\nTag: %s\n" % _tag()
    return {DIST_INFO + "/METADATA": metadata.encode(), DIST_INFO + "/WHEEL": wheel.encode()}


def _build_module(build_dir):
    generator = ["-G", "Ninja"] if shutil.which("ninja") else []
    subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build_dir), *generator, "-DCMAKE_BUILD_TYPE=Release",
                    "-DPUSHPLAN_TESTS=OFF", "-DPUSHPLAN_PYTHON=ON",
                    "-DPUSHPLAN_PYTHON_EXECUTABLE=" + sys.executable], check=True, stdout=sys.stderr)
    jobs = os.environ.get("PUSHPLAN_JOBS", str(os.cpu_count() or 1))
    subprocess.run(["cmake", "--build", str(build_dir), "--target", "pushplan_python", "-j", jobs], check=True,
                   stdout=sys.stderr)
    return build_dir / "python" / (NAME + sysconfig.get_config_var("EXT_SUFFIX"))


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return "%s,sha256=%s,%d\n" % (name, digest, len(data))


def get_requires_for_build_wheel(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    for name, data in _metadata_files().items():
        path = pathlib.Path(metadata_directory) / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    return DIST_INFO


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    with tempfile.TemporaryDirectory(prefix="pushplan-build-") as scratch:
        module = _build_module(pathlib.Path(scratch))
        files = {module.name: module.read_bytes(), **_metadata_files()}
    wheel_name = "%s-%s-%s.whl" % (NAME, VERSION, _tag())
    record = "".join(_record_line(name, data) for name, data in files.items()) + DIST_INFO + "/RECORD,,\n"
    with zipfile.ZipFile(pathlib.Path(wheel_directory) / wheel_name, "w", zipfile.ZIP_DEFLATED) as wheel:
        for name, data in files.items():
            wheel.writestr(name, data)
        wheel.writestr(DIST_INFO + "/RECORD", record)
    return wheel_name


def build_sdist(sdist_directory, config_settings=None):
    raise UnsupportedOperation("the module is built from the whole repository; install it from a clone")
