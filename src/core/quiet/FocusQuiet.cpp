#include "core/quiet/FocusQuiet.h"

#include "core/quiet/PasswordPrompts.h"
#include "core/util/MainThread.h"

namespace kivo {

std::string FocusedApplication::shownName() const {
    if (!name.empty()) {
        return name;
    }
    constexpr std::string_view kSuffix = ".desktop";
    if (!desktopId.empty()) {
        return desktopId.ends_with(kSuffix) ? desktopId.substr(0, desktopId.size() - kSuffix.size())
                                            : desktopId;
    }
    return !window.wmClass.empty() ? window.wmClass : window.applicationId;
}

QuietScope quietScopeOf(AppQuietScope scope) {
    switch (scope) {
    case AppQuietScope::everything:
        return QuietScope::everything();
    case AppQuietScope::typing:
        return QuietScope::of({QuietTarget::typing});
    case AppQuietScope::scroll:
        return QuietScope::of({QuietTarget::scroll});
    case AppQuietScope::mouse:
        return QuietScope::of({QuietTarget::mouse, QuietTarget::drag});
    case AppQuietScope::gestures:
        return QuietScope::of({QuietTarget::gesture});
    }
    return {};
}

FocusQuiet::FocusQuiet(QuietState& quiet, AppSettings& settings)
    : quiet_(quiet), settings_(settings) {
    assertMainThread();
    // Each stream delivers its current value at once: the first update() runs before any
    // report, with nothing focused, and so reports nothing.
    subscriptions_.push_back(settings_.quietInPasswordFieldsChanges([this](bool) { update(); }));
    subscriptions_.push_back(settings_.quietInFullScreenChanges([this](bool) { update(); }));
    subscriptions_.push_back(
        settings_.quietAppsChanges([this](const AppQuietRules&) { update(); }));
}

FocusQuiet::~FocusQuiet() {
    assertMainThread();
    subscriptions_.clear();
    for (const QuietReason reason : {QuietReason::passwordField, QuietReason::passwordPrompt,
                                     QuietReason::application, QuietReason::fullScreen}) {
        quiet_.clear(reason);
    }
}

void FocusQuiet::setFocus(std::optional<FocusedApplication> focus) {
    assertMainThread();
    if (focus && !focus->kivo) {
        lastOther_ = focus;
    }
    focus_ = std::move(focus);
    update();
}

void FocusQuiet::setPasswordField(bool focused) {
    assertMainThread();
    passwordField_ = focused;
    update();
}

void FocusQuiet::update() {
    const bool inPasswords = settings_.quietInPasswordFields();
    const QuietScope typing = QuietScope::of({QuietTarget::typing});
    const FocusedApplication* other = focus_ && !focus_->kivo ? &*focus_ : nullptr;

    if (inPasswords && passwordField_) {
        quiet_.report(QuietReason::passwordField, typing);
    } else {
        quiet_.clear(QuietReason::passwordField);
    }
    if (inPasswords && other != nullptr && isKnownPasswordPrompt(other->window)) {
        quiet_.report(QuietReason::passwordPrompt, typing);
    } else {
        quiet_.clear(QuietReason::passwordPrompt);
    }
    const AppQuietRule* rule = other != nullptr && !other->desktopId.empty()
                                   ? ruleFor(settings_.quietApps(), other->desktopId)
                                   : nullptr;
    if (rule != nullptr) {
        quiet_.report(QuietReason::application, quietScopeOf(rule->silences), other->shownName());
    } else {
        quiet_.clear(QuietReason::application);
    }
    if (settings_.quietInFullScreen() && other != nullptr && other->window.fullScreen) {
        quiet_.report(QuietReason::fullScreen, QuietScope::everything());
    } else {
        quiet_.clear(QuietReason::fullScreen);
    }
}

} // namespace kivo
