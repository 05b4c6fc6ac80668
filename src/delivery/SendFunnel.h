#pragma once

#include "common/Clock.h"
#include "common/TextPair.h"
#include "delivery/SendOutcome.h"

#include <QObject>
#include <functional>

class DeviceRoad;
class MessageForm;
class Options;
class StatusLine;
class TraceLog;
class UserPrompt;
class ZappRoad;

// Everything a press of Send runs through: the checks of the message and the recipient, the
// number rules, the phone book, recipient lists, the cut of an over-long message, the choice
// of road, and the device road's completion that sends the next part or recipient or returns
// the Messages tab to its ready state. Also Stop.
class SendFunnel : public QObject {
    Q_OBJECT
public:
    static constexpr int myxSegment = 160;
    static constexpr int zappSegment = 130;
    static constexpr int commandLineCloseDelayMs = 10000;
    static constexpr int portalLogoutDelayMs = 8000;
    static constexpr int zappContinuationDelayMs = 8000;
    static constexpr int zappSettleDelayMs = 1000;

    // What the funnel asks of the rest of the program; the program's root answers it.
    class Program {
    public:
        virtual QString formatAnsi(const QString& text) = 0;
        // The phone book: the recipient field as a name becomes that entry's number.
        virtual QString resolveName(const QString& recipient) = 0;
        // Recipients exempt from the length check (section "ONU").
        virtual bool isExemptRecipient(const QString& recipient) = 0;
        virtual QString zappUser() = 0;
        virtual QString zappPassword() = 0;
        // Asks the main window to close; false when it stayed open (tray, or No to the
        // exit question).
        virtual bool closeMainWindow() = 0;
        // The close the command line asked for once its send is done: no exit question.
        virtual bool closeForCommandLine() = 0;
        virtual void hideToTray() = 0;
        virtual void showFromTray() = 0;
        // The delivery log's entry for a part sent through the portal; false when it could
        // not be written (the user has been told).
        virtual bool addLogEntry(const QString& zappUser, const QString& recipientAsTyped,
                                 const QString& text) = 0;

    protected:
        ~Program() = default;
    };

    struct Services {
        MessageForm& form;
        Options& options;
        UserPrompt& prompt;
        StatusLine& status;
        TraceLog& trace;
        Clock& clock;
        DeviceRoad& device;
        ZappRoad& zapp;
    };

    SendFunnel(const Services& services, Program& program, QObject* parent = nullptr);
    ~SendFunnel() override;

    // The Send button, as the user, the command line or the scheduler presses it.
    void Button1Click();
    // Stop.
    void Button12Click();
    // The device road's completion.
    void Sfarsit();
    // The ready state.
    void ResetStuff();

    void setLaunchedWithParameters(bool launched) { launchedWithParameters = launched; }
    bool LaunchedWithParameters() const { return launchedWithParameters; }
    // The program is closing: nothing more of a send may run.
    void shutDown();

    // Send state, readable for the window and for tests.
    QString RecipientAsTyped() const { return recipientAsTyped; }
    bool SplitPending() const { return splitPending; }
    QString SplitRemainder() const { return splitRemainder; }
    bool MultiSendPending() const { return multiSendPending; }
    QString PendingRecipients() const { return pendingRecipients; }
    bool SendWhole() const { return sendWhole; }
    QString ZappNumberTail() const { return zappNumberTail; }
    // A send runs, from the first press through every question to its completion.
    bool busy() const { return inSequence; }
    // The part under way has reached a peer that may still send it: ending now leaves a
    // message that may have been sent.
    bool partWithPeer() const;
    // The Messages tab is ready for a new send: nothing runs and Send is enabled.
    bool idle() const;

Q_SIGNALS:
    // A sequence of parts and recipients ended with its last part sent.
    void sequenceCompleted();
    // The send the command line asked for is over: sent, or given up for `reason` (English,
    // empty when the user declined a question). A send given up after some of its parts went
    // out counts as one that may have been sent: sending it again would repeat them.
    void commandLineSendEnded(SendOutcome outcome, const QString& reason);

private:
    void press(bool continuing);
    bool checkMyXRecipient();
    bool checkZappRecipient();
    bool cutIfTooLong(int segment);
    bool acceptUncarried(const QString& text);
    void startDeviceRoad();
    void startZappRoad();
    void finishSequence();
    void zappPartSent();
    void takeRemainder();
    void closeAfterTheCommandLineDelay(std::function<void()> whenItStays);
    void finishZappSequence();
    void afterCommandLineClose();
    void afterSendAndClose();
    // A failed check or a failed road: back to what the user had before the press.
    void abandon(const TextPair& reason);
    void restoreAndReset();
    void partFailed(const TextPair& error);
    void partMayHaveSent(const TextPair& reason);
    // `error` with what became of the recipient's earlier parts.
    TextPair withPartsSent(const TextPair& error, bool partMayHaveGone) const;
    void roadFailed(const TextPair& error);
    // Ends the command line's claim on the program: whatever happens to this send, a later
    // send must not close the program.
    void endCommandLineSend(SendOutcome outcome, const QString& reason = {});
    QString inLanguage(const TextPair& text) const;

    Services services;
    Program& program;
    bool launchedWithParameters = false;
    bool closing = false;

    bool inSequence = false;
    int partsSent = 0;
    int partsToRecipient = 0; // of the recipient the send is at
    QString typedMessage;     // as the user typed it: what Stop and a failure put back
    QString sequenceMessage;  // the whole text, before any cut: every recipient gets all of it
    bool splitApproved = false;
    QString recipientAsTyped;
    bool splitPending = false;
    QString splitRemainder;
    QString splitOriginal;
    bool multiSendPending = false;
    QString pendingRecipients;
    bool sendWhole = false;
    QString zappNumberTail;
    TimerHandle wait;
};
