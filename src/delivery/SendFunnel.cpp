#include "delivery/SendFunnel.h"

#include "common/StatusLine.h"
#include "common/TraceLog.h"
#include "common/UserPrompt.h"
#include "delivery/DeviceRoad.h"
#include "delivery/GsmText.h"
#include "delivery/MessageCounter.h"
#include "delivery/MessageForm.h"
#include "delivery/PhoneNumber.h"
#include "delivery/ZappRoad.h"
#include "settings/Options.h"

namespace {

const TextPair incorrectNumber{QStringLiteral("The phone number is incorrect"),
                               QStringLiteral("Numarul de telefon este incorect")};

TextPair splitQuestion(int segment) {
    return {QStringLiteral("Your message is longer than %1 characters. Should I split to more "
                           "SMSs?")
                .arg(segment),
            QStringLiteral("Ati introdus mai mult de %1 de caractere. Impart in mai multe "
                           "SMS-uri?")
                .arg(segment)};
}

TextPair uncarriedQuestion(const QString& characters) {
    return {QStringLiteral("The phone cannot send these characters of your message: %1\nThey "
                           "will arrive as \"?\". Send the message anyway?")
                .arg(characters),
            QStringLiteral("Telefonul nu poate trimite aceste caractere din mesaj: %1\nVor ajunge "
                           "ca \"?\". Trimit mesajul oricum?")
                .arg(characters)};
}

const TextPair notSentStatus{QStringLiteral("Your message was not sent, standing by..."),
                             QStringLiteral("Mesajul dvs. nu a fost trimis, standing by...")};
const TextPair mayHaveBeenSentStatus{
    QStringLiteral("Your message may have been sent, standing by..."),
    QStringLiteral("Este posibil ca mesajul dvs. sa fi fost trimis, standing by...")};
const TextPair stoppedMayHaveBeenSentStatus{
    QStringLiteral("Reseted; your message may have been sent, standing by..."),
    QStringLiteral("Am resetat; este posibil ca mesajul dvs. sa fi fost trimis, standing by...")};
const TextPair partlySentStatus{
    QStringLiteral("Only part of your message was sent, standing by..."),
    QStringLiteral("Doar o parte a mesajului a fost trimisa, standing by...")};

} // namespace

SendFunnel::SendFunnel(const Services& services, Program& program, QObject* parent)
    : QObject(parent)
    , services(services)
    , program(program) {
    connect(&services.device, &DeviceRoad::handedOver, this, [this] {
        this->services.form.setSendControlsEnabled(false);
        this->services.form.setStopEnabled(true);
    });
    connect(&services.device, &DeviceRoad::completed, this, &SendFunnel::Sfarsit);
    connect(&services.device, &DeviceRoad::failed, this, &SendFunnel::partFailed);
    connect(&services.zapp, &ZappRoad::failed, this, &SendFunnel::partFailed);
    connect(&services.device, &DeviceRoad::mayHaveSent, this, &SendFunnel::partMayHaveSent);
    connect(&services.zapp, &ZappRoad::mayHaveSent, this, &SendFunnel::partMayHaveSent);
    connect(&services.zapp, &ZappRoad::partSent, this, &SendFunnel::zappPartSent);
}

SendFunnel::~SendFunnel() = default;

QString SendFunnel::inLanguage(const TextPair& text) const {
    return text.in(interfaceLanguage(services.options));
}

void SendFunnel::Button1Click() {
    if (closing) return;
    // A press from outside starts a new sequence; the completion's own presses continue it.
    press(false);
}

void SendFunnel::press(bool continuing) {
    MessageForm& form = services.form;
    if (!continuing) {
        inSequence = true;
        partsSent = 0;
        partsToRecipient = 0;
        recipientAsTyped = form.recipient();
        typedMessage = form.message();
        sequenceMessage = typedMessage;
        splitApproved = false;
    }
    if (form.message().isEmpty()) {
        abandon(
            {QStringLiteral("Please write the message"), QStringLiteral("Va rog scrieti mesajul")});
        return;
    }
    const QString deviceTarget = services.options.text("activesyncloc");
    const bool phoneLink =
        form.selectedOperator() == Operator::MyX && DeviceRoad::isPhoneLink(deviceTarget);
    // A phone link sends any alphabet: the text goes as typed.
    QString text = phoneLink ? form.message() : program.formatAnsi(form.message());
    // A phone carries the GSM alphabet only: the box shows, and the cut counts, what it sends.
    if (form.selectedOperator() == Operator::MyX && DeviceRoad::isSerialTarget(deviceTarget)) {
        if (!continuing && !acceptUncarried(text)) return;
        text = GsmText::folded(text);
    }
    form.setMessage(text);
    if (!continuing) sequenceMessage = text;
    services.trace.add(QStringLiteral("sending subsystems engaged"));
    form.setRecipient(program.resolveName(form.recipient()));

    if (form.selectedOperator() == Operator::MyX) {
        if (!checkMyXRecipient()) return;
        if (!sendWhole) {
            services.trace.add(QStringLiteral("phone number accepted"));
            const bool warn = services.options.flag("warnsplit");
            if (warn && !cutIfTooLong(myxSegment)) return;
        }
        startDeviceRoad();
    } else {
        if (!checkZappRecipient() || !cutIfTooLong(zappSegment)) return;
        startZappRoad();
    }
}

// Text that not even folding lets through would arrive as "?": the user decides first.
bool SendFunnel::acceptUncarried(const QString& text) {
    const QString lost = GsmText::uncarried(text);
    if (lost.isEmpty() || services.prompt.askYesNo(inLanguage(uncarriedQuestion(lost))))
        return true;
    abandon({});
    return false;
}

bool SendFunnel::checkMyXRecipient() {
    MessageForm& form = services.form;
    QString recipient = PhoneNumber::withoutSeparators(form.recipient());
    if (const qsizetype separator = recipient.indexOf(u';'); separator >= 0) {
        pendingRecipients = recipient.mid(separator + 2);
        multiSendPending = true;
        recipient.truncate(separator);
    }
    recipient = PhoneNumber::normalised(recipient);
    form.setRecipient(recipient);
    // The tool sends to whatever digits it can make of letters or signs: refuse them.
    if (!PhoneNumber::isNineDigits(recipient)) {
        abandon(incorrectNumber);
        return false;
    }
    // A phone link takes a long text whole: the phone or modem splits it itself.
    sendWhole = services.options.flag("onuactive") || program.isExemptRecipient(recipient) ||
                DeviceRoad::isPhoneLink(services.options.text("activesyncloc"));
    return true;
}

bool SendFunnel::checkZappRecipient() {
    MessageForm& form = services.form;
    if (program.zappUser().isEmpty()) {
        abandon({QStringLiteral("Please input your username"),
                 QStringLiteral("Va rog introduceti numele utilizatorului")});
        return false;
    }
    if (program.zappPassword().isEmpty()) {
        abandon({QStringLiteral("Please input your password"),
                 QStringLiteral("Va rog introduceti parola")});
        return false;
    }
    const QString recipient = PhoneNumber::normalised(form.recipient());
    form.setRecipient(recipient);
    if (recipient.size() != 9 || !recipient.startsWith(QLatin1String("788"))) {
        abandon(incorrectNumber);
        return false;
    }
    zappNumberTail = recipient.mid(3);
    return true;
}

// Keeps the first `segment` characters in the message box and the rest as the remainder.
// The user is asked first; a Yes holds for the later recipients of the same list.
bool SendFunnel::cutIfTooLong(int segment) {
    MessageForm& form = services.form;
    const QString text = form.message();
    // Counted as the counters count: a line break takes two.
    if (MessageCounter::smsLength(text) <= segment) return true;
    if (!splitApproved && !services.prompt.askYesNo(inLanguage(splitQuestion(segment)))) {
        abandon({});
        return false;
    }
    services.trace.add(QStringLiteral("message accepted"));
    splitOriginal = text;
    const qsizetype cut = MessageCounter::cutPosition(text, segment);
    splitRemainder = text.mid(cut);
    splitPending = true;
    form.setMessage(text.left(cut));
    return true;
}

void SendFunnel::startDeviceRoad() {
    // A road that asks a desktop service hands over only once the service answers: no second
    // press in between. A failure before the hand-over enables Send again.
    services.form.setSendControlsEnabled(false);
    services.status.show(TextPair::same(QStringLiteral("Sending message...")));
    services.device.send(services.options.text("activesyncloc"),
                         PhoneNumber::national(services.form.recipient()), services.form.message());
}

void SendFunnel::startZappRoad() {
    MessageForm& form = services.form;
    form.setSendControlsEnabled(false);
    services.trace.add(QStringLiteral("starting communication subsystem - zapp mode"));
    const QString host = services.zapp.hostName();
    services.status.show({QStringLiteral("Contacting the %1 server...").arg(host),
                          QStringLiteral("Contactez serverul %1...").arg(host)});
    if (services.options.flag("checkbox20")) program.hideToTray();
    form.setStopEnabled(true);
    services.zapp.start(
        {program.zappUser(), program.zappPassword(), zappNumberTail, form.message()});
}

// The portal took a part: it is logged, then the rest of a cut message goes out in a new
// session after a pause, or the send is complete.
void SendFunnel::zappPartSent() {
    if (closing) return;
    MessageForm& form = services.form;
    services.status.show({QStringLiteral("Your message was sent, standing by..."),
                          QStringLiteral("Mesajul dvs. a fost trimis, standing by...")});
    ++partsSent;
    ++partsToRecipient;
    // A log that cannot be written has told the user so; the send itself is done all the same.
    program.addLogEntry(program.zappUser(), recipientAsTyped, form.message());
    if (splitPending) {
        takeRemainder();
        wait = services.clock.after(zappContinuationDelayMs, [this] { press(true); });
        return;
    }
    if (launchedWithParameters && !services.options.flag("checkbox23")) {
        closeAfterTheCommandLineDelay([this] { finishZappSequence(); });
        return;
    }
    endCommandLineSend(SendOutcome::Sent); // "Start minimized" keeps the program in the tray
    finishZappSequence();
}

// The portal's pages leave the recipient box as the number went out.
void SendFunnel::finishZappSequence() {
    if (closing) return;
    services.form.setSendControlsEnabled(true);
    sendWhole = false;
    if (services.options.flag("checkbox17")) services.form.setMessage(QString());
    wait = services.clock.after(zappSettleDelayMs, [this] {
        if (services.options.flag("checkbox20")) program.showFromTray();
        services.form.setStopEnabled(false);
        inSequence = false;
        Q_EMIT sequenceCompleted();
    });
}

void SendFunnel::Sfarsit() {
    if (closing) return;
    MessageForm& form = services.form;
    services.status.show(services.device.lastSentStatus());
    ++partsSent;
    ++partsToRecipient;
    if (splitPending) {
        takeRemainder();
        press(true);
        return;
    }
    if (multiSendPending) {
        services.trace.add(QStringLiteral("multisend mode, re-engaging sending subsystem"));
        multiSendPending = false;
        services.status.show({QStringLiteral("Your message was sent to ") + form.recipient(),
                              QStringLiteral("Mesajul dvs. a fost trimis la ") + form.recipient()});
        partsToRecipient = 0;
        // Every recipient of the list receives the whole message, every part of it.
        form.setRecipient(pendingRecipients);
        form.setMessage(sequenceMessage);
        splitApproved = true;
        press(true);
        return;
    }
    finishSequence();
}

void SendFunnel::finishSequence() {
    // The box shows what the user typed again, also when the program closes from here.
    services.form.setRecipient(recipientAsTyped);
    if (launchedWithParameters) {
        closeAfterTheCommandLineDelay([this] { afterCommandLineClose(); });
        return;
    }
    afterCommandLineClose();
}

// The next part of a cut message goes into the message box.
void SendFunnel::takeRemainder() {
    splitPending = false;
    services.status.show({QStringLiteral("The first part of your message was sent, please wait..."),
                          QStringLiteral("Prima parte a fost trimisa, va rog asteptati...")});
    services.form.setMessage(splitRemainder);
}

// A command-line send closes the program a while after its last part, without the exit
// question; should the window stay all the same, the send ends as any other.
void SendFunnel::closeAfterTheCommandLineDelay(std::function<void()> whenItStays) {
    endCommandLineSend(SendOutcome::Sent);
    wait = services.clock.after(commandLineCloseDelayMs, [this, whenItStays] {
        if (!program.closeForCommandLine()) whenItStays();
    });
}

void SendFunnel::afterCommandLineClose() {
    if (closing) return;
    if (services.form.sendAndClose() && !services.options.flag("checkbox29") &&
        program.closeMainWindow())
        return;
    afterSendAndClose();
}

void SendFunnel::afterSendAndClose() {
    if (closing) return;
    ResetStuff();
    if (services.options.flag("checkbox17")) services.form.setMessage(QString());
    if (services.options.flag("checkbox20")) program.showFromTray();
    services.form.setStopEnabled(false);
    Q_EMIT sequenceCompleted();
}

void SendFunnel::ResetStuff() {
    sendWhole = false;
    inSequence = false;
    services.form.setSendControlsEnabled(true);
    services.form.setRecipient(recipientAsTyped);
}

void SendFunnel::Button12Click() {
    MessageForm& form = services.form;
    // Asked before the roads let go of the part.
    const bool mayHaveGone = partWithPeer();
    form.setStopEnabled(false);
    form.setMessageBoxEnabled(true);
    services.device.cancel();
    services.zapp.stop();
    wait.reset();
    if (mayHaveGone)
        endCommandLineSend(SendOutcome::MayHaveBeenSent,
                           QStringLiteral("Stop was pressed after the message was handed over; it "
                                          "may have been sent"));
    else
        endCommandLineSend(partsSent > 0 ? SendOutcome::MayHaveBeenSent : SendOutcome::NotSent,
                           QStringLiteral("Stop was pressed"));
    const auto finish = [this, mayHaveGone] {
        restoreAndReset();
        services.status.show(mayHaveGone ? stoppedMayHaveBeenSentStatus
                                         : TextPair{QStringLiteral("Reseted, standing by..."),
                                                    QStringLiteral("Am resetat, standing by...")});
    };
    // With the standard engine, Stop also logs out of the MyX portal and gives it time.
    if (!services.options.flag("swiftlane")) {
        services.zapp.logOutOfMyXPortal();
        wait = services.clock.after(portalLogoutDelayMs, finish);
        return;
    }
    finish();
}

void SendFunnel::restoreAndReset() {
    // What the user typed, not the folded or cut text the send worked on.
    if (inSequence) services.form.setMessage(typedMessage);
    splitPending = false;
    multiSendPending = false;
    splitRemainder.clear();
    pendingRecipients.clear();
    ResetStuff();
}

void SendFunnel::abandon(const TextPair& reason) {
    endCommandLineSend(partsSent > 0 ? SendOutcome::MayHaveBeenSent : SendOutcome::NotSent,
                       reason.english);
    // Parts already sent leave a status that would tell of more to come.
    if (partsSent > 0) services.status.show(partlySentStatus);
    if (!reason.english.isEmpty()) services.prompt.showError(inLanguage(reason));
    restoreAndReset();
    services.form.setStopEnabled(false);
}

void SendFunnel::partFailed(const TextPair& error) {
    // The status still tells of the road's progress ("Sending message...", "Accessing the SMS
    // menu..."): it must tell that nothing went out.
    if (!closing && partsSent == 0) services.status.show(notSentStatus);
    roadFailed(partsToRecipient > 0 ? withPartsSent(error, false) : error);
}

// A peer took the part and the road gave up on it: never say it was not sent. The text goes
// back to the message box all the same, for the user to decide.
void SendFunnel::partMayHaveSent(const TextPair& reason) {
    if (closing) return;
    const TextPair error = partsToRecipient > 0 ? withPartsSent(reason, true) : reason;
    endCommandLineSend(SendOutcome::MayHaveBeenSent, error.english);
    services.status.show(mayHaveBeenSentStatus);
    services.prompt.showError(inLanguage(error));
    restoreAndReset();
    services.form.setStopEnabled(false);
}

TextPair SendFunnel::withPartsSent(const TextPair& error, bool partMayHaveGone) const {
    const int parts = partsToRecipient;
    TextPair went =
        parts == 1 ? TextPair{QStringLiteral("The first part of the message went out"),
                              QStringLiteral("Prima parte a mesajului a plecat")}
                   : TextPair{QStringLiteral("Parts 1 to %1 of the message went out").arg(parts),
                              QStringLiteral("Partile 1-%1 ale mesajului au plecat").arg(parts)};
    const TextPair rest =
        partMayHaveGone
            ? TextPair{QStringLiteral("; part %1 may have been sent, the rest was not.")
                           .arg(parts + 1),
                       QStringLiteral("; este posibil ca partea %1 sa fi fost trimisa, restul nu "
                                      "a fost trimis.")
                           .arg(parts + 1)}
            : TextPair{QStringLiteral("; part %1 and the rest were not sent.").arg(parts + 1),
                       QStringLiteral("; partea %1 si restul nu au fost trimise.").arg(parts + 1)};
    return {error.english + u'\n' + went.english + rest.english,
            error.romanian + u'\n' + went.romanian + rest.romanian};
}

void SendFunnel::roadFailed(const TextPair& error) {
    if (closing) return;
    abandon(error);
}

void SendFunnel::endCommandLineSend(SendOutcome outcome, const QString& reason) {
    if (!launchedWithParameters) return;
    launchedWithParameters = false;
    Q_EMIT commandLineSendEnded(outcome, reason);
}

bool SendFunnel::partWithPeer() const {
    return inSequence && (services.device.partWithPeer() || services.zapp.partWithPeer());
}

void SendFunnel::shutDown() {
    // Asked before the roads let go of the part.
    if (partWithPeer())
        endCommandLineSend(SendOutcome::MayHaveBeenSent,
                           QStringLiteral("Corvex was closed after the message was handed over, "
                                          "before it was confirmed"));
    else if (partsSent > 0)
        endCommandLineSend(SendOutcome::MayHaveBeenSent,
                           QStringLiteral("Corvex was closed after part of the message went out"));
    else
        endCommandLineSend(SendOutcome::NotSent,
                           QStringLiteral("Corvex was closed before the send ended"));
    closing = true;
    wait.reset();
    services.device.cancel();
    services.zapp.stop();
}

bool SendFunnel::idle() const {
    return !inSequence && services.form.sendControlsEnabled();
}
