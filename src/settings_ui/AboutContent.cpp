#include "settings_ui/AboutContent.h"

#include "core/util/MainThread.h"
#include "settings_ui/EngineContext.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>

namespace kivo {
namespace {

// The build's About texts are its own (KIVO_ABOUT_*, cmake/KivoAboutContent.cmake). The
// defaults are in the translation catalogue, so a build that keeps them reads in the user's
// language; any other text has no translation and shows as configured.
[[maybe_unused]] constexpr const char* kDefaultTexts[] = {
    QT_TRANSLATE_NOOP("AboutContent", "The Kivo Project"),
    QT_TRANSLATE_NOOP("AboutContent", "Kivo contributors"),
    QT_TRANSLATE_NOOP("AboutContent", "Made for a tactile desktop."),
};

QString translated(const std::string& text) {
    return QCoreApplication::translate("AboutContent", text.c_str());
}

QVariantMap linkEntry(const WebLink& link) {
    const QString address = QString::fromStdString(link.address);
    return {{QStringLiteral("address"), address},
            {QStringLiteral("text"), QString::fromStdString(link.text)},
            {QStringLiteral("openable"), AboutContent::isOpenable(address)}};
}

} // namespace

AboutContent::AboutContent(BuildInfo build, QObject* parent)
    : QObject(parent), build_(std::move(build)),
      opener_([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    assertMainThread();
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
    }
}

bool AboutContent::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange) {
        Q_EMIT contentChanged();
    }
    return QObject::eventFilter(watched, event);
}

AboutContent::~AboutContent() = default;

AboutContent* AboutContent::create(QQmlEngine* engine, QJSEngine*) {
    assertMainThread();
    return attachedAboutContent(engine);
}

QString AboutContent::versionText() const {
    assertMainThread();
    return QString::fromStdString(kivo::versionText(build_));
}

QString AboutContent::maker() const {
    assertMainThread();
    return translated(build_.maker);
}

QStringList AboutContent::developers() const {
    assertMainThread();
    QStringList names;
    for (const std::string& name : build_.developers) {
        names.append(translated(name));
    }
    return names;
}

QVariantMap AboutContent::makerSite() const {
    assertMainThread();
    return linkEntry(build_.makerSite);
}

QVariantMap AboutContent::productSite() const {
    assertMainThread();
    return linkEntry(build_.productSite);
}

QString AboutContent::footer() const {
    assertMainThread();
    return translated(build_.footer);
}

void AboutContent::setBuildInfo(BuildInfo build) {
    assertMainThread();
    build_ = std::move(build);
    Q_EMIT contentChanged();
}

void AboutContent::setOpener(Opener opener) {
    assertMainThread();
    opener_ = std::move(opener);
}

bool AboutContent::isOpenable(const QString& address) {
    assertMainThread();
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() && !url.isRelative() &&
           (!url.host().isEmpty() || !url.path().isEmpty());
}

void AboutContent::openLink(const QString& address) const {
    assertMainThread();
    if (isOpenable(address) && opener_) {
        opener_(QUrl(address, QUrl::StrictMode));
    }
}

} // namespace kivo
