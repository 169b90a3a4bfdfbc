#pragma once

// The About window's content for QML (singleton `AboutContent` of Kivo.SettingsUi): the version
// text and the build's maker, developers, web links and footer (the build's default texts in
// the user's language). A link whose address parses as
// an absolute address (a scheme and a valid rest) is `openable` and opens in the default
// browser; any other address shows its text alone.
//
// Threads: main thread only.

#include "settings_ui/BuildInfo.h"

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <functional>

class QJSEngine;
class QQmlEngine;

namespace kivo {

class AboutContent : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AboutContent)
    QML_SINGLETON

    Q_PROPERTY(QString versionText READ versionText NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString maker READ maker NOTIFY contentChanged FINAL)
    Q_PROPERTY(QStringList developers READ developers NOTIFY contentChanged FINAL)
    // {address, text, openable}
    Q_PROPERTY(QVariantMap makerSite READ makerSite NOTIFY contentChanged FINAL)
    Q_PROPERTY(QVariantMap productSite READ productSite NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString footer READ footer NOTIFY contentChanged FINAL)

public:
    // Opens an address in the default browser (QDesktopServices unless replaced).
    using Opener = std::function<void(const QUrl&)>;

    explicit AboutContent(BuildInfo build, QObject* parent = nullptr);
    ~AboutContent() override;

    static AboutContent* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    QString versionText() const;
    QString maker() const;
    QStringList developers() const;
    QVariantMap makerSite() const;
    QVariantMap productSite() const;
    QString footer() const;

    void setBuildInfo(BuildInfo build);
    void setOpener(Opener opener);

    // Whether `address` parses as an absolute address a browser can be asked to open.
    static bool isOpenable(const QString& address);
    // Opens `address` when it is openable; does nothing otherwise.
    Q_INVOKABLE void openLink(const QString& address) const;

Q_SIGNALS:
    // Also when the user's language changes (the default texts are translated).
    void contentChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BuildInfo build_;
    Opener opener_;
};

} // namespace kivo
