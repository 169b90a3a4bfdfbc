#!/usr/bin/env python3
"""Prints the Debian packages that hold the QML modules the windows need, for the package's
Depends (cmake/KivoPackagingDepends.cmake runs it when cpack builds the package).

The modules are what the QML files import, what those modules import in turn (Qt's
qmlimportscanner walks their qmldir files and QML), the modules named with --also (loaded from
C++, such as the Controls style the windows set), and the modules Qt's own C++ loads at run time
for a module that is used (RUNTIME_IMPORTS). Each module found in the import path is mapped to
the package that owns its qmldir (dpkg -S), so the list follows the QML and cannot drift.

Fails (status 1, one line per module) when a module the windows or a run-time load import
directly is not installed here, or when an installed module's qmldir belongs to no package.
Modules only Qt's own files name and that are not installed here (platform styles of other
systems, imports no window uses) are left out and listed on stderr.

Usage: qml-package-depends.py --scanner QMLIMPORTSCANNER --import-path DIR [--import-path DIR ...]
           --qml DIR [--qml DIR ...] [--own-prefix Kivo.] [--also MODULE ...]
"""

import argparse
import json
import os
import re
import subprocess
import sys

# Modules that Qt's own C++ loads at run time, which no import line shows: the non-native
# dialogs of QtQuick.Dialogs are QML of QtQuick.Dialogs.quickimpl, loaded when the platform
# offers no native dialog.
RUNTIME_IMPORTS = {
    "QtQuick.Dialogs": ["QtQuick.Dialogs.quickimpl"],
}

IMPORT_LINE = re.compile(r"^\s*import\s+([A-Za-z_][\w.]*)", re.MULTILINE)


def direct_imports(folders):
    """The module names the .qml files below `folders` import (not file or directory imports)."""
    names = set()
    for folder in folders:
        for root, _, files in os.walk(folder):
            for name in files:
                if name.endswith(".qml"):
                    with open(os.path.join(root, name), encoding="utf-8") as qml:
                        names.update(IMPORT_LINE.findall(qml.read()))
    return names


def scan(scanner, import_paths, roots):
    """qmlimportscanner's modules for the QML below `roots`: name -> path ("" when not found)."""
    command = [scanner]
    for root in roots:
        command += ["-rootPath", root]
    for path in import_paths:
        command += ["-importPath", path]
    output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    return {
        entry["name"]: entry.get("path", "")
        for entry in json.loads(output)
        if entry.get("type") == "module"
    }


def module_folder(import_paths, name):
    """Where module `name` lives: the first import path that has it (else the first's place)."""
    folders = [os.path.join(path, *name.split(".")) for path in import_paths]
    return next((folder for folder in folders if os.path.isdir(folder)), folders[0])


def owning_package(qmldir):
    """The package whose files hold `qmldir`, or None."""
    result = subprocess.run(["dpkg", "-S", qmldir], capture_output=True, text=True)
    if result.returncode != 0:
        return None
    # "qml6-module-qtquick:amd64: /usr/lib/.../qmldir"; a diversion line would come first.
    for line in result.stdout.splitlines():
        if ": " in line and not line.startswith("diversion"):
            return line.split(": ", 1)[0].split(":")[0]
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scanner", required=True)
    parser.add_argument("--import-path", action="append", required=True)
    parser.add_argument("--qml", action="append", required=True)
    parser.add_argument("--own-prefix", default="Kivo.")
    parser.add_argument("--also", action="append", default=[])
    args = parser.parse_args()

    def ours(name):
        return name.startswith(args.own_prefix)

    roots = list(args.qml)
    required = {name for name in direct_imports(roots) if not ours(name)}
    # Scan; add what C++ loads (--also, and what Qt loads for a module in use) with the imports
    # of its own QML; scan again until nothing new comes in.
    while True:
        modules = scan(args.scanner, args.import_path, roots)
        loaded = list(args.also)
        for name, loads in RUNTIME_IMPORTS.items():
            if name in modules:
                loaded += loads
        new_roots = []
        for name in loaded:
            required.add(name)
            modules.setdefault(name, "")
            folder = module_folder(args.import_path, name)
            if os.path.isdir(folder) and folder not in roots:
                new_roots.append(folder)
        if not new_roots:
            break
        roots += new_roots
        required |= {name for name in direct_imports(new_roots) if not ours(name)}

    packages = set()
    problems = []
    skipped = []
    for name in sorted(modules):
        if ours(name):
            continue
        folder = modules[name] or module_folder(args.import_path, name)
        qmldir = os.path.join(folder, "qmldir")
        if not os.path.isfile(qmldir):
            if name in required:
                problems.append(f"{name}: imported by the windows but not installed here "
                                f"(no {qmldir})")
            else:
                skipped.append(name)
            continue
        package = owning_package(os.path.realpath(qmldir))
        if package is None:
            problems.append(f"{name}: {qmldir} belongs to no installed package")
        else:
            packages.add(package)
    for problem in problems:
        print(f"qml-package-depends: {problem}", file=sys.stderr)
    if problems:
        return 1
    if skipped:
        print("qml-package-depends: left out, not installed and imported by no window: "
              + ", ".join(skipped), file=sys.stderr)
    print(", ".join(sorted(packages)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
