#!/usr/bin/env bash
# scripts/check-translations.py on a small tree of its own: a namespaced Q_OBJECT class and a
# QML page, with a catalogue that passes, and each fault the check exists for made once. Each
# case must fail with its own finding; the untouched tree must pass.
# Usage: translation_check_test.sh CHECK CMAKE LUPDATE GENERATE_LUPDATE_PROJECT_SCRIPT
# (SHOW_OUTPUT=1 prints what the check said in each case.)
set -euo pipefail
check="$1"
cmake="$2"
lupdate="$3"
project_script="$4"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/demo" "$work/qml" "$work/res"

cat >"$work/src/demo/Greeter.h" <<'EOF'
#pragma once
#include <QObject>
namespace demo {
class Greeter : public QObject {
    Q_OBJECT
public:
    QString greet(const QString& name) const;
};
} // namespace demo
EOF
cat >"$work/src/demo/Greeter.cpp" <<'EOF'
#include "demo/Greeter.h"
namespace demo {
QString Greeter::greet(const QString& name) const {
    return tr("Hello %1, welcome back").arg(name);
}
} // namespace demo
EOF
cat >"$work/qml/Page.qml" <<'EOF'
import QtQuick.Controls
Page {
    title: "Demo"
    Label { text: qsTr("Open") }
}
EOF
cat >"$work/res/demo.desktop" <<'EOF'
[Desktop Entry]
Name=Demo
Comment=Says hello
Comment[de]=Sagt hallo
EOF
cat >"$work/res/demo.policy" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<policyconfig>
  <action id="demo.greet">
    <description>Greet</description>
    <description xml:lang="de">Grüßen</description>
  </action>
</policyconfig>
EOF
printf '# reasons\n"Demo" The demo'"'"'s name.\n' >"$work/kept.txt"

write_project() { # INCLUDE_PATH
    cat >"$work/project.cmake" <<EOF
set(lupdate_project_file "$work/CMakeLists.txt")
set(lupdate_include_paths "$1")
set(lupdate_sources "$work/src/demo/Greeter.cpp;$work/qml/Page.qml")
set(lupdate_translations "$work/demo_de.ts")
EOF
}
run_check() {
    python3 "$check" --cmake "$cmake" --lupdate "$lupdate" --project-script "$project_script" \
        --project-in "$work/project.cmake" --catalogue "$work/demo_de.ts" \
        --exceptions "$work/kept.txt" --desktop-entry "$work/res/demo.desktop" \
        --polkit-policy "$work/res/demo.policy" --source-root "$work" \
        -- -no-obsolete -locations none
}

# The catalogue as update_translations writes it, then translated.
write_project "$work/src"
"$cmake" -DIN_FILE="$work/project.cmake" -DOUT_FILE="$work/project.json" -P "$project_script"
"$lupdate" -silent -project "$work/project.json" -no-obsolete -locations none
sed -i -e '/Hello %1, welcome back/{n;s|<translation type="unfinished"></translation>|<translation>Hallo %1, willkommen zurück</translation>|}' \
    -e '/>Open</{n;s|<translation type="unfinished"></translation>|<translation>Öffnen</translation>|}' \
    "$work/demo_de.ts"
cp "$work/demo_de.ts" "$work/good.ts"
grep -q '<name>demo::Greeter</name>' "$work/good.ts"

passed=0
failed=0
expect() { # NAME EXPECTED_STATUS EXPECTED_TEXT...
    local name="$1" expected_status="$2" output status=0 missing=""
    shift 2
    output="$(run_check 2>&1)" || status=$?
    [[ -z "${SHOW_OUTPUT:-}" ]] || printf '== %s (%s)\n%s\n' "$name" "$status" "$output"
    for text in "$@"; do
        grep -qF -- "$text" <<<"$output" || missing+=" [$text]"
    done
    if [[ "$status" == "$expected_status" && -z "$missing" ]]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL $name: status $status (expected $expected_status), output lacks:$missing"
        echo "$output" | sed 's/^/    /'
    fi
    cp "$work/good.ts" "$work/demo_de.ts"
    write_project "$work/src"
}

expect "translated tree passes" 0 "all 2 texts translated, 1 kept in English on purpose"

# lupdate cannot see the class's header: a warning, and the text under a context Qt never reads.
write_project "$work/elsewhere"
expect "unresolved class" 1 "Qualifying with unknown namespace/class ::Greeter" \
    '[Greeter] "Hello %1, welcome back": new text' \
    '[demo::Greeter] "Hello %1, welcome back": no source has'

sed -i '/>Open</{n;s|<translation>Öffnen</translation>|<translation type="unfinished"></translation>|}' "$work/demo_de.ts"
expect "unfinished" 1 '[Page] "Open": translation unfinished or empty'

sed -i 's|Hallo %1, willkommen zurück|Hallo, willkommen zurück|' "$work/demo_de.ts"
expect "placeholder lost" 1 "placeholders [] in the translation, ['%1'] in the source"

sed -i 's|Hallo %1, willkommen zurück|Hello %1, welcome back|' "$work/demo_de.ts"
expect "English left in place" 1 "the translation repeats the English source"

sed -i 's|"Demo" |"Demo page" |' "$work/kept.txt"
expect "bare literal, stale exception" 1 'qml/Page.qml:3: "Demo" is shown but not translated' \
    "[Desktop Entry] Name has no Name[de]" '"Demo page" is no longer shown anywhere'
printf '# reasons\n"Demo" The demo'"'"'s name.\n' >"$work/kept.txt"

sed -i 's|^Comment\[de\]=.*$||' "$work/res/demo.desktop"
expect "desktop entry without German" 1 "[Desktop Entry] Comment has no Comment[de]"
echo 'Comment[de]=Sagt hallo' >>"$work/res/demo.desktop"

sed -i '/xml:lang="de"/d' "$work/res/demo.policy"
expect "polkit action without German" 1 'demo.greet <description> has no xml:lang="de" variant'

sed -i 's|    <message>|    <message>\n        <!-- by hand -->|' "$work/demo_de.ts"
expect "hand-edited form" 1 "not in the form update_translations writes"

echo "translation_check: $passed passed, $failed failed"
[[ "$failed" == 0 ]]
