// Guards what a screen reader and a keyboard user meet in the settings and About windows: every
// control of every tab, of the tab bar, of the notices above the tabs and of About carries its
// visible label as its name and a role that says what it is, and its screen reader action does
// what a click does (Qt's own answer to a toggle set the switch but left the setting as it was,
// and a button's press did nothing); Tab and Shift+Tab walk every control of each tab in
// reading order; Space and Enter work every switch, button and tab, the arrow keys move every
// slider and picker; Ctrl+PageDown and Ctrl+PageUp move between the tabs.
import QtQuick
import QtQuick.Controls
import QtTest
import Kivo.SettingsUi
import KivoTest

TestCase {
    id: testCase
    name: "Accessibility"
    when: windowShown
    width: 440
    height: 560
    visible: true

    readonly property var pages: ["generalTab", "scrollTab", "typingTab", "mouseTab", "gestureTab",
                                  "quietTab"]

    Component {
        id: viewComponent
        SettingsView {
            width: 440
            height: 560
            focus: true
        }
    }

    Component {
        id: aboutComponent
        AboutView {
            width: 380
            height: 470
            focus: true
        }
    }

    Component {
        id: clickSpy
        SignalSpy {
            signalName: "clicked"
        }
    }

    function init() {
        failOnWarning(/./);
        Harness.accessibleFacts(testCase); // a screen reader is on before the windows open
        Harness.restoreDefaults();
        Harness.clearCalls();
        // The keyboard note and its button show too.
        Harness.setMachine(true, false);
    }

    function cleanup() {
        Harness.setTrayNoticeVisible(false);
        Harness.setMachine(true, true);
        Harness.restoreDefaults();
    }

    function makeView() {
        testCase.Window.window.requestActivate();
        tryVerify(() => testCase.Window.window.active);
        const view = createTemporaryObject(viewComponent, testCase);
        verify(view);
        view.forceActiveFocus();
        waitForRendering(view);
        return view;
    }

    // What a user can work: buttons of every kind, switches, sliders, drop-downs, links (a link
    // that opens nothing is plain text and takes no focus).
    function isControl(item) {
        if (item instanceof LinkRow)
            return item.activeFocusOnTab;
        // (instanceof AbstractButton does not see a style's Button as one.)
        return item instanceof Button || item instanceof Switch || item instanceof TabButton
               || item instanceof Slider || item instanceof ComboBox;
    }

    // The visible controls under `root`, in reading order.
    function controlsUnder(root) {
        const out = [];
        const walk = (parent) => {
            for (let i = 0; i < parent.children.length; ++i) {
                const child = parent.children[i];
                if (!child.visible)
                    continue;
                if (isControl(child))
                    out.push(child);
                else
                    walk(child);
            }
        };
        walk(root);
        return out;
    }

    function expectedRole(control) {
        if (control instanceof Switch)
            return "CheckBox";
        if (control instanceof TabButton)
            return "PageTab";
        if (control instanceof Slider)
            return "Slider";
        if (control instanceof ComboBox)
            return "ComboBox";
        if (control instanceof LinkRow)
            return "Link";
        return "Button";
    }

    // The text a sighted user reads as the control's label: its own text, or the title of the
    // row it sits in.
    function visibleLabel(control) {
        for (let up = control; up; up = up.parent) {
            if (up.title !== undefined && up.title !== "")
                return up.title;
            if (up.accessibleName !== undefined && up.accessibleName !== "")
                return up.accessibleName;
            if (up === control && control.text !== undefined && control.text !== "")
                return control.text.replace("&&", "&");
        }
        return "";
    }

    // Checks `control`'s name and role, then works it through its screen reader action and
    // checks that it did what a click does. `view` is the settings view (null for About).
    function checkControl(view, control) {
        const facts = Harness.accessibleFacts(control);
        const label = visibleLabel(control);
        const where = facts.role + " \u201c" + facts.name + "\u201d";
        verify(facts.name !== "", "a " + facts.role + " without a name (label \u201c" + label
               + "\u201d)");
        compare(facts.name, label, where + " is named after its label");
        compare(facts.role, expectedRole(control), where);
        if (!control.enabled)
            return;
        if (control instanceof Switch) {
            // The row's checked is bound to the setting: it changes only when the setting does.
            const row = control.parent;
            const before = row.checked;
            verify(Harness.doAccessibleAction(control, "Toggle"), where + " offers Toggle");
            compare(row.checked, !before, where + ": Toggle changes the setting");
            compare(control.checked, !before, where + ": and the switch shows it");
            verify(Harness.doAccessibleAction(control, "Press"), where + " offers Press");
            compare(row.checked, before, where + ": Press toggles it back");
        } else if (control instanceof Slider) {
            const row = control.parent;
            const before = row.value;
            const up = before < 0.95;
            verify(Harness.doAccessibleAction(control, up ? "Increase" : "Decrease"),
                   where + " offers Increase and Decrease");
            verify(up ? row.value > before : row.value < before,
                   where + ": the setting moved from " + before + " to " + row.value);
            verify(Harness.doAccessibleAction(control, up ? "Decrease" : "Increase"));
            compare(Math.round(row.value * 100), Math.round(before * 100), where + ": and back");
        } else if (control instanceof ComboBox) {
            verify(Harness.doAccessibleAction(control, "Press"), where + " offers Press");
            tryCompare(control.popup, "opened", true, 2000, where + ": Press opens the list");
            control.popup.close();
            tryCompare(control.popup, "visible", false);
        } else if (control instanceof TabButton) {
            verify(Harness.doAccessibleAction(control, "Press"), where + " offers Press");
            compare(view.currentIndex, control.TabBar.index, where + ": Press shows its tab");
        } else {
            const spy = createTemporaryObject(clickSpy, testCase, { target: control });
            verify(Harness.doAccessibleAction(control, "Press"), where + " offers Press");
            compare(spy.count, 1, where + ": Press does what a click does");
            spy.destroy();
        }
    }

    // Undoes what a pressed button opened: the restore confirmation, the file dialog.
    function closeWhatOpened(view) {
        const dialog = findChild(view, "restoreDialog");
        if (dialog && dialog.visible) {
            dialog.close();
            tryCompare(dialog, "visible", false);
        }
        Harness.answerFileDialog("");
    }

    function test_every_control_is_named_and_works_by_its_action() {
        const view = makeView();
        Harness.setTrayNoticeVisible(true);
        const tabBar = findChild(view, "tabBar");
        compare(tabBar.count, pages.length, "the tab bar's tabs");
        for (let i = 0; i < tabBar.count; ++i)
            checkControl(view, tabBar.itemAt(i));
        const notice = findChild(view, "trayNotice");
        verify(notice.visible);
        const noticeButtons = controlsUnder(notice);
        compare(noticeButtons.length, 2, "Quit Kivo and Dismiss");
        checkControl(view, noticeButtons[0]); // Quit Kivo: recorded, nothing ends
        for (let i = 0; i < pages.length; ++i) {
            view.currentIndex = i;
            const page = findChild(view, pages[i]);
            const controls = controlsUnder(page);
            verify(controls.length >= 3, pages[i] + ": " + controls.length + " controls");
            for (const control of controls) {
                checkControl(view, control);
                closeWhatOpened(view);
                Harness.restoreDefaults();
                view.currentIndex = i;
            }
        }
        // The restore confirmation's buttons, while it is shown.
        view.currentIndex = 0;
        const dialog = findChild(view, "restoreDialog");
        dialog.open();
        tryCompare(dialog, "opened", true);
        const cancel = findChild(dialog.footer, "cancelRestore");
        verify(cancel);
        checkControl(view, cancel);
        tryCompare(dialog, "visible", false);
    }

    function test_about_links_are_named_and_open_by_their_action() {
        const about = createTemporaryObject(aboutComponent, testCase);
        verify(about);
        waitForRendering(about);
        const links = controlsUnder(about);
        compare(links.length, 2, "the two web links");
        for (const link of links) {
            checkControl(null, link);
            compare(Harness.openedLinks()[Harness.openedLinks().length - 1], link.address);
        }
    }

    function test_tab_and_shift_tab_walk_every_control_in_reading_order() {
        const view = makeView();
        for (let i = 0; i < pages.length; ++i) {
            view.currentIndex = i;
            const page = findChild(view, pages[i]);
            // A disabled control takes no focus ("Remove" with no pack chosen).
            const controls = controlsUnder(page).filter(c => c.enabled);
            const names = controls.map(c => Harness.accessibleFacts(c).name);
            controls[0].forceActiveFocus(Qt.TabFocusReason);
            const forward = [];
            for (let k = 0; k < controls.length; ++k) {
                const focused = testCase.Window.window.activeFocusItem;
                forward.push(Harness.accessibleFacts(focused).name);
                verify(focused.visualFocus, names[k] + " shows that it has the focus");
                if (k + 1 < controls.length)
                    keyClick(Qt.Key_Tab);
            }
            compare(forward, names, pages[i] + ": Tab");
            const backward = [];
            for (let k = controls.length - 1; k >= 0; --k) {
                backward.unshift(Harness.accessibleFacts(testCase.Window.window.activeFocusItem).name);
                if (k > 0)
                    keyClick(Qt.Key_Backtab, Qt.ShiftModifier);
            }
            compare(backward, names, pages[i] + ": Shift+Tab");
        }
    }

    function test_ctrl_page_down_and_up_move_between_tabs() {
        const view = makeView();
        keyClick(Qt.Key_PageDown, Qt.ControlModifier);
        compare(view.currentIndex, 1);
        keyClick(Qt.Key_PageUp, Qt.ControlModifier);
        keyClick(Qt.Key_PageUp, Qt.ControlModifier);
        compare(view.currentIndex, pages.length - 1, "wraps to the last tab");
        keyClick(Qt.Key_PageDown, Qt.ControlModifier);
        compare(view.currentIndex, 0, "wraps to the first tab");
    }

    // Works `control` (it has the keyboard focus) with `key` and checks that it did what a
    // click does, as checkControl does for the screen reader's actions.
    function checkKey(view, control, key) {
        const name = Harness.accessibleFacts(control).name + " (" + key + ")";
        if (control instanceof Switch) {
            const row = control.parent;
            const before = row.checked;
            keyClick(key);
            compare(row.checked, !before, name + " toggles the setting");
            keyClick(key);
            compare(row.checked, before, name + " and back");
        } else if (control instanceof ComboBox) {
            keyClick(key);
            tryCompare(control.popup, "opened", true, 2000, name + " opens the list");
            keyClick(Qt.Key_Escape);
            tryCompare(control.popup, "visible", false);
        } else if (control instanceof TabButton) {
            keyClick(key);
            compare(view.currentIndex, control.TabBar.index, name + " shows its tab");
        } else {
            const spy = createTemporaryObject(clickSpy, testCase, { target: control });
            keyClick(key);
            compare(spy.count, 1, name + " does what a click does");
            spy.destroy();
        }
    }

    function test_space_and_enter_work_every_switch_button_picker_and_tab_data() {
        return [
            { tag: "Space", key: Qt.Key_Space },
            { tag: "Enter", key: Qt.Key_Return },
            { tag: "keypad Enter", key: Qt.Key_Enter }
        ];
    }

    function test_space_and_enter_work_every_switch_button_picker_and_tab(data) {
        const view = makeView();
        const tabBar = findChild(view, "tabBar");
        for (let i = tabBar.count - 1; i >= 0; --i) {
            tabBar.itemAt(i).forceActiveFocus(Qt.TabFocusReason);
            checkKey(view, tabBar.itemAt(i), data.key);
        }
        for (let i = 0; i < pages.length; ++i) {
            view.currentIndex = i;
            for (const control of controlsUnder(findChild(view, pages[i]))) {
                if (!control.enabled || control instanceof Slider)
                    continue;
                control.forceActiveFocus(Qt.TabFocusReason);
                checkKey(view, control, data.key);
                closeWhatOpened(view);
                Harness.restoreDefaults();
                view.currentIndex = i;
            }
        }
    }

    // Right and Up step a slider up, Left and Down down, saved at once; Down and Up choose the
    // next and the previous option of a picker.
    function test_arrow_keys_move_every_slider_and_picker() {
        const view = makeView();
        let sliders = 0;
        let pickers = 0;
        for (let i = 0; i < pages.length; ++i) {
            view.currentIndex = i;
            for (const control of controlsUnder(findChild(view, pages[i]))) {
                if (!control.enabled)
                    continue;
                const row = control.parent;
                const name = Harness.accessibleFacts(control).name;
                control.forceActiveFocus(Qt.TabFocusReason);
                if (control instanceof Slider) {
                    ++sliders;
                    const before = row.value;
                    const up = before < 0.95;
                    keyClick(up ? Qt.Key_Right : Qt.Key_Left);
                    verify(up ? row.value > before : row.value < before,
                           name + ": the setting moved from " + before + " to " + row.value);
                    const key = Harness.settingKey(row.objectName);
                    compare(Number(Harness.storedText(key)).toFixed(3), row.value.toFixed(3),
                            name + " is saved at once");
                    keyClick(up ? Qt.Key_Down : Qt.Key_Up);
                    compare(Math.round(row.value * 100), Math.round(before * 100), name + ": back");
                } else if (control instanceof ComboBox && control.count > 1) {
                    ++pickers;
                    const before = control.currentIndex;
                    const down = before + 1 < control.count;
                    keyClick(down ? Qt.Key_Down : Qt.Key_Up);
                    compare(row.selectedIndex, before + (down ? 1 : -1), name + " chose the next");
                    keyClick(down ? Qt.Key_Up : Qt.Key_Down);
                    compare(row.selectedIndex, before, name + ": back");
                }
                Harness.restoreDefaults();
                view.currentIndex = i;
            }
        }
        verify(sliders >= 5 && pickers >= 5, sliders + " sliders, " + pickers + " pickers");
    }
}
