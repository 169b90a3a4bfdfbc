#pragma once

// The password prompts Kivo knows by name: windows that exist only to ask for a password, so
// typing into them is always typing a secret. Typing sounds pause while one has the focus
// (with "Quiet in password fields"), whether or not the prompt tells the accessibility bus
// about its field.
//
// Threads: pure functions, callable anywhere.

#include "core/quiet/FocusedWindow.h"

#include <span>
#include <string_view>

namespace kivo {

struct KnownPasswordPrompt {
    std::string_view name;   // as a WM_CLASS part, an app id or a desktop-file id (no ".desktop")
    std::string_view reason; // what asks for a password there
};

// Every prompt on the list, for the settings window and the tests.
std::span<const KnownPasswordPrompt> knownPasswordPrompts();

// True when any name of `window` (its application id with or without ".desktop", its WM_CLASS
// class or instance) is one of the list, compared without regard to case.
bool isKnownPasswordPrompt(const FocusedWindow& window);

} // namespace kivo
