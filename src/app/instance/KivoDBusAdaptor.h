#pragma once

// The running application's interface on the session bus: io.kivo.Kivo at /io/kivo/Kivo.
// A second `kivo` calls OpenSettings on it instead of starting twice. Later methods join here.
//
// Threads: main thread (the bus connection's thread).

#include <QDBusAbstractAdaptor>
#include <functional>

namespace kivo {

inline constexpr const char* kKivoBusName = "io.kivo.Kivo";
inline constexpr const char* kKivoObjectPath = "/io/kivo/Kivo";
inline constexpr const char* kKivoInterface = "io.kivo.Kivo";

// What the exported methods do; set by the composition root once the delegate exists. A
// method called before its handler is set is remembered and run when the handler arrives.
class KivoBusObject final : public QObject {
    Q_OBJECT
public:
    explicit KivoBusObject(QObject* parent = nullptr);
    void setOpenSettings(std::function<void()> handler);
    void openSettings();

private:
    std::function<void()> openSettings_;
    bool openSettingsPending_ = false;
};

class KivoDBusAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.kivo.Kivo")
public:
    explicit KivoDBusAdaptor(KivoBusObject* object);

public slots:
    // Shows the settings window (created on first use), raised and focused.
    void OpenSettings(); // NOLINT(readability-identifier-naming): the D-Bus method's name

private:
    KivoBusObject* object_;
};

} // namespace kivo
