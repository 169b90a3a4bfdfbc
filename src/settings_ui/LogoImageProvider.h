#pragma once

// "image://kivo/logo": the application logo (resources/icons/LumroLogo.svg, compiled in) drawn
// into a rounded square of corner radius 20 with a soft shadow (black at 35 %, blur radius 8,
// 3 down), rendered at the requested pixel size so it stays crisp at any scale.
//
// Geometry, in logical units: the image is kLogoCanvas square; the logo fills the centred
// kLogoSize square and the rest is room for the shadow. Ask for sourceSize = canvas × device
// pixel ratio.
//
// Threads: QML may call requestImage on its image loading thread; it touches no shared state.

#include <QQuickImageProvider>

namespace kivo {

inline constexpr int kLogoSize = 88;
inline constexpr int kLogoCanvas = 120;

class LogoImageProvider final : public QQuickImageProvider {
public:
    LogoImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace kivo
