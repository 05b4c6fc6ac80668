#pragma once

#include "common/TextPair.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <functional>

class Clock;
class Options;
class StatusLine;
class UserPrompt;

// The Update page of the About tab: the check for a newer version on the maker's site, its
// list of changes, the download of the new program file from a mirror, its signature check,
// and the script that puts it in place when the program closes.
class SelfUpdate : public QObject {
    Q_OBJECT
public:
    static constexpr const char* updatePagePath = "/updates/corvex.htm";
    static constexpr const char* mirrorListPath = "/mirrors/corvex.htm";
    static constexpr const char* signatureSuffix = ".sig";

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
        int timeoutMilliseconds = 30000;
    };

    explicit SelfUpdate(Services services, QObject* parent = nullptr);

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
    // A verified program file and its script wait for the program to close.
    bool updateWaiting() const { return pending; }
    // At exit, when an update waits: starts the script.
    void launchUpdate();

    // Which program file the script replaces and which process it waits for; the running
    // program unless told otherwise.
    void setRunningProgram(std::function<QString()> file, std::function<qint64()> processId);

    QString targetFile() const;
    QString scriptFile() const;

Q_SIGNALS:
    void noticeChanged();
    // A new version exists: the About tab and its Update page come to the front.
    void newVersionFound();
    void captionChanged(const QString& caption);

private:
    void startDownload(const QUrl& url);
    void fetchSignature(const QUrl& url, const QString& target);
    // The download has ended; the file is put in place only when the signature holds.
    void ContinueUpdate(bool downloaded, const QString& target, const QByteArray& signature);
    bool verified(const QString& target, const QByteArray& signature);
    void setCaption(const QString& caption);
    void failDownload(const QString& target, bool deleteTarget);

    Services services;
    QString latestLabel = QStringLiteral("Corvex");
    QStringList changeLines;
    QString windowCaption;
    bool pending = false;
};
