#pragma once

// The first-run window shown while Kivo may not read the pointing devices: what the access is
// for, a button that runs the grant and a way to quit. A fixed 470 × 320 dialog, titled and
// closable; closing it only hides it (the trust poll keeps running).
//
// Threads: main thread only.

#include "app/AppWindow.h"
#include "app/delegate/AppDelegate.h"

#include <QString>
#include <memory>

class QDialog;

namespace kivo {

// The window's texts, kept together so tests read the same strings the user does.
struct OnboardingTexts {
    static QString windowTitle();
    static QString title();
    static QString body(); // four paragraphs, one empty line between them
    static QString openButton();
    static QString quitButton();
};

class OnboardingWindow final : public AppWindow {
public:
    explicit OnboardingWindow(const OnboardingActions& actions);
    // Hides the window; the widgets are deleted once control is back in the event loop, so
    // dropping the window from inside one of its own signals is safe.
    ~OnboardingWindow() override;
    OnboardingWindow(const OnboardingWindow&) = delete;
    OnboardingWindow& operator=(const OnboardingWindow&) = delete;

    void show() override;
    void close() override;
    bool isVisible() const override;

    // The top-level widget (tests, screenshots).
    QDialog* widget() const { return dialog_; }

private:
    QDialog* dialog_;
};

std::unique_ptr<AppWindow> makeOnboardingWindow(const OnboardingActions& actions);

} // namespace kivo
