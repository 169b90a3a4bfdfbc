pragma Singleton
import QtQuick

// Every colour the windows draw themselves, from one place: the palette of the item that asks
// (the desktop's, light or dark), each fill with the text role that belongs on it. Texts on
// the window take windowText, texts in a section's box take text (the pair of base, the box's
// fill), so no text is ever drawn in a colour meant for another background. A style's own text
// colours are never relied on: a dark style's light text over the palette's light boxes is how
// texts vanished.
QtObject {
    // The window's fill: see-through only where the compositor blurs what is behind it.
    function windowFill(palette: var, blurred: bool): color {
        return blurred ? Qt.rgba(palette.window.r, palette.window.g, palette.window.b, 0.78)
                       : palette.window;
    }

    // Text on the window, and its quieter form (captions, labels beside values).
    function windowText(palette: var): color {
        return palette.windowText;
    }
    // Disabled, the palette's disabled text colour as it is: it is dimmed already, and dimming
    // it again left a disabled caption at 1.3:1 on the light box.
    function secondaryWindowText(palette: var, enabled: bool): color {
        return enabled ? Qt.tint(palette.window, Qt.rgba(palette.windowText.r,
                                                          palette.windowText.g,
                                                          palette.windowText.b, 0.62))
                       : palette.windowText;
    }

    // A section's box: the palette's base, blended a little into the window, with a hairline.
    function box(palette: var): color {
        return Qt.tint(palette.window, Qt.rgba(palette.base.r, palette.base.g, palette.base.b,
                                               0.62));
    }
    function boxBorder(palette: var): color {
        return Qt.rgba(palette.windowText.r, palette.windowText.g, palette.windowText.b, 0.12);
    }
    // Text in a box, and its quieter form.
    function boxText(palette: var): color {
        return palette.text;
    }
    function secondaryBoxText(palette: var, enabled: bool): color {
        return enabled ? Qt.tint(box(palette), Qt.rgba(palette.text.r, palette.text.g,
                                                       palette.text.b, 0.62))
                       : palette.text;
    }

    // The edge of a control's shape in a box (a switch's track, a slider's groove, a handle):
    // the box's text colour half into the box, 4:1 against it in the light palette and 4.5:1 in
    // the dark one (the style's outline, the window colour darkened, was 2.3:1 on the light box
    // and 1.2:1 on the dark one). Dimmed with the text where the control is disabled.
    function controlOutline(palette: var): color {
        return Qt.tint(box(palette), Qt.rgba(palette.text.r, palette.text.g, palette.text.b, 0.5));
    }
    // The part of a track or groove that is off: the box, a little towards the text colour.
    function controlTrack(palette: var): color {
        return Qt.tint(box(palette), Qt.rgba(palette.text.r, palette.text.g, palette.text.b, 0.08));
    }
    // The part that is on, and its edge.
    function controlOn(palette: var): color {
        return palette.highlight;
    }
    // A third of the way to the text colour: darker in the light palette, lighter in the dark.
    function controlOnOutline(palette: var): color {
        return Qt.tint(palette.highlight, Qt.rgba(palette.text.r, palette.text.g, palette.text.b,
                                                  0.3));
    }
    // A switch's or a slider's handle.
    function handle(palette: var): color {
        return palette.button;
    }
    // The keyboard focus ring (FocusRing.qml): the highlight, a third of the way to the text
    // colour, so that it stands out by 3:1 from the boxes, the window and the tabs' own fills
    // alike (the bare highlight was 2.8:1 on a light tab).
    function focusRing(palette: var): color {
        return Qt.tint(palette.highlight, Qt.rgba(palette.windowText.r, palette.windowText.g,
                                                  palette.windowText.b, 0.3));
    }

    // A divider on the window.
    function separator(palette: var): color {
        return Qt.tint(palette.window, Qt.rgba(palette.windowText.r, palette.windowText.g,
                                               palette.windowText.b, 0.2));
    }

    // A link on the window; plain window text where it does not open anything.
    function link(palette: var, openable: bool): color {
        return openable ? palette.link : palette.windowText;
    }

    // The no-tray notice: a highlight-tinted box on the window, with window text.
    function notice(palette: var): color {
        return Qt.tint(palette.window, Qt.rgba(palette.highlight.r, palette.highlight.g,
                                               palette.highlight.b, 0.16));
    }
    function noticeBorder(palette: var): color {
        return Qt.tint(palette.window, Qt.rgba(palette.highlight.r, palette.highlight.g,
                                               palette.highlight.b, 0.5));
    }

    // A warning on the window (the settings could not be saved): an orange-tinted box, with
    // window text.
    readonly property color warningTint: Qt.rgba(0.85, 0.33, 0.1, 1)
    function warning(palette: var): color {
        return Qt.tint(palette.window, Qt.rgba(warningTint.r, warningTint.g, warningTint.b, 0.16));
    }
    function warningBorder(palette: var): color {
        return Qt.tint(palette.window, Qt.rgba(warningTint.r, warningTint.g, warningTint.b, 0.6));
    }
}
