/*
 * Lays out the Update page and ties it to the self-update object. Button clicks and link clicks go
 * to its handlers. Its noticeChanged signal refreshes the version label and the change box, and
 * its busyChanged signal disables the check and download buttons. The two checkboxes are bound
 * directly to the options.
 */
#include "online/widgets/UpdatePage.h"

#include "common/widgets/NamedWidget.h"
#include "online/SelfUpdate.h"
#include "settings/OptionKey.h"
#include "settings/widgets/OptionWidgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

UpdatePage::UpdatePage(SelfUpdate& update, Options& options, QWidget* parent)
    : QWidget(parent)
    , update(update) {
    setObjectName(QStringLiteral("TabSheet13"));
    versionLabel = named<QLabel>("Label33", this);
    // The version comes from the maker's page as it stands: shown, never read as markup.
    versionLabel->setTextFormat(Qt::PlainText);
    link = named<QLabel>("Label53", QStringLiteral("update page"), this);
    link->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    link->setCursor(Qt::PointingHandCursor);
    link->installEventFilter(this);
    changesBox = named<QPlainTextEdit>("Memo8", this);
    changesBox->setReadOnly(true);
    auto* checkNow = named<QPushButton>("Button24", this);
    auto* fullLog = named<QPushButton>("Button16", this);
    auto* download = named<QPushButton>("Button26", QStringLiteral("Download"), this);

    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    header->addWidget(versionLabel);
    header->addStretch();
    header->addWidget(link);
    layout->addLayout(header);
    // Each checkbox reads and writes its option through the binding, under the setting name that
    // OptionKey gives.
    for (const OptionKey key : {OptionKey("checkbox14"), OptionKey("checkbox15")}) {
        auto* box = new QCheckBox(this);
        OptionWidgets::bind(box, key.setting(), options);
        layout->addWidget(box);
    }
    layout->addWidget(changesBox, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {checkNow, fullLog, download})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    connect(checkNow, &QPushButton::clicked, &update, &SelfUpdate::Button24Click);
    connect(fullLog, &QPushButton::clicked, &update, &SelfUpdate::Button16Click);
    connect(download, &QPushButton::clicked, &update, &SelfUpdate::Button26Click);
    connect(&update, &SelfUpdate::noticeChanged, this, &UpdatePage::showNotice);
    // One check or download at a time: a second one would only supersede the first.
    const auto showBusy = [checkNow, download](bool busy) {
        checkNow->setEnabled(!busy);
        download->setEnabled(!busy);
    };
    connect(&update, &SelfUpdate::busyChanged, this, showBusy);
    // Both calls bring the page in line with state the update object already held before the page
    // existed, such as a check that was already running.
    showBusy(update.busy());
    showNotice();
}

void UpdatePage::showNotice() {
    versionLabel->setText(update.versionLabel());
    // The change lines go in one per text line, as plain text.
    changesBox->setPlainText(update.changes().join(u'\n'));
}

bool UpdatePage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == link && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        update.Label53Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
