import QtQuick
import QtQuick.Controls
import Kivo.SettingsUi

// What a settings tab shows, read the way a screen reader meets it, and the user's ways of
// working its controls. Shared by the tabs' Quick tests.
QtObject {
    // One text for a section or control ("" for anything else):
    // "section:<header>" ("section:" for one without), "toggle:<name>", "picker:<name>",
    // "slider:<name>", "button:<name>", "caption:<text>". Names are the accessible names.
    function entryOf(item) {
        if (item instanceof FormSection)
            return "section:" + item.title;
        if (item instanceof ToggleRow)
            return "toggle:" + item.control.Accessible.name;
        if (item instanceof PickerRow)
            return "picker:" + item.control.Accessible.name;
        if (item instanceof SliderRow)
            return "slider:" + item.control.Accessible.name;
        if (item instanceof Caption)
            return "caption:" + item.text;
        if (item instanceof Button)
            return "button:" + item.Accessible.name;
        return "";
    }

    // The visible sections and controls under `item`, in reading order.
    function describe(item) {
        const out = [];
        const walk = (parent) => {
            for (let i = 0; i < parent.children.length; ++i) {
                const child = parent.children[i];
                if (!child.visible)
                    continue;
                const entry = entryOf(child);
                if (entry !== "")
                    out.push(entry);
                if (entry === "" || child instanceof FormSection)
                    walk(child);
            }
        };
        walk(item);
        return out;
    }

    // The first visible section or control under `item` whose entry is `entry`.
    function find(item, entry) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i];
            if (!child.visible)
                continue;
            if (entryOf(child) === entry)
                return child;
            const inner = find(child, entry);
            if (inner)
                return inner;
        }
        return null;
    }

    // The texts a picker's drop-down lists, top to bottom.
    function optionTexts(picker) {
        const texts = [];
        for (let i = 0; i < picker.control.count; ++i)
            texts.push(picker.control.textAt(i));
        return texts;
    }

    // The entries of `english` that read the same in `translated` (both from describe() of one
    // view), except the texts in `verbatim` (words the same in both languages) and headerless
    // sections.
    function untranslated(english, translated, verbatim) {
        const same = [];
        for (let i = 0; i < english.length; ++i) {
            const kept = english[i] === "section:" || verbatim.indexOf(english[i]) >= 0;
            if (!kept && translated[i] === english[i])
                same.push(english[i]);
        }
        if (translated.length !== english.length)
            same.push("(" + translated.length + " entries instead of " + english.length + ")");
        return same;
    }

    // The calls of one environment slot, oldest first.
    function callsOf(calls, slot) {
        return calls.filter(call => call.slot === slot);
    }

    // Scrolls the tab so that `item` is fully in view (clicks land only on what is shown).
    function show(item) {
        for (let up = item.parent; up; up = up.parent) {
            if (up instanceof FormPage) {
                up.reveal(item);
                return;
            }
        }
    }

    // Clicks `item` (a button, a switch, a drop-down) as a user would, at (x, y) if given.
    function click(test, item, x, y) {
        show(item);
        if (x === undefined)
            test.mouseClick(item);
        else
            test.mouseClick(item, x, y);
    }

    // Chooses the option showing `text` from the picker's drop-down with the mouse.
    function pick(test, picker, text) {
        const combo = picker.control;
        const index = combo.find(text);
        test.verify(index >= 0, "the picker offers " + text);
        click(test, combo);
        test.tryCompare(combo.popup, "opened", true);
        const list = combo.popup.contentItem;
        list.positionViewAtIndex(index, ListView.Contain);
        const row = list.itemAtIndex(index);
        test.verify(row, "the drop-down shows " + text);
        test.mouseClick(row);
        test.tryCompare(combo.popup, "visible", false);
    }
}
