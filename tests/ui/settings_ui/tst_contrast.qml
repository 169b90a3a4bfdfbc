// Guards the windows' colours: every text of every tab and of About stands out from what is
// drawn behind it, in the light and the dark palette, and (one ctest each, a process has one
// style) under dark Qt Quick styles. Texts
// vanished on light cards when a dark style set a light text colour of its own over the
// palette's light backgrounds (About's title and maker in Material's dark theme).
import QtQuick
import QtTest
import KivoTest

TestCase {
    id: testCase
    name: "Contrast"
    when: windowShown

    // WCAG's minimum for body text. A disabled control's text is dimmed on purpose and only has
    // to stay visible (Qt's own light palette dims a disabled button's text to 1.8).
    readonly property real enabledMinimum: 4.5
    readonly property real disabledMinimum: 1.5
    readonly property var pages: ["generalTab", "scrollTab", "typingTab", "mouseTab", "gestureTab",
                                  "quietTab"]

    function init() {
        failOnWarning(/./);
        Harness.restoreDefaults();
    }

    function cleanup() {
        Harness.dropWindows();
        Harness.usePalette("light");
        Harness.blockSettingsFile(false);
        Harness.restoreDefaults();
    }

    function checkTexts(root, where) {
        const texts = Harness.textContrasts(root);
        verify(texts.length > 0, where + ": no text in view");
        for (const t of texts) {
            const minimum = t.enabled ? enabledMinimum : disabledMinimum;
            verify(t.ratio >= minimum, where + ": \u201c" + t.text + "\u201d (" + t.where + ") "
                   + t.color + " on " + t.background + " has contrast "
                   + t.ratio.toFixed(2) + ", needs " + minimum);
        }
        return texts.length;
    }

    function test_every_text_stands_out_data() {
        return [
            { tag: "light palette", palette: "light", switched: false },
            { tag: "dark palette", palette: "dark", switched: false },
            // The desktop turns dark while the window is open: it follows.
            { tag: "switched to dark", palette: "dark", switched: true }
        ];
    }

    function test_every_text_stands_out(data) {
        if (!data.switched)
            Harness.usePalette(data.palette);
        Harness.openSettingsWindow();
        const content = Harness.settingsWindowContent();
        verify(content);
        if (data.switched)
            Harness.usePalette(data.palette);
        // The window draws with the application's palette (a platform theme's, qt6ct's).
        compare(String(Harness.settingsWindowColour("window")),
                data.palette === "dark" ? "#353535" : "#efefef");
        // Both notices above the tabs show too: no tray, and settings that cannot be saved.
        Harness.setProductTrayNoticeVisible(true);
        Harness.blockSettingsFile(true);
        verify(Harness.assign("volume", 0.5));
        tryVerify(() => findChild(content, "saveNoticeTitle") !== null
                  && findChild(content, "saveNoticeTitle").visible, 5000, "the save notice");
        verify(findChild(content, "trayNoticeTitle").visible);
        const view = Harness.settingsWindowView();
        for (let tab = 0; tab < pages.length; ++tab) {
            view.currentIndex = tab;
            const page = findChild(content, pages[tab]);
            verify(page, pages[tab]);
            // Page by page down the tab: a text is checked where it is wholly in view.
            for (let y = 0; ; y += page.height / 2) {
                page.scrollTo(y);
                waitForRendering(content);
                checkTexts(content, pages[tab] + " at " + Math.round(page.contentY));
                if (page.contentY + page.height >= page.contentHeight - 1)
                    break;
            }
            page.scrollTo(0);
        }
        Harness.openAboutWindow();
        const about = Harness.aboutWindowContent();
        verify(about);
        waitForRendering(about);
        checkTexts(about, "About");
    }
}
