#!/usr/bin/env python3
"""Checks that every visible text of Kivo has a finished German translation.

It runs lupdate exactly as the update_translations target does (the same project description,
generated the same way, and the same options) but into a temporary copy of the catalogue, and
fails, naming each text, when
  - lupdate warns: it then cannot tell a text's context (a class it cannot resolve, say), so the
    catalogue would hold the text under a context Qt never looks up at run time;
  - a text has no finished translation: new in the sources, marked unfinished, or empty;
  - the catalogue holds a text no source has any more (running the target would drop it);
  - a translation's placeholders (%1, %L1, %n) differ from its source's;
  - a translation of three or more words repeats its English source;
  - the catalogue differs in any other way from what the target would write;
  - a visible text in the windows' or the tray's code is a bare literal that no tr()/qsTr()
    reaches (text: "…", setWindowTitle(QStringLiteral("…")), …), unless the exception list
    (kept-in-english.txt beside the catalogue) names it with its reason;
  - a desktop entry's or a polkit policy's visible text has no German variant.

Usage: check-translations.py --cmake CMAKE --lupdate LUPDATE --project-script SCRIPT
           --project-in FILE --catalogue TS --exceptions TXT [--desktop-entry FILE]...
           [--polkit-policy FILE]... [-- LUPDATE_OPTIONS...]
Exit status: 0 when everything holds, 1 with one line per finding, 2 when it cannot run.
"""

import argparse
import collections
import difflib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

# lupdate's own progress lines; any other line it prints is a warning.
LUPDATE_INFO = re.compile(
    r"^(Updating '|Scanning directory|\s+(Found \d+|Removed \d+|Kept \d+|"
    r"Same-text heuristic|Similar-text heuristic|Number heuristic|Generated \d+|Ignored \d+))")

PLACEHOLDER = re.compile(r"%L?(?:\d{1,2}|n)")

# Where a bare literal would be shown to the user.
QML_TEXT_PROPERTY = re.compile(
    r"(?<![\w.])(?:text|title|subtitle|caption|heading|label|description|placeholderText|"
    r"accessibleName|Accessible\.name|Accessible\.description|ToolTip\.text)\s*:\s*(.*)$")
QML_STRING = re.compile(r"\"((?:[^\"\\]|\\.)*)\"|'((?:[^'\\]|\\.)*)'")
QML_TRANSLATING_CALL = re.compile(r"(qsTr|qsTrId|qsTranslate)\s*\(\s*(\"(?:[^\"\\]|\\.)*\"\s*,\s*)?$")

CPP_TEXT_CALL = re.compile(
    r"\b(setWindowTitle|setText|setToolTip|setTitle|setAccessibleName|setAccessibleDescription|"
    r"setPlaceholderText|setInformativeText|setDetailedText|setStatusTip|setWhatsThis|"
    r"setLabelText|addButton|addAction|addMenu|showMessage|new\s+Q(?:Label|PushButton|CheckBox|"
    r"RadioButton|GroupBox|Action|Menu))\s*\(\s*(?:QStringLiteral|QString|QLatin1String|"
    r"QString::fromUtf8|QString::fromLatin1|u8)?\s*\(?\s*\"((?:[^\"\\]|\\.)*)\"")

# A desktop entry's keys the desktop shows to the user (localestring keys).
DESKTOP_SHOWN_KEYS = ("Name", "GenericName", "Comment", "Keywords")


def fail_to_run(message):
    print(f"check-translations: {message}", file=sys.stderr)
    sys.exit(2)


def has_letter(text):
    return any(c.isalpha() for c in text)


def word_count(text):
    return sum(1 for word in text.split() if has_letter(word))


# --- the catalogue ------------------------------------------------------------------------------

Message = collections.namedtuple("Message", "context source comment forms finished numerus")


def read_catalogue(path):
    """The catalogue's messages by (context, source, comment)."""
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError) as error:
        fail_to_run(f"cannot read {path}: {error}")
    messages = {}
    for context in root.iter("context"):
        name = context.findtext("name", "")
        for message in context.iter("message"):
            source = message.findtext("source", "")
            comment = message.findtext("comment", "")
            translation = message.find("translation")
            numerus = message.get("numerus") == "yes"
            if translation is None:
                forms, kind = [], "unfinished"
            else:
                kind = translation.get("type", "")
                if numerus:
                    forms = [form.text or "" for form in translation.iter("numerusform")]
                else:
                    forms = [translation.text or ""]
            finished = kind == "" and bool(forms) and all(form.strip() for form in forms)
            messages[(name, source, comment)] = Message(name, source, comment, forms, finished,
                                                        numerus)
    return messages


def shown(context, source):
    one_line = source.replace("\n", "\\n")
    if len(one_line) > 90:
        one_line = one_line[:87] + "…"
    return f"[{context}] \"{one_line}\""


def check_messages(committed, updated, catalogue_name, exceptions, used_exceptions):
    findings = []
    for key, message in sorted(updated.items()):
        where = shown(message.context, message.source)
        if key not in committed:
            findings.append(f"{catalogue_name}: {where}: new text with no German translation")
            continue
        if not message.finished:
            findings.append(f"{catalogue_name}: {where}: translation unfinished or empty")
            continue
        expected = collections.Counter(PLACEHOLDER.findall(message.source))
        for form in message.forms:
            found = collections.Counter(PLACEHOLDER.findall(form))
            if found != expected:
                findings.append(
                    f"{catalogue_name}: {where}: placeholders {sorted(found.elements())} in the "
                    f"translation, {sorted(expected.elements())} in the source")
            if form == message.source and word_count(message.source) >= 3:
                if message.source in exceptions:
                    used_exceptions.add(message.source)
                else:
                    findings.append(f"{catalogue_name}: {where}: the translation repeats the "
                                    "English source")
    for key, message in sorted(committed.items()):
        if key not in updated:
            findings.append(f"{catalogue_name}: {shown(message.context, message.source)}: no "
                            "source has this text any more (update_translations drops it)")
    return findings


# --- lupdate ------------------------------------------------------------------------------------

def run_lupdate(arguments, scratch):
    """Runs lupdate into a copy of the catalogue; returns (copy's path, warnings)."""
    copy = os.path.join(scratch, os.path.basename(arguments.catalogue))
    shutil.copyfile(arguments.catalogue, copy)
    project = os.path.join(scratch, "project.json")
    generate = subprocess.run(
        [arguments.cmake, f"-DIN_FILE={arguments.project_in}", f"-DOUT_FILE={project}", "-P",
         arguments.project_script], capture_output=True, text=True)
    if generate.returncode != 0:
        fail_to_run(f"cannot generate the lupdate project: {generate.stderr.strip()}")
    with open(project, encoding="utf-8") as file:
        description = json.load(file)
    targets = [os.path.realpath(path) for path in description.get("translations", [])]
    if os.path.realpath(arguments.catalogue) not in targets:
        fail_to_run(f"the lupdate project does not write {arguments.catalogue}: {targets}")
    description["translations"] = [copy]
    with open(project, "w", encoding="utf-8") as file:
        json.dump(description, file)
    run = subprocess.run([arguments.lupdate, "-project", project] + arguments.lupdate_options,
                         capture_output=True, text=True)
    if run.returncode != 0:
        fail_to_run(f"lupdate failed ({run.returncode}): {run.stderr.strip()}")
    warnings = [line for line in (run.stdout + run.stderr).splitlines()
                if line.strip() and not LUPDATE_INFO.match(line)]
    return copy, warnings, description.get("sources", [])


# --- bare literals in the code ------------------------------------------------------------------

def own_value(expression):
    """The binding's own expression: up to a comment, or a ',', '}' or ';' outside brackets and
    strings (an object literal's next key is not this key's value)."""
    depth = 0
    quote = None
    index = 0
    while index < len(expression):
        c = expression[index]
        if quote:
            if c == "\\":
                index += 1
            elif c == quote:
                quote = None
        elif c in "\"'`":
            quote = c
        elif expression.startswith("//", index):
            break
        elif c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                break
            depth -= 1
        elif c in ",;" and depth == 0:
            break
        index += 1
    return expression[:index]


def qml_literals(path, text):
    found = []
    for number, line in enumerate(text.splitlines(), 1):
        if line.lstrip().startswith("//"):
            continue
        match = QML_TEXT_PROPERTY.search(line)
        if not match:
            continue
        expression = own_value(match.group(1))
        for literal in QML_STRING.finditer(expression):
            value = literal.group(1) if literal.group(1) is not None else literal.group(2)
            if not has_letter(value):
                continue
            if QML_TRANSLATING_CALL.search(expression[:literal.start()]):
                continue
            found.append((path, number, value))
    return found


def cpp_literals(path, text):
    found = []
    for match in CPP_TEXT_CALL.finditer(text):
        value = match.group(2)
        if has_letter(value):
            found.append((path, text.count("\n", 0, match.start()) + 1, value))
    return found


def check_literals(sources, exceptions, used_exceptions, root):
    findings = []
    for path in sources:
        try:
            with open(path, encoding="utf-8") as file:
                text = file.read()
        except OSError as error:
            fail_to_run(f"cannot read {path}: {error}")
        scan = qml_literals if path.endswith(".qml") else cpp_literals
        for where, line, value in scan(path, text):
            if value in exceptions:
                used_exceptions.add(value)
                continue
            findings.append(f"{os.path.relpath(where, root)}:{line}: \"{value}\" is shown but "
                            "not translated (wrap it in tr()/qsTr(), or list it with its reason "
                            "in kept-in-english.txt)")
    return findings


def read_exceptions(path):
    exceptions = {}
    findings = []
    with open(path, encoding="utf-8") as file:
        for number, line in enumerate(file, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            match = re.match(r'^"((?:[^"\\]|\\.)*)"\s+(\S.*)$', line)
            if not match:
                findings.append(f"{os.path.basename(path)}:{number}: not '\"TEXT\" reason'")
                continue
            exceptions[match.group(1)] = match.group(2)
    return exceptions, findings


# --- desktop entries and polkit policies --------------------------------------------------------

def check_desktop_entry(path, root, exceptions, used_exceptions):
    findings = []
    group = None
    keys = {}
    values = {}
    with open(path, encoding="utf-8") as file:
        for line in file:
            line = line.strip()
            if line.startswith("["):
                group = line
                continue
            if "=" in line and not line.startswith("#"):
                key, value = (part.strip() for part in line.split("=", 1))
                keys.setdefault(group, set()).add(key)
                values[(group, key)] = value
    for group_name, present in keys.items():
        for key in DESKTOP_SHOWN_KEYS:
            if key not in present or f"{key}[de]" in present:
                continue
            if values[(group_name, key)] in exceptions:
                used_exceptions.add(values[(group_name, key)])
            else:
                findings.append(f"{os.path.relpath(path, root)}: {group_name} {key} has no "
                                f"{key}[de]")
    return findings


def check_polkit_policy(path, root):
    findings = []
    lang = "{http://www.w3.org/XML/1998/namespace}lang"
    try:
        policy = ET.parse(path).getroot()
    except (OSError, ET.ParseError) as error:
        fail_to_run(f"cannot read {path}: {error}")
    for action in policy.iter("action"):
        for element in ("description", "message"):
            variants = action.findall(element)
            if variants and not any(v.get(lang) == "de" for v in variants):
                findings.append(f"{os.path.relpath(path, root)}: {action.get('id')} <{element}> "
                                "has no xml:lang=\"de\" variant")
    return findings


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--lupdate", required=True)
    parser.add_argument("--project-script", required=True,
                        help="Qt's GenerateLUpdateProject.cmake")
    parser.add_argument("--project-in", required=True,
                        help="the target's generated .lupdate/<target>_project.cmake")
    parser.add_argument("--catalogue", required=True)
    parser.add_argument("--exceptions", required=True)
    parser.add_argument("--desktop-entry", action="append", default=[])
    parser.add_argument("--polkit-policy", action="append", default=[])
    parser.add_argument("--source-root", default=os.getcwd())
    parser.add_argument("lupdate_options", nargs="*")
    arguments = parser.parse_args()
    root = arguments.source_root

    exceptions, findings = read_exceptions(arguments.exceptions)
    used_exceptions = set()
    with tempfile.TemporaryDirectory(prefix="kivo-translations-") as scratch:
        copy, warnings, sources = run_lupdate(arguments, scratch)
        findings += [f"lupdate: {line.strip()}" for line in warnings]
        committed = read_catalogue(arguments.catalogue)
        updated = read_catalogue(copy)
        name = os.path.basename(arguments.catalogue)
        message_findings = check_messages(committed, updated, name, exceptions, used_exceptions)
        findings += message_findings
        with open(arguments.catalogue, encoding="utf-8") as file:
            before = file.read()
        with open(copy, encoding="utf-8") as file:
            after = file.read()
        if not message_findings and before != after:
            diff = list(difflib.unified_diff(before.splitlines(), after.splitlines(),
                                             name, "update_translations", lineterm="", n=1))
            findings.append(f"{name}: not in the form update_translations writes (order, "
                            "comments or layout); run the target. First differences:")
            findings += ["    " + line for line in diff[:30]]
    findings += check_literals(sources, exceptions, used_exceptions, root)
    for path in arguments.desktop_entry:
        findings += check_desktop_entry(path, root, exceptions, used_exceptions)
    for path in arguments.polkit_policy:
        findings += check_polkit_policy(path, root)
    for text in sorted(set(exceptions) - used_exceptions):
        findings.append(f"kept-in-english.txt: \"{text}\" is no longer shown anywhere; drop it")

    for line in findings:
        print(line)
    translated = sum(1 for message in committed.values() if message.finished)
    if findings:
        print(f"check-translations: {len(findings)} finding(s); {translated} of "
              f"{len(updated)} texts translated. Refresh the catalogue with "
              "`cmake --build --preset release --target update_translations`, translate what "
              "it marks unfinished, and run this check again.")
        return 1
    print(f"check-translations: all {len(updated)} texts translated, "
          f"{len(exceptions)} kept in English on purpose.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
