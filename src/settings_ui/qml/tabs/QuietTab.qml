pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQml.Models
import Kivo.SettingsUi

// When Kivo keeps quiet: why it is quiet right now (the same lines as the tray menu), the lock
// screen and other sessions (always, no setting), password fields, applications and full
// screen, calls, games and the output device (which one, and only on headphones or speakers),
// each a FormSection of its own.
FormPage {
    id: page
    objectName: "quietTab"

    // The desktop tells which window has the focus ("" where the window runs without the
    // watchers: nothing is claimed either way).
    readonly property bool focusUnknown: KivoSettings.focusSource === "none"
    // The application chosen in the "Application" picker, not yet added ("" for none).
    property string pendingApp: ""

    // The rules as rows that outlive a change: a rule changed, added or removed changes its own
    // row only, so the control the user just worked keeps the keyboard focus (a Repeater over
    // the list itself would make every row again on any change, and drop the focus).
    ListModel {
        id: ruleRows
    }

    // Brings ruleRows in line with quietApps ("<desktop-file id>:<what it silences>" each, no
    // application twice): gone rows removed, new ones inserted, moved ones moved, scopes set.
    function syncRuleRows() {
        const rules = [];
        for (const rule of KivoSettings.quietApps) {
            const colon = rule.lastIndexOf(":");
            rules.push({ desktopId: rule.substring(0, colon), scope: rule.substring(colon + 1) });
        }
        for (let i = ruleRows.count - 1; i >= 0; --i) {
            const id = ruleRows.get(i).desktopId;
            if (!rules.some((rule) => rule.desktopId === id))
                ruleRows.remove(i);
        }
        for (let i = 0; i < rules.length; ++i) {
            let at = -1;
            for (let j = i; j < ruleRows.count && at < 0; ++j) {
                if (ruleRows.get(j).desktopId === rules[i].desktopId)
                    at = j;
            }
            if (at < 0) {
                ruleRows.insert(i, rules[i]);
                continue;
            }
            if (at !== i)
                ruleRows.move(at, i, 1);
            if (ruleRows.get(i).scope !== rules[i].scope)
                ruleRows.setProperty(i, "scope", rules[i].scope);
        }
        if (ruleRows.count > rules.length)
            ruleRows.remove(rules.length, ruleRows.count - rules.length);
    }

    Component.onCompleted: syncRuleRows()

    Connections {
        target: KivoSettings
        function onQuietAppsChanged() {
            page.syncRuleRows();
        }
    }

    // Asks the row now at `index` to put the keyboard focus on its Remove button.
    signal removeFocusWanted(int index)

    // Removes the rule of row `index`. When its Remove button had the keyboard focus, the focus
    // goes to the Remove button now in its place (the next rule's), else the last rule's, else
    // the "Application" picker: never out of the list.
    function removeRule(index: int, desktopId: string, hadFocus: bool) {
        KivoSettings.removeAppRule(desktopId);
        if (!hadFocus)
            return;
        if (ruleRepeater.count > 0)
            removeFocusWanted(Math.min(index, ruleRepeater.count - 1));
        else
            applicationPicker.control.forceActiveFocus(Qt.TabFocusReason);
    }

    // One rule's row: the picker of what it silences, titled with the application's name, and
    // its Remove button. Anchored, not a RowLayout, for the reason ToggleRow gives.
    component RuleRow: Item {
        id: ruleRow
        required property int index
        required property string desktopId
        required property string scope
        readonly property alias removeButton: removeRule

        signal removeClicked()

        // An application no longer installed shows its id ("org.example.TextEditor"): it may
        // break after a dot (a zero-width space there), never inside a word.
        function breakableAfterDots(name: string): string {
            return name.split(".").join(".\u200b");
        }

        Layout.fillWidth: true
        implicitHeight: Math.max(rulePicker.implicitHeight, removeRule.implicitHeight)

        PickerRow {
            id: rulePicker
            anchors.left: parent.left
            anchors.right: removeRule.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            title: ruleRow.breakableAfterDots(KivoSettings.applicationName(ruleRow.desktopId))
            options: KivoSettings.appQuietScopeOptions
            value: ruleRow.scope
            onPicked: (scope) => KivoSettings.setAppRule(ruleRow.desktopId, scope)
        }
        PushButton {
            id: removeRule
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Remove")
            Accessible.description: qsTr("Remove %1").arg(
                KivoSettings.applicationName(ruleRow.desktopId))
            onClicked: ruleRow.removeClicked()
        }
    }

    function hasRule(id: string): bool {
        const rules = KivoSettings.quietApps;
        for (let i = 0; i < rules.length; ++i) {
            if (rules[i].substring(0, rules[i].lastIndexOf(":")) === id)
                return true;
        }
        return false;
    }

    FormSection {
        objectName: "quietNowSection"
        title: qsTr("Now")

        Caption {
            objectName: "notQuietCaption"
            visible: KivoSettings.quietReasons.length === 0
            text: qsTr("Kivo is not quiet: every sound plays as set.")
        }
        Repeater {
            model: KivoSettings.quietReasons

            Caption {
                required property string modelData
                text: modelData
            }
        }
    }

    FormSection {
        objectName: "lockSection"
        title: qsTr("Lock screen")

        Caption {
            objectName: "lockCaption"
            text: qsTr("Kivo is always quiet while the screen is locked or another user's session is in front: no sound and no haptic pulse, so the rhythm of a password is never heard.")
        }
    }

    FormSection {
        objectName: "passwordSection"
        title: qsTr("Password fields")

        ToggleRow {
            objectName: "quietInPasswordFields"
            title: qsTr("Quiet in password fields")
            checked: KivoSettings.quietInPasswordFields
            onToggled: (on) => KivoSettings.quietInPasswordFields = on
        }
        Caption {
            objectName: "passwordCaption"
            text: qsTr("Typing sounds and pulses pause while you type into a password field, and while a password prompt (a polkit agent, pinentry, a screen locker) has the focus.")
        }
        Caption {
            objectName: "accessibilityCaption"
            visible: !KivoSettings.accessibilityEnabled
            text: qsTr("GTK applications always tell which field has the focus. Firefox, Chromium-based browsers and Qt applications tell only while accessibility is on for the whole desktop.")
        }
        Caption {
            objectName: "accessibilityOnCaption"
            visible: KivoSettings.accessibilityEnabled
            text: qsTr("Accessibility is on: applications started since tell which field has the focus.")
        }
        ButtonRow {
            visible: !KivoSettings.accessibilityEnabled && KivoSettings.focusSource !== ""
            PushButton {
                objectName: "enableAccessibility"
                text: qsTr("Turn On Accessibility…")
                onClicked: accessibilityDialog.open()
            }
        }
    }

    FormSection {
        objectName: "applicationSection"
        title: qsTr("Applications")

        Caption {
            objectName: "focusUnknownCaption"
            visible: page.focusUnknown
            text: qsTr("Unavailable on this desktop: it does not tell other programs which window has the focus, so the rules below, full screen and the password prompts do nothing here. They work on X11 and on Wayland desktops built on wlroots (such as sway), and are kept for them.")
        }
        Caption {
            objectName: "kwinScriptCaption"
            visible: KivoSettings.kwinScriptOffered
            text: qsTr("On KDE's Wayland session, KWin tells which window has the focus only to a KWin script. Kivo can install its own small script for you: it tells Kivo the application and whether its window is full screen, nothing else, and then these rules work here.")
        }
        ButtonRow {
            visible: KivoSettings.kwinScriptOffered
            PushButton {
                objectName: "installKWinScript"
                text: qsTr("Let KWin Tell Kivo Which Window Has Focus…")
                onClicked: kwinScriptDialog.open()
            }
        }
        Caption {
            objectName: "kwinScriptResult"
            visible: text !== ""
            text: {
                const detail = KivoSettings.kwinScriptDetail;
                switch (KivoSettings.kwinScriptOutcome) {
                case "running":
                    return qsTr("KWin now tells Kivo which window has the focus, in this session and the next ones. The rules apply from the next window you switch to.");
                case "runningNotKept":
                    return qsTr("KWin now tells Kivo which window has the focus in this session, but the script does not start by itself in the next one (%1).").arg(detail);
                case "noScript":
                    return qsTr("Nothing was installed: Kivo's copy of the KWin script is missing (%1).").arg(detail);
                case "copyFailed":
                    return qsTr("Nothing was installed: the KWin script could not be copied (%1).").arg(detail);
                case "kwinNotAnswering":
                    return qsTr("The KWin script is installed, but the running KWin did not start it (%1).").arg(detail);
                }
                return "";
            }
        }
        ToggleRow {
            objectName: "quietInFullScreen"
            title: qsTr("Quiet while a full-screen window has the focus")
            checked: KivoSettings.quietInFullScreen
            onToggled: (on) => KivoSettings.quietInFullScreen = on
        }
        Caption {
            objectName: "applicationCaption"
            text: qsTr("While one of these applications has the focus, Kivo keeps quiet what its rule says, sounds and pulses alike.")
        }
        Caption {
            objectName: "noRulesCaption"
            visible: KivoSettings.quietApps.length === 0
            text: qsTr("No applications yet.")
        }
        Repeater {
            id: ruleRepeater
            model: ruleRows

            RuleRow {
                id: rule
                onRemoveClicked: page.removeRule(rule.index, rule.desktopId,
                                                 rule.removeButton.activeFocus)

                Connections {
                    target: page
                    function onRemoveFocusWanted(index: int) {
                        if (index === rule.index)
                            rule.removeButton.forceActiveFocus(Qt.TabFocusReason);
                    }
                }
            }
        }
        PickerRow {
            id: applicationPicker
            objectName: "applicationPicker"
            title: qsTr("Application")
            placeholder: qsTr("Choose an application…")
            options: KivoSettings.installedApplications
            value: page.pendingApp
            onPicked: (id) => page.pendingApp = id
        }
        ButtonRow {
            PushButton {
                objectName: "addApplication"
                text: qsTr("Add")
                Accessible.description: qsTr("Add the chosen application")
                enabled: page.pendingApp !== "" && !page.hasRule(page.pendingApp)
                onClicked: {
                    KivoSettings.setAppRule(page.pendingApp, "everything");
                    page.pendingApp = "";
                }
            }
            PushButton {
                objectName: "addFocusedApplication"
                visible: KivoSettings.focusedApplicationId !== ""
                enabled: visible && !page.hasRule(KivoSettings.focusedApplicationId)
                text: qsTr("Add “%1”").arg(KivoSettings.focusedApplicationName)
                onClicked: KivoSettings.setAppRule(KivoSettings.focusedApplicationId,
                                                   "everything")
            }
        }
    }

    FormSection {
        objectName: "callSection"
        title: qsTr("Calls")

        ToggleRow {
            objectName: "quietInCalls"
            title: qsTr("Quiet during calls")
            checked: KivoSettings.quietInCalls
            onToggled: (on) => KivoSettings.quietInCalls = on
        }
        PickerRow {
            id: callScopePicker
            objectName: "quietInCallsScope"
            enabled: KivoSettings.quietInCalls
            title: qsTr("Silence")
            options: KivoSettings.callQuietScopeOptions
            value: KivoSettings.quietInCallsScope
            onPicked: (scope) => KivoSettings.quietInCallsScope = scope
        }
        Caption {
            objectName: "callScopeCaption"
            enabled: KivoSettings.quietInCalls
            text: callScopePicker.selected ? callScopePicker.selected.subtitle : ""
        }
        Caption {
            objectName: "callCaption"
            text: qsTr("A call is any application recording from a microphone or another input device. Recordings of what the computer plays do not count.")
        }
    }

    FormSection {
        objectName: "gameSection"
        title: qsTr("Games")

        ToggleRow {
            objectName: "quietInGames"
            title: qsTr("Quiet while a game runs")
            checked: KivoSettings.quietInGames
            onToggled: (on) => KivoSettings.quietInGames = on
        }
        Caption {
            objectName: "gameCaption"
            text: qsTr("Games that ask GameMode for its game mode (started with gamemoderun, or set up to use it) make Kivo quiet, sounds and pulses, until the last of them ends. Needs GameMode installed.")
        }
    }

    FormSection {
        objectName: "outputSection"
        title: qsTr("Output device")

        PickerRow {
            objectName: "outputDevice"
            title: qsTr("Play on")
            options: KivoSettings.outputDeviceOptions
            value: KivoSettings.outputDevice
            onPicked: (name) => KivoSettings.outputDevice = name
        }
        Caption {
            objectName: "outputDeviceNote"
            visible: text !== ""
            text: KivoSettings.outputDeviceNote
        }
        PickerRow {
            id: outputOnlyPicker
            objectName: "outputOnly"
            title: qsTr("Sound")
            options: KivoSettings.outputOnlyOptions
            value: KivoSettings.outputOnly
            onPicked: (only) => KivoSettings.outputOnly = only
        }
        Caption {
            objectName: "outputOnlyCaption"
            text: outputOnlyPicker.selected ? outputOnlyPicker.selected.subtitle : ""
        }
    }

    Dialog {
        id: accessibilityDialog
        objectName: "accessibilityDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(380, parent ? parent.width - 40 : 380)
        modal: true
        title: qsTr("Turn on accessibility for the whole desktop?")

        Label {
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("Every application started from now on tells the accessibility bus about its windows and fields, as it does for a screen reader. This takes a little memory in each application, and it stays on after Kivo quits.")
        }

        // Escape and Cancel dismiss it without a change.
        footer: DialogButtonBox {
            PushButton {
                objectName: "confirmAccessibility"
                text: qsTr("Turn On")
                onClicked: {
                    accessibilityDialog.close();
                    KivoSettings.enableAccessibility();
                }
            }
            PushButton {
                id: cancelAccessibility
                objectName: "cancelAccessibility"
                text: qsTr("Cancel")
                onClicked: accessibilityDialog.close()
            }
        }

        onOpened: cancelAccessibility.forceActiveFocus()
    }

    Dialog {
        id: kwinScriptDialog
        objectName: "kwinScriptDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(380, parent ? parent.width - 40 : 380)
        modal: true
        title: qsTr("Install Kivo's KWin script?")

        Label {
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("Kivo copies its script “kivo-focus” into %1, turns it on for your next sessions in KWin's settings (kwinrc) and starts it now. You can turn it off under System Settings → Window Management → KWin Scripts.").arg(KivoSettings.kwinScriptFolder)
        }

        // Escape and Cancel dismiss it without a change.
        footer: DialogButtonBox {
            PushButton {
                objectName: "confirmKWinScript"
                text: qsTr("Install")
                onClicked: {
                    kwinScriptDialog.close();
                    KivoSettings.installKWinScript();
                }
            }
            PushButton {
                id: cancelKWinScript
                objectName: "cancelKWinScript"
                text: qsTr("Cancel")
                onClicked: kwinScriptDialog.close()
            }
        }

        onOpened: cancelKWinScript.forceActiveFocus()
    }
}
