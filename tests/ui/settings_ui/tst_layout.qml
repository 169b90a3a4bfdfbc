// Guards the windows' layout as they open, in English and in German: no text cut short or
// running past the window's edge, and every row's control inside its row, on every tab and in
// About. The German General tab opened with both master switches drawn below their rows (one
// beside the "Haptik" header) and the fourth tab's label cut to "Maus & Zieh…".
import QtQuick
import QtTest
import KivoTest

TestCase {
    id: testCase
    name: "Layout"
    when: windowShown

    function init() {
        failOnWarning(/./);
        Harness.restoreDefaults();
    }

    function cleanup() {
        Harness.dropWindows();
        Harness.useLocale("C");
    }

    function test_every_tab_and_about_data() {
        return [
            { tag: "English", locale: "C", general: "General", mouse: "Mouse & Drag" },
            { tag: "German", locale: "de_DE", general: "Allgemein", mouse: "Maus & Ziehen" }
        ];
    }

    function test_every_tab_and_about(data) {
        // The language is in place before the window is first loaded, as at a launch.
        Harness.useLocale(data.locale);
        Harness.openSettingsWindow();
        const content = Harness.settingsWindowContent();
        verify(content);
        waitForRendering(content);
        const view = Harness.settingsWindowView();
        compare(findChild(content, "tab0").text, data.general);
        compare(findChild(content, "tab3").Accessible.name, data.mouse);
        for (let tab = 0; tab < view.count; ++tab) {
            // The first tab exactly as it opened.
            if (tab > 0) {
                view.currentIndex = tab;
                waitForRendering(content);
            }
            compare(Harness.layoutProblems(content), [], "tab " + tab);
        }
        Harness.openAboutWindow();
        const about = Harness.aboutWindowContent();
        verify(about);
        waitForRendering(about);
        compare(Harness.layoutProblems(about), [], "About");
    }
}
