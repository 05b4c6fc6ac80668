#pragma once

#include "common/TextPair.h"
#include "transfer/ImportedFile.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class IniDocument;
class Options;
class SealedFileOpener;
class PasswordCodec;
class TraceLog;
class UserPrompt;
class WebFetch;

// The settings import dialog `TForm28` (Ctrl+O): downloads an exported settings file into
// "corvex.htm" in the program folder (or takes the one placed there by hand), checks its
// password and applies it for the rest of the run (`ImportOut`). The file may be in the plain
// form or in the sealed one (SealedSettings); the same dialog and password read both. A
// sealed file's key is derived on a worker thread (SealedFileOpener) while the window goes on,
// the dialog saying "Please wait..." as during a download.
//
// Once an import has passed its password check, imported settings are in force until exit:
// MyX passwords decode with the key of the import password, the MyX list and the phone book
// cannot be changed or saved, and "Remember this User" writes nothing. A temporary import
// also keeps the exit from writing anything to corvex.ini.
class SettingsImport : public QObject {
    Q_OBJECT
public:
    static inline const QString fileName = QStringLiteral("corvex.htm");
    static inline const QByteArray acceptHeader = "text/html, */*";
    static inline const QByteArray userAgent = "Mozilla/3.0 (compatible; Indy Library)";
    static constexpr int requestTimeoutMilliseconds = 30000;

    struct Services {
        Options& options;
        PasswordCodec& codec;
        UserPrompt& prompt;
        TraceLog& trace;
        // The window's size, news panel and position from the options.
        std::function<void()> applyWindowState = [] {};
        // The lists' commands follow the import state.
        std::function<void()> lockLists = [] {};
        // The MyX accounts and the phone book of the imported file replace those in memory.
        std::function<void(const IniDocument&)> loadLists = [](const IniDocument&) {};
        int timeoutMilliseconds = requestTimeoutMilliseconds;
    };

    explicit SettingsImport(Services services, QObject* parent = nullptr);
    ~SettingsImport() override;

    // "corvex.htm" in the program folder.
    static QString filePath();

    // The dialog's boxes.
    void setUrlBox(const QString& text);
    void setPasswordBox(const QString& text) { password = text; }
    void setTemporaryBox(bool checked) { temporaryChecked = checked; }
    QString urlBox() const { return url; }
    QString passwordBox() const { return password; }
    bool temporaryBox() const { return temporaryChecked; }
    QString caption() const { return currentCaption; }
    bool downloading() const { return !fetch.isNull(); }
    // A sealed file's key is being derived.
    bool opening() const;
    // While a download or an opening runs, "OK" does nothing.
    bool busy() const { return downloading() || opening(); }

    // Ctrl+O: the dialog opens with the caption "Import".
    void open();
    // "OK": downloads (when a URL is given) and imports the file as ImportOut does, a sealed
    // one once its key was derived off the window's thread; the dialog stays open when the
    // download fails.
    void OK();
    // "Cancel": drops a running download, leaving corvex.htm as it was, or the result of a
    // running opening, importing nothing, and closes.
    void Cancel();
    // "?".
    void Help();
    // Applies the downloaded file when its password is the typed one. True when applied;
    // a file that cannot be read (a sealed one that does not open, one too large or of too
    // many sections) is refused with the reason and changes nothing. All of it on the
    // calling thread, a sealed file's key included.
    bool ImportOut(const QString& typedPassword, bool temporary);

    bool importedSettingsInForce() const;
    // Nothing may be written to corvex.ini at exit.
    bool temporaryImportInForce() const;

    // What the dialog says under the URL box: a plain-http address carries the file where
    // anyone on the way can read it. Empty for https and for no address.
    static TextPair urlWarning(const QString& urlText);
    static QString helpText();
    static QString incorrectUrlText() { return QStringLiteral("Incorrect URL..."); }
    static QString wrongPasswordText() {
        return QStringLiteral("Supplied password is incorrect...");
    }
    static QString importCaption() { return QStringLiteral("Import"); }
    static QString waitCaption() { return QStringLiteral("Please wait..."); }

Q_SIGNALS:
    void showRequested();
    void closeRequested();
    void captionChanged(const QString& caption);
    void busyChanged(bool busy);
    void urlWarningChanged(const TextPair& warning);

private:
    void setCaption(const QString& caption);
    void downloadFailed();
    void downloaded();
    void finish();
    void opened(const ImportedFile::Read& read);
    void conclude(const ImportedFile::Read& read, const QString& typedPassword,
                  bool temporaryImport);
    bool apply(const ImportedFile::Read& read, const QString& typedPassword, bool temporaryImport);
    void dropDownload();
    void tellBusy();

    Services services;
    QString url;
    QString password;
    bool temporaryChecked = false;
    bool temporary = false;
    QString currentCaption = importCaption();
    QPointer<WebFetch> fetch;
    SealedFileOpener* opener = nullptr;
    // What OK was pressed with, for the file being opened.
    QString openingPassword;
    bool openingTemporary = false;
    bool toldBusy = false;
};
