#include "app/ShownChoices.h"

#include "core/settings/SettingsTable.h"

#include <QCoreApplication>
#include <type_traits>

namespace kivo {

namespace {

QString translated(const char* context, const char* source) {
    if (source[0] == '\0') {
        return {};
    }
    return QCoreApplication::translate(context, source);
}

template <typename T> std::vector<ShownChoice> choicesOf() {
    std::vector<ShownChoice> list;
    if constexpr (std::is_enum_v<T>) {
        for (T value : allCases<T>()) {
            const ChoiceText text = choiceText(value);
            list.push_back({encodeSetting<T>(value), QString::fromUtf8(text.name),
                            translated(text.context, text.name)});
        }
    }
    return list;
}

} // namespace

template <typename E> QString shownName(E value) {
    const ChoiceText text = choiceText(value);
    return translated(text.context, text.name);
}
template <typename E> QString shownSubtitle(E value) {
    const ChoiceText text = choiceText(value);
    return translated(text.context, text.subtitle);
}

#define KIVO_SHOWN_TEXT_INSTANCES(E)                                                               \
    template QString shownName<E>(E);                                                              \
    template QString shownSubtitle<E>(E);
KIVO_SHOWN_TEXT_INSTANCES(Voice)
KIVO_SHOWN_TEXT_INSTANCES(HapticTickSound)
KIVO_SHOWN_TEXT_INSTANCES(TypingProfile)
KIVO_SHOWN_TEXT_INSTANCES(MouseTheme)
KIVO_SHOWN_TEXT_INSTANCES(GestureTheme)
KIVO_SHOWN_TEXT_INSTANCES(CallQuietScope)
KIVO_SHOWN_TEXT_INSTANCES(KeyReleaseSounds)
KIVO_SHOWN_TEXT_INSTANCES(OutputOnly)
KIVO_SHOWN_TEXT_INSTANCES(TypingVariation)
KIVO_SHOWN_TEXT_INSTANCES(HapticPattern)
#undef KIVO_SHOWN_TEXT_INSTANCES

std::vector<ShownChoice> shownChoices(SettingId id) {
    switch (id) {
#define KIVO_SHOWN_CHOICES(property, key, storage, type, fallback, field, scope, reset)            \
    case SettingId::property:                                                                      \
        return choicesOf<type>();
        KIVO_SETTINGS_TABLE(KIVO_SHOWN_CHOICES)
#undef KIVO_SHOWN_CHOICES
    }
    return {};
}

} // namespace kivo
