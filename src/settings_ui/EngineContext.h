#pragma once

// Hands the module's C++ singletons to a QML engine: the QML types KivoSettings and
// AboutContent resolve to the objects attached here, so the product's windows, the screenshot
// tool and the Quick tests all bind to the same real objects. Attach before loading any QML of
// Kivo.SettingsUi into the engine; the objects must outlive the engine's use of them.
//
// Threads: main thread only.

class QQmlEngine;

namespace kivo {

class AboutContent;
class SettingsBinding;

// Registers the module's types (once per process), puts the module on the engine's import path
// and installs the logo image provider ("image://kivo/logo").
void prepareSettingsUiEngine(QQmlEngine& engine);
void attachToEngine(QQmlEngine& engine, SettingsBinding* settings, AboutContent* about);

// What attachToEngine stored; null when nothing was attached (logged by QML as a null
// singleton).
SettingsBinding* attachedSettingsBinding(const QQmlEngine* engine);
AboutContent* attachedAboutContent(const QQmlEngine* engine);

} // namespace kivo
