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
    int longestWordWidth() const;

    // Layouts ask for the same measures again and again while they settle: the last answers
    // are kept for as long as the caption and the font stay as they were.
    struct CaptionMeasure {
        QString text;
        QFont font;
        int width = -1;
        QSize size;
    };
    mutable CaptionMeasure lastCaption;
    mutable CaptionMeasure lastWord;
};
