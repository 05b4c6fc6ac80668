/*
 * A small modal prompt for search text, used through ask, which returns the typed text only when
 * the dialog is accepted.
 */
#include "tvguide/widgets/TvSearchDialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

TvSearchDialog::TvSearchDialog(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TForm26"));
    // The same texts in both languages.
    setWindowTitle(QStringLiteral("TV Guide - Search"));
    // Modal, so the guide cannot change while the search text is asked.
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Search for:"), this);
    edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("Edit1"));
    label->setBuddy(edit);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addLayout(buttons);
    // OK, Cancel and Enter in the edit lead only to accept or reject; exec in ask returns the
    // outcome.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the edit accepts, just as OK does.
    connect(edit, &QLineEdit::returnPressed, this, &QDialog::accept);
}

QString TvSearchDialog::text() const {
    return edit->text();
}

std::optional<QString> TvSearchDialog::ask(QWidget* parent) {
    TvSearchDialog dialog(parent);
    // Centres the dialog on the parent's top-level window, not on the parent widget itself.
    if (parent) dialog.move(parent->window()->geometry().center() - dialog.rect().center());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // An accepted empty box gives an empty string, not nullopt; only cancelling gives nothing.
    return dialog.text();
}
