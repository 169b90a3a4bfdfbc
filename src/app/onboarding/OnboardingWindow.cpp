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
    title->setGeometry(fromLowerLeft(30, 258, 410, 26));

    auto* body = new QLabel(OnboardingTexts::body(), dialog_);
    body->setObjectName(QStringLiteral("body"));
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont bodyFont = body->font();
    bodyFont.setPixelSize(12);
    body->setFont(bodyFont);
    // Secondary text: the theme's placeholder colour, which follows light and dark palettes.
    body->setForegroundRole(QPalette::PlaceholderText);
    // The texts must never be cut: where the desktop's font sets the body taller than its
    // frame, the body and the window grow by the difference and the buttons move down with it.
    const int overflow = std::max(0, body->heightForWidth(410) - kBodyHeight);
    QRect bodyFrame = fromLowerLeft(30, 72, 410, kBodyHeight);
    bodyFrame.setHeight(kBodyHeight + overflow);
    body->setGeometry(bodyFrame);
    dialog_->setFixedSize(kWidth, kHeight + overflow);

    auto* open = new QPushButton(OnboardingTexts::openButton(), dialog_);
    open->setObjectName(QStringLiteral("open"));
    open->setGeometry(below(fromLowerLeft(236, 22, 204, 32), overflow));
    open->setDefault(true); // Return presses it wherever the focus is
    QObject::connect(open, &QPushButton::clicked, dialog_, [openSettings = actions.openSettings] {
        if (openSettings) {
            openSettings();
        }
    });

    auto* quit = new QPushButton(OnboardingTexts::quitButton(), dialog_);
    quit->setObjectName(QStringLiteral("quit"));
    quit->setAutoDefault(false); // a focused Quit must not take Return from the default button
    quit->setGeometry(below(fromLowerLeft(30, 22, 90, 32), overflow));
    QObject::connect(quit, &QPushButton::clicked, dialog_, [quitApp = actions.quit] {
        if (quitApp) {
            quitApp();
        }
    });

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        dialog_->move(screen->availableGeometry().center() - dialog_->rect().center());
    }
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

std::unique_ptr<AppWindow> makeOnboardingWindow(const OnboardingActions& actions) {
    return std::make_unique<OnboardingWindow>(actions);
}

} // namespace kivo
