// Guards the windows' colours: every text of every tab and of About stands out from what is
// drawn behind it, in the light and the dark palette, and (one ctest each, a process has one
// style) under dark Qt Quick styles. Texts
// vanished on light cards when a dark style set a light text colour of its own over the
// palette's light backgrounds (About's title and maker in Material's dark theme). The shapes
// that make a control what it is, a switch's track and a slider's groove, stand out from their
// box by 3:1 (Fusion's own outline was 2.3:1 on the light box and faint on the dark one), and
// the keyboard focus shows on every control with a change of 3:1 at least a ring's worth of
// pixels.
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
    // WCAG's minimum for the parts of a control that show what it is and where the focus is.
    readonly property real shapeMinimum: 3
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

    function checkShapes(root, where) {
        const shapes = Harness.shapeContrasts(root);
        for (const s of shapes) {
            if (!s.enabled)
                continue;
            verify(s.ratio >= shapeMinimum, where + ": the shape of " + s.where + " " + s.color
                   + " on " + s.background + " has contrast " + s.ratio.toFixed(2) + ", needs "
                   + shapeMinimum);
        }
        return shapes.length;
    }

    function test_every_text_stands_out_data() {
        return [
            { tag: "light palette", palette: "light", switched: false },
            { tag: "dark palette", palette: "dark", switched: false },
            // The desktop turns dark while the window is open: it follows.
            { tag: "switched to dark", palette: "dark", switched: true },
            // Switches drawn off (the sounds' and the haptics' stay on: they enable the rest).
            { tag: "light, switches off", palette: "light", switched: false, off: true },
            { tag: "dark, switches off", palette: "dark", switched: false, off: true }
        ];
    }

    function test_every_text_stands_out(data) {
        if (data.off) {
            for (const name of Harness.settingNames()) {
                if (typeof Harness.registeredDefault(name) === "boolean"
                        && name !== "masterEnabled" && name !== "hapticsEnabled")
                    verify(Harness.assign(name, false), name);
            }
        }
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
        let shapes = 0;
        for (let tab = 0; tab < pages.length; ++tab) {
            view.currentIndex = tab;
            const page = findChild(content, pages[tab]);
            verify(page, pages[tab]);
            // Page by page down the tab: a text is checked where it is wholly in view.
            for (let y = 0; ; y += page.height / 2) {
                page.scrollTo(y);
                waitForRendering(content);
                checkTexts(content, pages[tab] + " at " + Math.round(page.contentY));
                shapes += checkShapes(content, pages[tab] + " at " + Math.round(page.contentY));
                if (page.contentY + page.height >= page.contentHeight - 1)
                    break;
            }
            page.scrollTo(0);
        }
        verify(shapes >= 20, shapes + " switch tracks and slider grooves checked");
        Harness.openAboutWindow();
        const about = Harness.aboutWindowContent();
        verify(about);
        waitForRendering(about);
        checkTexts(about, "About");
    }

    function test_keyboard_focus_shows_on_every_control_data() {
        return [
            { tag: "light palette", palette: "light" },
            { tag: "dark palette", palette: "dark" }
        ];
    }

    // Every enabled control of every tab, the tab bar and About's links, given the focus as Tab
    // gives it: its mark changes at least a one-pixel ring's worth of pixels by 3:1.
    function test_keyboard_focus_shows_on_every_control(data) {
        Harness.usePalette(data.palette);
        Harness.openSettingsWindow();
        const content = Harness.settingsWindowContent();
        const view = Harness.settingsWindowView();
        const unseen = [];
        const checkFocus = (control, where) => {
            const mark = Harness.focusMark(control);
            if (mark.changed < mark.perimeter)
                unseen.push(where + " \u201c" + control.Accessible.name + "\u201d: "
                            + mark.changed + " of " + mark.perimeter);
        };
        const tabBar = findChild(content, "tabBar");
        for (let i = 0; i < tabBar.count; ++i)
            checkFocus(tabBar.itemAt(i), "tab");
        let checked = 0;
        for (let tab = 0; tab < pages.length; ++tab) {
            view.currentIndex = tab;
            const page = findChild(content, pages[tab]);
            for (const control of controlsUnder(page)) {
                if (!control.enabled)
                    continue;
                page.reveal(control);
                waitForRendering(content);
                checkFocus(control, pages[tab]);
                ++checked;
            }
        }
        verify(checked >= 30, checked + " controls");
        Harness.openAboutWindow();
        const about = Harness.aboutWindowContent();
        waitForRendering(about);
        checkFocus(findChild(about, "makerLink"), "About");
        compare(unseen, [], "controls whose focus changes fewer pixels by 3:1 than a ring has");
    }

    // The controls under `root` a user can work, in reading order.
    function controlsUnder(root) {
        const out = [];
        const walk = (parent) => {
            for (let i = 0; i < parent.children.length; ++i) {
                const child = parent.children[i];
                if (!child.visible)
                    continue;
                // (The window has an engine of its own: its types are not this file's.)
                if (child.activeFocusOnTab && child.focusPolicy !== undefined
                        && (child.clicked !== undefined || child.stepSize !== undefined
                            || child.popup !== undefined))
                    out.push(child);
                else
                    walk(child);
            }
        };
        walk(root);
        return out;
    }
}
