/*
 * Connects the download and reminder features to the window. attachPage sends both update buttons
 * to the same Button19Click and Button20 to Button20Click. It also mirrors every run change into
 * Button20's caption and into the browsing controls' enabled state. attach registers the reminder
 * dialog as TForm20 and presents it only when it is first made for an opened reminder. It also
 * gives the reminder feature a non-blocking message box and a document opener.
 */
#include "tvguide/widgets/TvUpdateWidgets.h"

#include "base/widgets/LanguageWidgets.h"
#include "base/widgets/PageHost.h"
#include "settings/Options.h"
#include "tvguide/ListingDownload.h"
#include "tvguide/ReminderForm.h"
#include "tvguide/TvDownloadFeature.h"
#include "tvguide/TvGuideFeature.h"
#include "tvguide/TvReminderFeature.h"
#include "tvguide/widgets/ReminderDialog.h"
#include "tvguide/widgets/TvGuidePage.h"

#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

void TvUpdateWidgets::attachPage(PageHost& window, const TvUpdateWidgets::Parts& parts,
                                 TvGuidePage& page) {
    ListingDownload& download = parts.tvGuide->downloads().download();
    // Button19 and Button42 share one handler.
    for (const char* update : {"Button19", "Button42"})
        QObject::connect(page.button(update), &QPushButton::clicked, &download,
                         &ListingDownload::Button19Click);
    QObject::connect(page.button("Button20"), &QPushButton::clicked, &download,
                     &ListingDownload::Button20Click);
    // While a run is in progress the browsing controls are disabled and Button20 shows the run's
    // caption, in the current options language.
    const auto showRun = [&page, &download, parts] {
        page.button("Button20")
            ->setText(download.runButtonCaption().in(interfaceLanguage(parts.options)));
        page.setBrowsingEnabled(!download.runInProgress());
    };
    QObject::connect(&download, &ListingDownload::runChanged, &page, showRun);
    // A run may have begun before the page was built.
    if (download.runInProgress()) showRun();
    // A language switch changes only the caption; the enabled state stays as the last run change
    // left it.
    window.languages().add(LanguageSwitch::Area::TvGuide, [&page, &download](Language language) {
        page.button("Button20")->setText(download.runButtonCaption().in(language));
    });
}

void TvUpdateWidgets::attach(PageHost& window, const TvUpdateWidgets::Parts& parts) {
    TvReminderFeature& reminders = parts.tvGuide->reminders();
    window.addDialog(QStringLiteral("TForm20"), [&window, &reminders, parts] {
        return new ReminderDialog(
            reminders.form(), [parts] { return interfaceLanguage(parts.options); }, &window);
    });
    // The dialog made for a reminder opens for it; once made, it follows the reminder itself.
    QObject::connect(&reminders.form(), &ReminderForm::opened, &window, [&window] {
        bool made = false;
        // made is true only when this call created the dialog. After that, later openings reach
        // the dialog through its own connection to opened.
        auto* dialog = window.dialog<ReminderDialog>(QStringLiteral("TForm20"), &made);
        // Without this, the first opened signal would be lost: it comes before the dialog, and so
        // its own connection, exists.
        if (made) dialog->present();
    });
    // A reminder's window does not wait for the user: the next reminder comes all the same.
    reminders.desktop().showMessageWindow = [&window](const QString& text) {
        auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Corvex"), text,
                                    QMessageBox::Ok, &window);
        // Each box deletes itself when closed, so repeated reminders do not pile up hidden boxes.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
    };
    reminders.desktop().openDocument = [](const QString& target) {
        // A relative name is taken as a file under the current directory, and a full URL stays a
        // URL.
        return QDesktopServices::openUrl(
            QUrl::fromUserInput(target, QDir::currentPath(), QUrl::AssumeLocalFile));
    };
}
