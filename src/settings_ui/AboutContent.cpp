#include "settings_ui/AboutContent.h"

#include "settings_ui/EngineContext.h"

#include <QDesktopServices>

namespace kivo {
namespace {

QVariantMap linkEntry(const WebLink& link) {
    const QString address = QString::fromStdString(link.address);
    return {{QStringLiteral("address"), address},
            {QStringLiteral("text"), QString::fromStdString(link.text)},
            {QStringLiteral("openable"), AboutContent::isOpenable(address)}};
}

} // namespace

AboutContent::AboutContent(BuildInfo build, QObject* parent)
    : QObject(parent), build_(std::move(build)),
      opener_([](const QUrl& url) { QDesktopServices::openUrl(url); }) {}

AboutContent::~AboutContent() = default;

AboutContent* AboutContent::create(QQmlEngine* engine, QJSEngine*) {
    return attachedAboutContent(engine);
}

QString AboutContent::versionText() const {
    return QString::fromStdString(kivo::versionText(build_));
}

QString AboutContent::maker() const {
    return QString::fromStdString(build_.maker);
}

QStringList AboutContent::developers() const {
    QStringList names;
    for (const std::string& name : build_.developers) {
        names.append(QString::fromStdString(name));
    }
    return names;
}

QVariantMap AboutContent::makerSite() const {
    return linkEntry(build_.makerSite);
}

QVariantMap AboutContent::productSite() const {
    return linkEntry(build_.productSite);
}

QString AboutContent::footer() const {
    return QString::fromStdString(build_.footer);
}

void AboutContent::setBuildInfo(BuildInfo build) {
    build_ = std::move(build);
    Q_EMIT contentChanged();
}

void AboutContent::setOpener(Opener opener) {
    opener_ = std::move(opener);
}

bool AboutContent::isOpenable(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() && !url.isRelative() &&
           (!url.host().isEmpty() || !url.path().isEmpty());
}

void AboutContent::openLink(const QString& address) const {
    if (isOpenable(address) && opener_) {
        opener_(QUrl(address, QUrl::StrictMode));
    }
}

} // namespace kivo
