/*
 * Builds the modal dialog that shows PasswordCodec's security text read-only and unwrapped above a
 * centred OK button that accepts it, and sizes the window to fit that text.
 */
#include "contacts/widgets/SecurityInfoDialog.h"

#include "settings/PasswordCodec.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

SecurityInfoDialog::SecurityInfoDialog(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TForm27"));
    setWindowTitle(QStringLiteral("Security Info"));
    setModal(true);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("Memo1"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setPlainText(PasswordCodec::securityInfoText());

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("Button1"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    // Tab goes from the text box to the OK button.
    setTabOrder(m_text, m_ok);

    // The width is the widest line of the text in the box's font plus 60 pixels, so no line needs
    // sideways scrolling; the height leaves room for 21 lines, the OK button and 40 pixels.
    const QFontMetrics metrics(m_text->font());
    int widest = 0;
    for (const QString& line : PasswordCodec::securityInfoText().split(u'\n'))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    resize(widest + 60, metrics.lineSpacing() * 21 + m_ok->sizeHint().height() + 40);
}

void SecurityInfoDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_text->setFocus(); // the first control takes the focus
}
