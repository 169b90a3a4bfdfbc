import QtQuick
import Kivo.SettingsUi

// When Kivo keeps quiet: why it is quiet right now (the same lines as the tray menu), the lock
// screen and other sessions (always, no setting), calls, games and the output device (which
// one, and only on headphones or speakers). Other sections (password fields, applications and
// full screen) go between these, each a FormSection of its own.
FormPage {
    id: page
    objectName: "quietTab"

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
}
