import QtQuick
import Kivo.SettingsUi

// Placeholder until the tab's controls arrive: an empty form.
FormPage {
    objectName: "typingTab"
}
