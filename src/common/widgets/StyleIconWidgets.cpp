/*
 * Wraps one of a style's standard icons in an icon engine that asks the style for it only on the
 * first size query, pixmap request or paint. Every such call goes through icon(), which fills the
 * cached icon once. The style is held by a QPointer, so a style destroyed before then leaves a
 * null icon. Clones copy the style and the pixmap kind, not the cached icon.
 */
#include "common/widgets/StyleIconWidgets.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>

namespace {

class DeferredStandardIcon : public QIconEngine {
public:
    DeferredStandardIcon(QStyle* style, QStyle::StandardPixmap which)
        : style(style)
        , which(which) {}

    QIconEngine* clone() const override { return new DeferredStandardIcon(style, which); }
    QString key() const override { return QStringLiteral("DeferredStandardIcon"); }
    // Asked when the icon is set; answering it must not read the files.
    bool isNull() override { return read && standardOne.isNull(); }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

private:
    const QIcon& icon() {
        if (!read) {
            // Marked read before the lookup, so a missing style is not asked again, and isNull
            // then reports the empty result.
            read = true;
            if (style) standardOne = style->standardIcon(which);
        }
        return standardOne;
    }

    QPointer<QStyle> style;
    QStyle::StandardPixmap which;
    bool read = false;
    QIcon standardOne;
};

} // namespace

QIcon StyleIconWidgets::standardIcon(QStyle* style, QStyle::StandardPixmap which) {
    return QIcon(new DeferredStandardIcon(style, which));
}
