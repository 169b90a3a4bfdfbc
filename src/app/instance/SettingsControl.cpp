#include "app/instance/SettingsControl.h"

#include "core/util/MainThread.h"

#include <cmath>

namespace kivo {

namespace {

std::string quoted(std::string_view key) {
    return "'" + std::string(key) + "'";
}

std::string listOf(const std::vector<SettingValue>& choices) {
    std::string text;
    for (const auto& choice : choices) {
        text += (text.empty() ? "" : ", ") + describe(choice);
    }
    return text;
}

std::string_view typeWord(const SettingValue& value) {
    switch (value.index()) {
    case 0:
        return "a boolean";
    case 1:
        return "a number";
    case 2:
        return "an integer";
    default:
        return "a string";
    }
}

// Why `value` is no value of the setting, or empty when it is one.
std::string refusal(const SettingInfo& info, const SettingValue& value) {
    const std::string key = quoted(info.key);
    switch (info.storage) {
    case SettingStorage::Bool:
        if (!std::holds_alternative<bool>(value)) {
            return key + " takes a boolean (true or false), not " + std::string(typeWord(value)) +
                   ".";
        }
        return {};
    case SettingStorage::Double: {
        const auto number = storedValueAs<double>(value);
        const auto range = documentedRange(info.id);
        if (!number || !std::isfinite(*number)) {
            return key + " takes a number from " + describe(range->minimum) + " to " +
                   describe(range->maximum) + ", not " +
                   (number ? std::string("a non-finite value") : std::string(typeWord(value))) +
                   ".";
        }
        if (*number < range->minimum || *number > range->maximum) {
            return key + " takes a number from " + describe(range->minimum) + " to " +
                   describe(range->maximum) + "; " + describe(*number) + " is outside it.";
        }
        return {};
    }
    case SettingStorage::Integer:
    case SettingStorage::RawString: {
        const auto choices = settingChoices(info.id);
        for (const auto& choice : choices) {
            if (choice == value) {
                return {};
            }
        }
        return key + " takes one of " + listOf(choices) + "; " + describe(value) +
               " is none of them.";
    }
    }
    return key + " cannot be set.";
}

// The two settings stored beside the 25, listed after them.
constexpr std::string_view kTypingPackKey = AppSettings::kTypingPackKey;
constexpr std::string_view kSpatialSoundKey = AppSettings::kSpatialSoundKey;
constexpr std::size_t kKeyCount = kSettingCount + 2;

} // namespace

SettingsControl::SettingsControl(AppSettings& settings, PackLookup isImportedPack)
    : settings_(settings), isImportedPack_(std::move(isImportedPack)) {
    assertMainThread();
    subscribing_ = true;
    for (const SettingInfo& info : settingInfos()) {
        const SettingId id = info.id;
        subscriptions_.push_back(settings_.subscribe(
            id, [this, id](const SettingValue& value) { announce(id, value); }));
    }
    subscriptions_.push_back(settings_.typingPackChanges(
        [this](const std::string& pack) { announce(kTypingPackKey, SettingValue(pack)); }));
    subscriptions_.push_back(settings_.spatialSoundChanges(
        [this](bool on) { announce(kSpatialSoundKey, SettingValue(on)); }));
    subscribing_ = false;
}

void SettingsControl::announce(std::string_view key, const SettingValue& value) {
    if (!subscribing_ && listener_) {
        listener_(key, value);
    }
}

void SettingsControl::announce(SettingId id, const SettingValue& value) {
    if (subscribing_) {
        return;
    }
    if ((id == SettingId::masterEnabled || id == SettingId::hapticsEnabled) && !muted()) {
        beforeMute_.reset(); // switched on again some other way: nothing to restore any more
    }
    if (listener_) {
        listener_(settingInfo(id).key, value);
    }
}

std::vector<std::string> SettingsControl::keys() const {
    assertMainThread();
    std::vector<std::string> keys;
    for (const SettingInfo& info : settingInfos()) {
        keys.emplace_back(info.key);
    }
    keys.emplace_back(kTypingPackKey);
    keys.emplace_back(kSpatialSoundKey);
    return keys;
}

SettingsControl::Lookup SettingsControl::get(std::string_view key) const {
    assertMainThread();
    if (key == kTypingPackKey) {
        return {SettingValue(settings_.typingPack()), {}};
    }
    if (key == kSpatialSoundKey) {
        return {SettingValue(settings_.spatialSound()), {}};
    }
    const auto id = settingKeyed(key);
    if (!id) {
        return {std::nullopt, "No setting has the key " + quoted(key) + "; Keys lists the " +
                                  std::to_string(kKeyCount) + " keys."};
    }
    return {settings_.value(*id), {}};
}

std::string SettingsControl::setExtra(std::string_view key, const SettingValue& value) {
    if (key == kSpatialSoundKey) {
        if (!std::holds_alternative<bool>(value)) {
            return quoted(key) + " takes a boolean (true or false), not " +
                   std::string(typeWord(value)) + ".";
        }
        settings_.spatialSound(std::get<bool>(value));
        return {};
    }
    const auto* pack = std::get_if<std::string>(&value);
    if (pack == nullptr) {
        return quoted(key) + " takes \"\" (the built-in sounds) or the id of an imported pack, " +
               "not " + std::string(typeWord(value)) + ".";
    }
    if (!pack->empty() && !(isImportedPack_ && isImportedPack_(*pack))) {
        return quoted(key) + " takes \"\" (the built-in sounds) or the id of an imported pack; " +
               describe(value) + " is no imported pack (kivo pack list shows them).";
    }
    settings_.typingPack(*pack);
    return {};
}

std::string SettingsControl::set(std::string_view key, const SettingValue& value) {
    assertMainThread();
    if (key == kTypingPackKey || key == kSpatialSoundKey) {
        return setExtra(key, value);
    }
    const auto id = settingKeyed(key);
    if (!id) {
        return get(key).error;
    }
    const SettingInfo& info = settingInfo(*id);
    if (auto why = refusal(info, value); !why.empty()) {
        return why;
    }
    // A Double setting given an integer takes it as that number.
    SettingValue stored = value;
    if (info.storage == SettingStorage::Double) {
        stored = *storedValueAs<double>(value);
    }
    if (!settings_.setValue(*id, stored)) {
        return quoted(key) + " did not take " + describe(value) + ".";
    }
    return {};
}

bool SettingsControl::muted() const {
    assertMainThread();
    return !settings_.masterEnabled() && !settings_.hapticsEnabled();
}

void SettingsControl::setMuted(bool mute) {
    assertMainThread();
    if (mute == muted()) {
        return; // muting twice must not remember the muted values as the ones to restore
    }
    if (mute) {
        const Remembered before{settings_.masterEnabled(), settings_.hapticsEnabled()};
        settings_.masterEnabled(false);
        settings_.hapticsEnabled(false);
        beforeMute_ = before;
        return;
    }
    const Remembered restore = beforeMute_.value_or(Remembered{true, true});
    beforeMute_.reset();
    settings_.masterEnabled(restore.masterEnabled);
    settings_.hapticsEnabled(restore.hapticsEnabled);
}

bool SettingsControl::toggleMuted() {
    assertMainThread();
    setMuted(!muted());
    return muted();
}

} // namespace kivo
