// Guards against drop-downs that cut their text short: every tab but the first is laid out
// while hidden, and each picker must still be wide enough for its widest option and its arrow
// once its tab is shown.
import QtQuick
import QtQuick.Controls
import QtTest
import Kivo.SettingsUi
import KivoTest

TestCase {
    id: testCase
    name: "PickerWidths"
    when: windowShown
    width: 440
    height: 560
    visible: true

    Component {
        id: viewComponent
        SettingsView {
            width: 440
            height: 560
        }
    }

    FontMetrics {
        id: metrics
    }

    function init() {
        failOnWarning(/./);
        Harness.restoreDefaults();
    }

    function pickersIn(item, out) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i];
            if (child instanceof PickerRow)
                out.push(child);
            else
                pickersIn(child, out);
        }
        return out;
    }

    function test_every_picker_fits_its_widest_option_data() {
        return [
            { tag: "general", index: 0, tab: "generalTab", pickers: 2 },
            { tag: "scroll", index: 1, tab: "scrollTab", pickers: 1 },
            { tag: "typing", index: 2, tab: "typingTab", pickers: 3 },
            { tag: "mouse", index: 3, tab: "mouseTab", pickers: 1 },
            { tag: "gestures", index: 4, tab: "gestureTab", pickers: 1 }
        ];
    }

    function test_every_picker_fits_its_widest_option(data) {
        const view = createTemporaryObject(viewComponent, testCase);
        verify(view);
        waitForRendering(view);
        view.currentIndex = data.index;
        waitForRendering(view);
        const pickers = pickersIn(findChild(view, data.tab), []);
        compare(pickers.length, data.pickers);
        for (const picker of pickers) {
            const combo = picker.control;
            verify(combo.indicator.visible, picker.title + ": the arrow shows");
            metrics.font = combo.font;
            const text = combo.contentItem;
            // The text starts after its own left margin and may run to the field's edge.
            const room = text.width - text.leftPadding;
            for (let i = 0; i < combo.count; ++i) {
                const needed = metrics.advanceWidth(combo.textAt(i));
                verify(needed <= room, picker.title + ": \"" + combo.textAt(i) + "\" needs "
                       + needed + ", has " + room);
            }
        }
    }
}
