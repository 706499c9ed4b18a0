#pragma once
// Icons of the Material Design Icons set, embedded as SVG resources and drawn in one
// colour, crisp at any size and device pixel ratio. Kinds are named as the set names them
// in PascalCase ("FileDocumentOutline"); the resource is the kebab-case file.

#include <QColor>
#include <QIcon>
#include <QString>
#include <QWidget>
#include <functional>

namespace ZavikBasic::Ide {

// ":/icons/file-document-outline.svg" for "FileDocumentOutline".
QString MaterialIconResourcePath(const QString& kind);

// True when the kind's SVG is embedded and valid.
bool HasMaterialIcon(const QString& kind);

// The kind drawn into a transparent image of the given size in device pixels, tinted.
QImage RenderMaterialIcon(const QString& kind, const QSize& size, const QColor& color);

// An icon whose colour is asked for at each paint, so it follows the theme and the
// state of its owner without being rebuilt.
QIcon CreateMaterialIcon(const QString& kind, std::function<QColor(QIcon::Mode)> color);

// Coloured by a theme brush (menus, tab headers).
QIcon ThemeBrushIcon(const QString& kind, const QString& brushKey);

// Coloured like the button's text, dimmed with it when the button is disabled.
QIcon ButtonForegroundIcon(const QString& kind, QWidget* button);

// A stand-alone icon control; its colour is WindowForegroundBrush unless set.
class MaterialIcon : public QWidget {
public:
    MaterialIcon(const QString& kind, int size, QWidget* parent = nullptr);
    QString Kind() const { return m_kind; }
    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_kind;
    int m_size;
};

}  // namespace ZavikBasic::Ide
