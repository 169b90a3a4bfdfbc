#include "core/quiet/PasswordPrompts.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace kivo {

namespace {

// The program names (GTK and Qt name their windows' WM_CLASS and app id after them), each with
// what it asks for.
constexpr std::array<KnownPasswordPrompt, 19> kPrompts = {{
    {"polkit-gnome-authentication-agent-1", "an administrator's password (polkit, GNOME's agent)"},
    {"polkit-kde-authentication-agent-1", "an administrator's password (polkit, KDE's agent)"},
    {"org.kde.polkit-kde-authentication-agent-1",
     "an administrator's password (polkit, KDE's agent)"},
    {"polkit-mate-authentication-agent-1", "an administrator's password (polkit, MATE's agent)"},
    {"lxpolkit", "an administrator's password (polkit, LXDE's agent)"},
    {"lxqt-policykit-agent", "an administrator's password (polkit, LXQt's agent)"},
    {"xfce-polkit", "an administrator's password (polkit, Xfce's agent)"},
    {"gcr-prompter", "a keyring or GnuPG passphrase (GNOME's system prompter)"},
    {"pinentry", "a GnuPG passphrase"},
    {"pinentry-gtk-2", "a GnuPG passphrase"},
    {"pinentry-qt", "a GnuPG passphrase"},
    {"ssh-askpass", "an SSH key's passphrase"},
    {"gnome-ssh-askpass", "an SSH key's passphrase"},
    {"ksshaskpass", "an SSH key's passphrase (KDE)"},
    {"lxqt-openssh-askpass", "an SSH key's passphrase (LXQt)"},
    {"kwalletd5", "the KDE Wallet's password"},
    {"kwalletd6", "the KDE Wallet's password"},
    {"kdesu", "an administrator's password (KDE's su)"},
    {"kscreenlocker_greet", "the session's password (KDE's lock screen)"},
}};

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool known(std::string_view name) {
    if (name.ends_with(".desktop")) {
        name.remove_suffix(std::string_view(".desktop").size());
    }
    return !name.empty() && std::any_of(kPrompts.begin(), kPrompts.end(), [&](const auto& prompt) {
        return sameName(prompt.name, name);
    });
}

} // namespace

std::span<const KnownPasswordPrompt> knownPasswordPrompts() {
    return kPrompts;
}

bool isKnownPasswordPrompt(const FocusedWindow& window) {
    return known(window.applicationId) || known(window.wmClass) || known(window.wmInstance);
}

} // namespace kivo
