#pragma once

// The choices' names and descriptions (app/ChoiceTexts.h) in the user's language: English
// without a catalogue for it. What the settings window's pickers, the tray menu's voices and
// `kivo ctl` show.
//
// Threads: the main thread, or any thread once the translators are installed (the main thread
// installs them before anything is shown).

#include "app/ChoiceTexts.h"
#include "core/settings/SettingInfo.h"

#include <QString>
#include <vector>

namespace kivo {

template <typename E> QString shownName(E value);
template <typename E> QString shownSubtitle(E value);

// Every choice of an enumeration setting in declaration order, with its raw value, its English
// name and its name in the user's language; empty for every other setting.
struct ShownChoice {
    SettingValue raw;
    QString english;
    QString shown;
};
std::vector<ShownChoice> shownChoices(SettingId id);

} // namespace kivo
