#include "app/onboarding/OnboardingWindow.h"

#include "core/util/MainThread.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace kivo {

namespace {

constexpr int kWidth = 470;
constexpr int kHeight = 320;
constexpr int kBodyHeight = 176;
constexpr int kTextWidth = 410;
// The outcome line sits this far below the body; the buttons keep 12 px below it, so the window
// grows by exactly the line's height.
constexpr int kOutcomeGap = 6;

// Frames are laid out from the lower-left corner of the content, as the window was drawn;
// Qt places widgets from the top left.
QRect fromLowerLeft(int x, int y, int width, int height) {
    return {x, kHeight - y - height, width, height};
}

// Moves a frame down by `dy` (below a body that had to grow).
QRect below(QRect frame, int dy) {
    return frame.translated(0, dy);
}

} // namespace

QString OnboardingTexts::windowTitle() {
    return QCoreApplication::translate("Onboarding", "Welcome to Kivo");
}

QString OnboardingTexts::title() {
    return QCoreApplication::translate("Onboarding", "Enable Mouse and Touchpad Access");
}

QString OnboardingTexts::body() {
    return QCoreApplication::translate(
        "Onboarding",
        "Kivo adds a click sound and a touchpad haptic to your scrolling. To detect scrolling "
        "across all apps, Linux needs an administrator to let you read your mice and "
        "touchpads.\n\n"
        "Kivo only reads the timing and distance of scroll events — never their content — and "
        "sends nothing off your computer except update checks.\n\n"
        "Click below and approve with an administrator's password; a page then explains the "
        "access. "
        "You may need to quit and reopen Kivo after granting it.\n\n"
        "Typing sounds also need the separate keyboard access — you can enable that anytime "
        "from the Typing tab in Settings.");
}

QString OnboardingTexts::openButton() {
    return QCoreApplication::translate("Onboarding", "Grant Access…");
}

QString OnboardingTexts::quitButton() {
    return QCoreApplication::translate("Onboarding", "Quit");
}

QString OnboardingTexts::outcome(const AccessResult& result) {
    const QString detail = QString::fromStdString(result.detail);
    switch (result.outcome) {
    case AccessOutcome::waiting:
        return QCoreApplication::translate("Onboarding",
                                           "Waiting for an administrator to approve the access…");
    case AccessOutcome::granted:
        return QCoreApplication::translate("Onboarding",
                                           "Access granted. Kivo starts listening in a moment.");
    case AccessOutcome::dismissed:
        return QCoreApplication::translate(
            "Onboarding", "The password dialog was closed before an administrator approved. "
                          "Choose Grant Access… to ask again.");
    case AccessOutcome::notAllowed:
        return QCoreApplication::translate(
            "Onboarding", "You are not allowed to grant this access: polkit refused it. Ask an "
                          "administrator to grant it to you (the help page says how).");
    case AccessOutcome::noAgent:
        return QCoreApplication::translate(
            "Onboarding", "No authentication agent could ask for the password: this session runs "
                          "none. Start your desktop’s polkit agent, or install one (for example "
                          "lxpolkit), then choose Grant Access… again.");
    case AccessOutcome::polkitUnreachable:
        return QCoreApplication::translate(
            "Onboarding", "Kivo could not reach polkit, the system service that asks for an "
                          "administrator’s approval. Make sure polkit is installed and running "
                          "(the package polkitd), then try again.");
    case AccessOutcome::failed:
        return QCoreApplication::translate(
                   "Onboarding",
                   "The access could not be granted: %1 Try again; the system log has the "
                   "details.")
            .arg(detail);
    case AccessOutcome::helpPageNotOpened:
        return QCoreApplication::translate(
                   "Onboarding", "The help page could not be opened (no program to show it was "
                                 "found). It is at %1.")
            .arg(detail);
    }
    return {};
}

OnboardingWindow::OnboardingWindow(const OnboardingActions& actions) : dialog_(new QDialog) {
    assertMainThread();
    dialog_->setObjectName(QStringLiteral("onboarding"));
    dialog_->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint);
    dialog_->setWindowTitle(OnboardingTexts::windowTitle());
    dialog_->setModal(false);

    auto* title = new QLabel(OnboardingTexts::title(), dialog_);
    title->setObjectName(QStringLiteral("title"));
    QFont titleFont = title->font();
    // Sizes in the same logical pixels as the frames, so the texts fill the frames as drawn
    // whatever the screen's DPI (Qt scales both together on high-density screens).
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setGeometry(fromLowerLeft(30, 258, kTextWidth, 26));

    body_ = new QLabel(OnboardingTexts::body(), dialog_);
    body_->setObjectName(QStringLiteral("body"));
    body_->setWordWrap(true);
    body_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont bodyFont = body_->font();
    bodyFont.setPixelSize(12);
    body_->setFont(bodyFont);
    // Secondary text: the theme's placeholder colour, which follows light and dark palettes.
    body_->setForegroundRole(QPalette::PlaceholderText);

    // What became of the grant: the ordinary text colour, so it reads above the body's grey.
    outcome_ = new QLabel(dialog_);
    outcome_->setObjectName(QStringLiteral("outcome"));
    outcome_->setWordWrap(true);
    outcome_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    outcome_->setTextFormat(Qt::PlainText); // the detail is pkexec's or a path: never markup
    outcome_->setFont(bodyFont);
    outcome_->hide();

    open_ = new QPushButton(OnboardingTexts::openButton(), dialog_);
    open_->setObjectName(QStringLiteral("open"));
    open_->setDefault(true); // Return presses it wherever the focus is
    QObject::connect(open_, &QPushButton::clicked, dialog_, [openSettings = actions.openSettings] {
        if (openSettings) {
            openSettings();
        }
    });

    quit_ = new QPushButton(OnboardingTexts::quitButton(), dialog_);
    quit_->setObjectName(QStringLiteral("quit"));
    quit_->setAutoDefault(false); // a focused Quit must not take Return from the default button
    QObject::connect(quit_, &QPushButton::clicked, dialog_, [quitApp = actions.quit] {
        if (quitApp) {
            quitApp();
        }
    });

    layOut();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        dialog_->move(screen->availableGeometry().center() - dialog_->rect().center());
    }
}

void OnboardingWindow::layOut() {
    // The texts must never be cut: where the desktop's font sets the body taller than its
    // frame, the body and the window grow by the difference and the buttons move down with it;
    // an outcome line adds its own height below the body.
    const int overflow = std::max(0, body_->heightForWidth(kTextWidth) - kBodyHeight);
    QRect bodyFrame = fromLowerLeft(30, 72, kTextWidth, kBodyHeight);
    bodyFrame.setHeight(kBodyHeight + overflow);
    body_->setGeometry(bodyFrame);
    int grown = overflow;
    if (!outcome_->isHidden()) {
        const int height = outcome_->heightForWidth(kTextWidth);
        outcome_->setGeometry(30, bodyFrame.y() + bodyFrame.height() + kOutcomeGap, kTextWidth,
                              height);
        grown += height;
    }
    dialog_->setFixedSize(kWidth, kHeight + grown);
    open_->setGeometry(below(fromLowerLeft(236, 22, 204, 32), grown));
    quit_->setGeometry(below(fromLowerLeft(30, 22, 90, 32), grown));
}

void OnboardingWindow::showAccessOutcome(const AccessResult& result) {
    assertMainThread();
    outcome_->setText(OnboardingTexts::outcome(result));
    // A refusal or failure stands out; waiting and granted are plain news.
    QFont font = outcome_->font();
    font.setWeight(result.outcome == AccessOutcome::waiting ||
                           result.outcome == AccessOutcome::granted
                       ? QFont::Normal
                       : QFont::DemiBold);
    outcome_->setFont(font);
    outcome_->show();
    layOut();
}

OnboardingWindow::~OnboardingWindow() {
    assertMainThread();
    dialog_->hide();
    dialog_->deleteLater();
}

void OnboardingWindow::show() {
    assertMainThread();
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

void OnboardingWindow::close() {
    assertMainThread();
    dialog_->hide();
}

bool OnboardingWindow::isVisible() const {
    assertMainThread();
    return dialog_->isVisible();
}

std::unique_ptr<OnboardingView> makeOnboardingWindow(const OnboardingActions& actions) {
    return std::make_unique<OnboardingWindow>(actions);
}

} // namespace kivo
