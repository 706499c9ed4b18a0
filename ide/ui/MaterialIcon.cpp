/*
 * Draws single-colour icons from embedded SVG resources at any size and device pixel ratio. One
 * renderer per kind is cached for the whole run. RenderMaterialIcon paints the SVG into a
 * transparent image and then floods it with the colour, so only the shape's coverage survives.
 * TintedSvgIconEngine asks its colour callback at every paint, which lets the icons from
 * CreateMaterialIcon, ThemeBrushIcon and ButtonForegroundIcon follow the theme or a button's
 * palette without being rebuilt. The MaterialIcon widget paints the same way in the window
 * foreground brush, dimmed when disabled.
 */
#include "MaterialIcon.h"

#include "ide/shell/ConfiguredSettings.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>

namespace ZavikBasic::Ide {

namespace {

// The renderer is created on the first request for a kind and kept even when invalid, so a missing
// resource is loaded only once. Invalid renderers come back as null, so callers draw nothing for
// them.
QSvgRenderer* Renderer(const QString& kind) {
    static QHash<QString, QSvgRenderer*> cache;  // UI thread only; lives for the run
    auto it = cache.find(kind);
    if (it == cache.end()) it = cache.insert(kind, new QSvgRenderer(MaterialIconResourcePath(kind)));
    return it.value()->isValid() ? it.value() : nullptr;
}

class TintedSvgIconEngine : public QIconEngine {
public:
    TintedSvgIconEngine(QString kind, std::function<QColor(QIcon::Mode)> color)
        : m_kind(std::move(kind)), m_color(std::move(color)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // A 16x16 rect at ratio 2 renders a 32x32 image tagged with ratio 2, so drawImage maps it
        // back onto the 16x16 rect at full device resolution.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QImage image = RenderMaterialIcon(m_kind, rect.size() * ratio, m_color(mode));
        image.setDevicePixelRatio(ratio);
        painter->drawImage(rect, image);
    }

    // The requested size is used as given here, with no device pixel ratio applied.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        return QPixmap::fromImage(RenderMaterialIcon(m_kind, size, m_color(mode)));
    }

    QIconEngine* clone() const override { return new TintedSvgIconEngine(m_kind, m_color); }

private:
    QString m_kind;
    std::function<QColor(QIcon::Mode)> m_color;
};

QColor Dimmed(QColor color, QIcon::Mode mode) {
    // Integer arithmetic: alpha 255 becomes 255*45/100 = 114.
    if (mode == QIcon::Disabled) color.setAlpha(color.alpha() * 45 / 100);
    return color;
}

}  // namespace

// A hyphen goes before each upper-case letter except the first, and every letter is lowered.
QString MaterialIconResourcePath(const QString& kind) {
    QString file;
    for (qsizetype i = 0; i < kind.size(); ++i) {
        const QChar c = kind.at(i);
        if (c.isUpper() && i > 0) file += QLatin1Char('-');
        file += c.toLower();
    }
    return QStringLiteral(":/icons/") + file + QStringLiteral(".svg");
}

bool HasMaterialIcon(const QString& kind) { return Renderer(kind) != nullptr; }

QImage RenderMaterialIcon(const QString& kind, const QSize& size, const QColor& color) {
    // A premultiplied format filled with transparent pixels means an unknown kind still yields a
    // blank image of the requested size.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (QSvgRenderer* renderer = Renderer(kind)) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
        // With SourceIn the fill takes the alpha already drawn, so antialiased edges keep their
        // partial coverage in the new colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    return image;
}

QIcon CreateMaterialIcon(const QString& kind, std::function<QColor(QIcon::Mode)> color) {
    return QIcon(new TintedSvgIconEngine(kind, std::move(color)));
}

QIcon ThemeBrushIcon(const QString& kind, const QString& brushKey) {
    return CreateMaterialIcon(
        kind, [brushKey](QIcon::Mode mode) { return Dimmed(GetThemeBrush(brushKey, QColor(0x4C, 0x4F, 0x69)), mode); });
}

QIcon ButtonForegroundIcon(const QString& kind, QWidget* button) {
    // The QPointer turns null when the button is destroyed, and the callback then returns gray
    // instead of reading a deleted widget.
    QPointer<QWidget> owner(button);
    return CreateMaterialIcon(kind, [owner](QIcon::Mode mode) {
        if (!owner) return QColor(Qt::gray);
        // Only Disabled maps to the Disabled group; every other mode reads the Active group.
        const QPalette::ColorGroup group = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
        return owner->palette().color(group, QPalette::ButtonText);
    });
}

MaterialIcon::MaterialIcon(const QString& kind, int size, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_size(size) {
    setFixedSize(size, size);
    // Clicks pass through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MaterialIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    const QColor color = GetThemeBrush(QStringLiteral("WindowForegroundBrush"), QColor(0x4C, 0x4F, 0x69));
    // The widget's current size is used, not the stored size, scaled to device pixels.
    QImage image = RenderMaterialIcon(m_kind, size() * ratio, isEnabled() ? color : Dimmed(color, QIcon::Disabled));
    image.setDevicePixelRatio(ratio);
    painter.drawImage(QPoint(0, 0), image);
}

}  // namespace ZavikBasic::Ide
