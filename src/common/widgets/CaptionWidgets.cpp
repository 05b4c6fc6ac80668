/*
 * Measures and paints a check box whose caption wraps. Its minimum width is the style's chrome
 * plus the widest single word, and its height at a given width comes from the caption wrapped into
 * the width left after the chrome. Both measures keep their last answer in the mutable caches and
 * reuse it while the caption, font and width stay the same. Painting lets the style draw the
 * indicator with an empty caption, then draws the caption itself, wrapped, into the style's
 * contents rectangle.
 */
#include "common/widgets/CaptionWidgets.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

// Used both to measure and to draw, so the measured height matches the painted lines; "&" marks a
// shortcut letter and takes no width of its own.
constexpr int captionFlags = Qt::TextShowMnemonic | Qt::TextWordWrap;

} // namespace

WrappingCheckBox::WrappingCheckBox(QWidget* parent)
    : WrappingCheckBox(QString(), parent) {}

// Narrower than its caption when it must be, taller by the lines that then follow.
WrappingCheckBox::WrappingCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent) {
    // Height for width makes layouts ask heightForWidth at the width they give; Minimum lets that
    // height grow past the one-line size hint.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize WrappingCheckBox::captionSize(int captionWidth) const {
    // An empty caption measures as nothing, leaving only the chrome.
    if (text().isEmpty()) return {};
    // A box narrower than its chrome is measured at 1 pixel, which puts each word on its own line.
    const int width = std::max(captionWidth, 1);
    if (lastCaption.width != width || lastCaption.text != text() || lastCaption.font != font())
        lastCaption = {text(), font(), width,
                       fontMetrics()
                           .boundingRect(QRect(0, 0, width, QWIDGETSIZE_MAX), captionFlags, text())
                           .size()};
    return lastCaption.size;
}

int WrappingCheckBox::longestWordWidth() const {
    // Here the width field holds the longest word's width, -1 until first measured; the key is
    // only the text and the font.
    if (lastWord.width >= 0 && lastWord.text == text() && lastWord.font == font())
        return lastWord.width;
    int longest = 0;
    const QFontMetrics metrics = fontMetrics();
    const QString caption = text();
    for (qsizetype at = 0; at < caption.size();) {
        // Words are split on spaces: "Save &all" gives "Save" and "&all", the latter measured
        // without its "&".
        if (caption[at].isSpace()) {
            ++at;
            continue;
        }
        qsizetype end = at;
        while (end < caption.size() && !caption[end].isSpace())
            ++end;
        const QString word = caption.sliced(at, end - at);
        longest = std::max(longest, metrics.size(Qt::TextShowMnemonic, word).width());
        at = end;
    }
    lastWord = {text(), font(), longest, {}};
    return longest;
}

QSize WrappingCheckBox::chrome() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    // Measuring empty contents leaves only what the style adds around a caption.
    return style()->sizeFromContents(QStyle::CT_CheckBox, &option, QSize(0, 0), this);
}

QSize WrappingCheckBox::minimumSizeHint() const {
    // The narrowest width at which no word has to break; the height stays that of one line.
    return {chrome().width() + longestWordWidth(), sizeHint().height()};
}

int WrappingCheckBox::heightForWidth(int width) const {
    QStyleOptionButton option;
    initStyleOption(&option);
    // For example, a width of 200 with chrome 24 pixels wide leaves 176 pixels for the caption.
    const QSize caption = captionSize(width - chrome().width());
    return style()->sizeFromContents(QStyle::CT_CheckBox, &option, caption, this).height();
}

// The style draws the box without its caption; the caption follows in the style's place for
// it, broken into lines.
void WrappingCheckBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // Emptied so that the style draws only the indicator and its focus frame.
    option.text.clear();
    painter.drawControl(QStyle::CE_CheckBox, option);
    int flags = Qt::AlignLeft | Qt::AlignVCenter | captionFlags;
    // Where the style hides shortcut underlines, the "&" is still consumed but draws no underline.
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
        flags |= Qt::TextHideMnemonic;
    const QRect area = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    style()->drawItemText(&painter, area, flags, option.palette, isEnabled(), caption,
                          QPalette::WindowText);
}

// Every line of the caption takes the click, as the single line of a plain check box does.
bool WrappingCheckBox::hitButton(const QPoint& position) const {
    return rect().contains(position);
}
