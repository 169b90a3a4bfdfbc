#pragma once

// The first-run window shown while Kivo may not read the pointing devices: what the access is
// for, a button that runs the grant and a way to quit, and, once the grant was asked for, a line
// saying what became of it (waiting, granted, or why not and what to do). A fixed 470 × 320
// dialog, titled and closable, that grows by that line; closing it only hides it (the trust poll
// keeps running).
//
// Threads: main thread only.

#include "app/delegate/AppDelegate.h"
#include "app/onboarding/OnboardingView.h"

#include <QString>
#include <memory>

class QDialog;
class QLabel;
class QPushButton;

namespace kivo {

// The window's texts, kept together so tests read the same strings the user does.
struct OnboardingTexts {
    static QString windowTitle();
    static QString title();
    static QString body(); // four paragraphs, one empty line between them
    static QString openButton();
    static QString quitButton();
    // What the window says about a request's outcome: what happened and what to do.
    static QString outcome(const AccessResult& result);
};

class OnboardingWindow final : public OnboardingView {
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
    void showAccessOutcome(const AccessResult& result) override;

    // The top-level widget (tests, screenshots).
    QDialog* widget() const { return dialog_; }

private:
    void layOut();

    QDialog* dialog_;
    QLabel* body_ = nullptr;
    QLabel* outcome_ = nullptr; // hidden until the first outcome
    QPushButton* open_ = nullptr;
    QPushButton* quit_ = nullptr;
};

std::unique_ptr<OnboardingView> makeOnboardingWindow(const OnboardingActions& actions);

} // namespace kivo
