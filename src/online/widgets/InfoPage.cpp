/*
 * Builds one fetched-text tab from a set of object names: a word-wrapped caption that is buddy to
 * a read-only plain-text box, and a button row whose fetch button re-emits its clicks as
 * fetchPressed. showText replaces the box's whole text.
 */
#include "online/widgets/InfoPage.h"

#include "common/widgets/NamedWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

InfoPage::InfoPage(const Names& names, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QString::fromLatin1(names.page));
    auto* caption = named<QLabel>(names.caption, QString::fromUtf8(names.captionText), this);
    caption->setWordWrap(true);
    textBox = named<QPlainTextEdit>(names.box, this);
    textBox->setReadOnly(true);
    textBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fetchButton = named<QPushButton>(names.button, this);
    caption->setBuddy(textBox);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(textBox, 1);
    buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(fetchButton);
    layout->addLayout(buttons);
    connect(fetchButton, &QPushButton::clicked, this, &InfoPage::fetchPressed);
}

void InfoPage::addButton(QWidget* control) {
    // Inserting at the fetch button's index keeps added controls to its left, and each later one
    // lands right beside it.
    buttons->insertWidget(buttons->indexOf(fetchButton), control);
}

void InfoPage::showText(const QString& text) {
    textBox->setPlainText(text);
}
