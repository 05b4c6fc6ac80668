/*
 * Builds the Export Settings page: fixed instructions, a masked password field and an Export
 * button. The page keeps no state of its own. Each change to the field goes to SettingsExport
 * through setPasswordBox, and the button only calls its Button45Click, so the export and its
 * password live in SettingsExport. The lambdas hold a reference to it, so the SettingsExport must
 * outlive this page.
 */
#include "transfer/ExportPage.h"

#include "transfer/SettingsExport.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The same in both interface languages.
constexpr const char* instructionLines[] = {
    "You can export almost all of the Corvex settings so",
    "that you can easily access Corvex from any other",
    "location. Steps: ",
    "1) Provide a general settings password. This will ensure",
    "that nobody can use your configuration file. Your accounts",
    "passwords will be encoded based on this password.",
    "2) Press the Export button and upload your configuration",
    "file on to any http server.",
    "3) Start Corvex. Press CTRL+O and type the URL",
    "containing your uploaded configuration file. Type in your",
    "password and you are done.",
};

} // namespace

// Static, so the text is available without a page. The lines are joined with '\n', with no newline
// at the end, and the QLabel shows each on its own line.
QString ExportPage::instructions() {
    QStringList lines;
    for (const char* line : instructionLines)
        lines.append(QString::fromLatin1(line));
    return lines.join(u'\n');
}

ExportPage::ExportPage(SettingsExport& settingsExport, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet16"));
    auto* text = new QLabel(instructions(), this);
    text->setObjectName(QStringLiteral("Label68"));

    // Starts from the password SettingsExport already holds, so a rebuilt page shows what was
    // typed before.
    password = new QLineEdit(settingsExport.passwordBox(), this);
    password->setObjectName(QStringLiteral("Edit14"));
    password->setEchoMode(QLineEdit::Password);
    // Connected after the starting text is set, so that text is not sent back. textChanged also
    // fires on changes made by code, not only on typing.
    connect(password, &QLineEdit::textChanged, this,
            [&settingsExport](const QString& typed) { settingsExport.setPasswordBox(typed); });
    auto* passwordLabel = new QLabel(QStringLiteral("Password"), this);
    passwordLabel->setObjectName(QStringLiteral("Label69"));
    // The label names the field it stands beside in the form row.
    passwordLabel->setBuddy(password);

    exportButton = new QPushButton(QStringLiteral("Export"), this);
    exportButton->setObjectName(QStringLiteral("Button45"));
    connect(exportButton, &QPushButton::clicked, this,
            [&settingsExport] { settingsExport.Button45Click(); });

    auto* row = new QFormLayout;
    row->addRow(passwordLabel, password);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(row);
    layout->addWidget(exportButton, 0, Qt::AlignLeft);
    layout->addStretch();
}
