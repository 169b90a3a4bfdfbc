#include "settings_ui/LogoImageProvider.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <vector>

namespace kivo {
namespace {

constexpr double kCornerRadius = 20.0;
constexpr double kShadowOpacity = 0.35;
constexpr double kShadowRadius = 8.0;
constexpr double kShadowOffsetY = 3.0;

// One box-blur pass of `radius` pixels over the alpha channel, along rows (horizontal) or
// columns. Three passes approximate a Gaussian of sigma ≈ radius.
// The index of pixel (row, column) in a row-major buffer `width` pixels wide, computed in
// size_t so that no product of ints can overflow first.
std::size_t pixelIndex(int row, int column, int width) {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(column);
}

void boxBlurAlpha(std::vector<float>& alpha, int width, int height, int radius, bool horizontal) {
    if (radius <= 0) {
        return;
    }
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    const auto at = [&](int line, int i) -> float& {
        return horizontal ? alpha[pixelIndex(line, i, width)] : alpha[pixelIndex(i, line, width)];
    };
    std::vector<float> source(static_cast<std::size_t>(length));
    const float scale = 1.0F / static_cast<float>(2 * radius + 1);
    for (int line = 0; line < lines; ++line) {
        for (int i = 0; i < length; ++i) {
            source[static_cast<std::size_t>(i)] = at(line, i);
        }
        float sum = 0.0F;
        for (int i = -radius; i <= radius; ++i) {
            if (i >= 0 && i < length) {
                sum += source[static_cast<std::size_t>(i)];
            }
        }
        for (int i = 0; i < length; ++i) {
            at(line, i) = sum * scale;
            const int leaving = i - radius;
            const int entering = i + radius + 1;
            if (leaving >= 0) {
                sum -= source[static_cast<std::size_t>(leaving)];
            }
            if (entering < length) {
                sum += source[static_cast<std::size_t>(entering)];
            }
        }
    }
}

QImage shadowOf(const QPainterPath& shape, QSize size, double scale) {
    const int width = size.width();
    const int height = size.height();
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shape.translated(0.0, kShadowOffsetY * scale), Qt::black);
    }
    std::vector<float> alpha(pixelIndex(height, 0, width));
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            alpha[pixelIndex(y, x, width)] = static_cast<float>(qAlpha(line[x])) / 255.0F;
        }
    }
    const int radius = std::max(1, static_cast<int>(std::lround(kShadowRadius * scale / 2.0)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurAlpha(alpha, width, height, radius, true);
        boxBlurAlpha(alpha, width, height, radius, false);
    }
    QImage shadow(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const float a = alpha[pixelIndex(y, x, width)] * static_cast<float>(kShadowOpacity);
            line[x] = qRgba(0, 0, 0, std::clamp(static_cast<int>(std::lround(a * 255.0F)), 0, 255));
        }
    }
    return shadow;
}

} // namespace

LogoImageProvider::LogoImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage LogoImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const int side =
        requestedSize.isValid() && requestedSize.width() > 0 ? requestedSize.width() : kLogoCanvas;
    const QSize canvasSize(side, side);
    if (size != nullptr) {
        *size = canvasSize;
    }
    QImage canvas(canvasSize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    if (id != QLatin1String("logo")) {
        return canvas;
    }
    const double scale = static_cast<double>(side) / kLogoCanvas;
    const double inset = (kLogoCanvas - kLogoSize) / 2.0 * scale;
    const QRectF logoRect(inset, inset, kLogoSize * scale, kLogoSize * scale);
    QPainterPath shape;
    shape.addRoundedRect(logoRect, kCornerRadius * scale, kCornerRadius * scale);

    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawImage(0, 0, shadowOf(shape, canvasSize, scale));
    painter.setClipPath(shape);
    QSvgRenderer logo(QStringLiteral(":/kivo/LumroLogo.svg"));
    if (logo.isValid()) {
        logo.setAspectRatioMode(Qt::IgnoreAspectRatio); // stretched to the square
        logo.render(&painter, logoRect);
    } else {
        painter.fillPath(shape, QColor(0x3d, 0x7e, 0xe0)); // a plain tile beats a hole
    }
    return canvas;
}

} // namespace kivo
