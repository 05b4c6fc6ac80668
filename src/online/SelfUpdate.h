#pragma once

#include "common/TextPair.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <functional>

class Clock;
class Options;
class StatusLine;
class UpdateDownload;
class UserPrompt;
class WebFetch;

// The Update page of the About tab: the check for a newer version on the maker's site, its
// list of changes, the download of the new program file from a mirror with the check of its
// signed manifest, and the script that puts it in place when the program closes.
class SelfUpdate : public QObject {
    Q_OBJECT
public:
    static constexpr const char* updatePagePath = "/updates/corvex.htm";
    static constexpr const char* mirrorListPath = "/mirrors/corvex.htm";
    // The update page and the mirror list are a few lines each.
    static constexpr qint64 maxPageBytes = 64 * 1024;

    struct Services {
        Options& options;
        StatusLine& status;
        UserPrompt& prompt;
        Clock& clock;
        // Opens an address in the user's web browser.
        std::function<bool(const QUrl&)> openUrl = [](const QUrl&) { return false; };
        // The Exit command, as its button runs it.
        std::function<void()> exitProgram = [] {};
        // The running program file and process, which the script replaces and waits for.
        std::function<QString()> programFile = {};
        std::function<qint64()> processId = {};
        // No data for this long fails a fetch.
        int timeoutMilliseconds = 30000;
        // However slowly it comes, the program file is whole within this time.
        int downloadDeadlineMilliseconds = 60 * 60 * 1000;
    };

    // Removes what an update cut short by a crash left in the program folder.
    explicit SelfUpdate(Services services, QObject* parent = nullptr);
    ~SelfUpdate() override;

    // Check Now: fetches the update page.
    void Button24Click();
    // Shows the version and the changes of an update page and decides whether to go on.
    void CorvexUpdate(const QString& page);
    // Download: fetches the mirror list.
    void Button26Click();
    // Picks a mirror of the list and downloads from it, or opens it in the browser.
    void SetMirrors(const QString& text);
    // The link to the update page and the full change log on the forum, in the browser.
    void Label53Click();
    void Button16Click();

    // "Corvex", then "Corvex " and the latest version after a check.
    QString versionLabel() const { return latestLabel; }
    QStringList changes() const { return changeLines; }
    QString caption() const { return windowCaption; }
    // A check, a mirror list or a download is on its way: Check Now and Download wait.
    bool busy() const;
    // A verified program file and its script wait for the program to close.
    bool updateWaiting() const { return pending; }
    // At exit, when an update waits: starts the script.
    void launchUpdate();

    // Which program file the script replaces and which process it waits for; the running
    // program unless told otherwise.
    void setRunningProgram(std::function<QString()> file, std::function<qint64()> processId);

    // The verified new program, which the script puts in place, and the script.
    QString targetFile() const;
    QString scriptFile() const;

Q_SIGNALS:
    void noticeChanged();
    // A new version exists: the About tab and its Update page come to the front.
    void newVersionFound();
    void captionChanged(const QString& caption);
    void busyChanged(bool busy);

private:
    WebFetch* fetchPage(const QString& path, bool withBasicAuthentication);
    void startDownload(const QUrl& url);
    // The download has ended; its file is put in place only when it passed its own checks.
    void ContinueUpdate(bool ok, const TextPair& reason);
    void install();
    void voidWaitingUpdate();
    void failDownload(const TextPair& reason);
    void setCaption(const QString& caption);
    void busyMayHaveChanged();

    Services services;
    QString latestLabel = QStringLiteral("Corvex");
    QStringList changeLines;
    QString windowCaption;
    bool pending = false;
    bool wasBusy = false;
    // At most one of each runs: a later one replaces an earlier one, whose answer is dropped.
    QPointer<WebFetch> check;
    QPointer<WebFetch> mirrorList;
    QPointer<UpdateDownload> download;
};
