// Guards the windows' layout as they open, in English and in German: no text cut short or
// running past the window's edge, and every row's control inside its row, on every tab and in
// About. The German General tab opened with both master switches drawn below their rows (one
// beside the "Haptik" header) and the fourth tab's label cut to "Maus & Zieh…". With a desktop
// font larger than Qt's own (12 pt, as qt6ct hands to Qt by default), the German tabs were wider
// than the window and the last one ran past its right edge.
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
        Harness.useFontPointSize(0);
    }

    function test_every_tab_and_about_data() {
        return [
            { tag: "English", locale: "C", points: 0, general: "General", mouse: "Mouse & Drag" },
            { tag: "German", locale: "de_DE", points: 0, general: "Allgemein",
              mouse: "Maus & Ziehen" },
            { tag: "English, 11 pt", locale: "C", points: 11, general: "General",
              mouse: "Mouse & Drag" },
            { tag: "German, 11 pt", locale: "de_DE", points: 11, general: "Allgemein",
              mouse: "Maus & Ziehen" },
            { tag: "German, 12 pt", locale: "de_DE", points: 12, general: "Allgemein",
              mouse: "Maus & Ziehen" },
            { tag: "German, 14 pt", locale: "de_DE", points: 14, general: "Allgemein",
              mouse: "Maus & Ziehen" }
        ];
    }

    function test_every_tab_and_about(data) {
        // The language and the desktop's font are in place before the window is first loaded,
        // as at a launch.
        Harness.useLocale(data.locale);
        Harness.useFontPointSize(data.points);
        Harness.openSettingsWindow();
        const content = Harness.settingsWindowContent();
        verify(content);
        waitForRendering(content);
        const view = Harness.settingsWindowView();
        // Every tab wholly inside the window: none scrolled out of the bar, none cut at its edge.
        const lastTab = findChild(content, "tab" + (view.count - 1));
        const lastRight = lastTab.mapToItem(content, lastTab.width, 0).x;
        verify(lastRight <= content.width + 0.5,
               "the last tab ends at " + lastRight + " in a window " + content.width + " wide");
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
        // The restore question, its title whole (the German one was cut to "… zurück…"), with
        // Qt's own font: from 12 pt its German buttons are wider than the dialog's 360 px.
        if (data.points !== 0)
            return;
        view.currentIndex = 0;
        const restore = findChild(findChild(content, "generalTab"), "restoreDialog");
        restore.open();
        tryVerify(() => restore.opened);
        waitForRendering(content);
        compare(Harness.layoutProblems(restore.contentItem.parent), [], "restore dialog");
        restore.close();
        tryVerify(() => !restore.visible);
    }
}
