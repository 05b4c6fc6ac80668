#pragma once

#include <QCheckBox>

// A check box whose caption breaks into further lines where the box is narrower than the
// caption, as a word-wrapped label does; text() stays the whole caption. Layouts give it the
// height its lines need at the width they give it.
class WrappingCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit WrappingCheckBox(QWidget* parent = nullptr);
    explicit WrappingCheckBox(const QString& text, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    // The indicator, the space after it and the style's frame around the caption.
    QSize chrome() const;
    QSize captionSize(int captionWidth) const;
};
