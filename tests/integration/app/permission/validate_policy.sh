#!/bin/sh
# Checks the configured polkit actions: valid against polkit's DTD, each naming the installed
# helper with its one argument, and granting only to an administrator at an active session.
# Usage: validate_policy.sh XMLLINT POLICY HELPER. Exit 77 (skipped) without xmllint or the DTD.
set -eu
xmllint="$1" policy="$2" helper="$3"
dtd=/usr/share/polkit-1/policyconfig-1.dtd
if [ ! -x "$xmllint" ] || [ ! -r "$dtd" ]; then
    echo "validate_policy: xmllint or $dtd is missing (packages libxml2-utils, polkitd)"
    exit 77
fi
"$xmllint" --noout --dtdvalid "$dtd" "$policy"

value() {
    "$xmllint" --xpath "string($1)" "$policy"
}
fail() {
    echo "validate_policy: $*" >&2
    exit 1
}
[ "$(value 'count(//action)')" = 2 ] || fail "expected two actions"
for grant in pointer keyboard; do
    action="//action[@id='io.kivo.Kivo.input-access.$grant']"
    [ "$(value "count($action)")" = 1 ] || fail "no action for $grant"
    [ "$(value "$action/annotate[@key='org.freedesktop.policykit.exec.path']")" = "$helper" ] ||
        fail "$grant: exec.path is not $helper"
    [ "$(value "$action/annotate[@key='org.freedesktop.policykit.exec.argv1']")" = "$grant" ] ||
        fail "$grant: exec.argv1 is not $grant"
    [ "$(value "$action/defaults/allow_any")" = no ] || fail "$grant: allow_any is not no"
    [ "$(value "$action/defaults/allow_inactive")" = no ] || fail "$grant: allow_inactive is not no"
    [ "$(value "$action/defaults/allow_active")" = auth_admin_keep ] ||
        fail "$grant: allow_active is not auth_admin_keep"
    [ -n "$(value "$action/message")" ] || fail "$grant: no message"
done
echo "validate_policy: $policy is valid"
