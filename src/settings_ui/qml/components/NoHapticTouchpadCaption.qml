import QtQuick
import Kivo.SettingsUi

// Under a haptic switch while no haptic touchpad is found: the switch keeps working (it is
// stored, and pulses once a haptic touchpad is plugged in), but says there is nothing to feel
// now, instead of looking active over a machine that cannot pulse.
Caption {
    visible: KivoSettings.hapticTouchpadMissing
    text: qsTr("No touchpad with a haptic actuator was found on this computer, so there is nothing to feel. The switch takes effect once one is connected.")
}
