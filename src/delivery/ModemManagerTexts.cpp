/*
 * Holds the texts, in English and Romanian, that the ModemManager road shows the user, and maps
 * ModemManager's D-Bus error names onto them. Every test compares the end of the error name, so
 * the prefix before it does not matter. notSent reads an error answered before the modem had the
 * message. partMayHaveGone and beforeAnyPart sort the errors that Send answered, and mayHaveGone
 * and partlyRefused word the uncertain cases. Each "may have been sent" text goes through
 * withCheckFirst, which appends the advice to check with the recipient before sending again.
 */
#include "delivery/ModemManagerTexts.h"

#include <initializer_list>

namespace {

// Each ending starts with a dot where a whole name segment is meant, so ".SimPin" does not match a
// name ending in "NoSimPin". The DBus.Error endings carry their own prefix instead.
bool endsWithAny(const QString& name, std::initializer_list<const char*> endings) {
    for (const char* ending : endings)
        if (name.endsWith(QLatin1String(ending))) return true;
    return false;
}

// These file-local texts are returned only by notSent.
const TextPair notRunning{
    QStringLiteral("ModemManager is not running on this computer; the message was not sent."),
    QStringLiteral("ModemManager nu ruleaza pe acest calculator; mesajul nu a fost trimis.")};
const TextPair notRegistered{
    QStringLiteral("The modem is not registered on a mobile network: check its signal and the "
                   "SIM's subscription. The message was not sent."),
    QStringLiteral("Modemul nu este inregistrat intr-o retea mobila: verificati semnalul si "
                   "abonamentul cartelei SIM. Mesajul nu a fost trimis.")};
const TextPair networkTimeout{
    QStringLiteral("The mobile network did not answer in time; the message was not sent. Try "
                   "again later."),
    QStringLiteral("Reteaua mobila nu a raspuns la timp; mesajul nu a fost trimis. Incercati "
                   "din nou mai tarziu.")};
const TextPair refused{
    QStringLiteral("ModemManager does not let this user send through the modem; the message was "
                   "not sent."),
    QStringLiteral("ModemManager nu permite acestui utilizator sa trimita prin modem; mesajul nu "
                   "a fost trimis.")};
const TextPair dataConnected{
    QStringLiteral("The modem is busy with a mobile data connection, which keeps it from sending "
                   "text messages: disconnect mobile data (for example in the desktop's network "
                   "settings) and send again. The message was not sent."),
    QStringLiteral("Modemul este ocupat cu o conexiune de date mobile, care il impiedica sa "
                   "trimita mesaje text: deconectati datele mobile (de exemplu din setarile de "
                   "retea ale sistemului) si trimiteti din nou. Mesajul nu a fost trimis.")};
const TextPair noAnswer{
    QStringLiteral("ModemManager did not answer; the message was not sent. Try again in a "
                   "moment."),
    QStringLiteral("ModemManager nu a raspuns; mesajul nu a fost trimis. Incercati din nou "
                   "peste putin timp.")};

// ModemManager's own message goes into both languages untranslated.
TextPair portTrouble(const QString& message) {
    return {QStringLiteral("ModemManager cannot talk to the modem (%1): check that it is plugged "
                           "in, or unplug it and plug it in again. The message was not sent.")
                .arg(message),
            QStringLiteral("ModemManager nu poate comunica cu modemul (%1): verificati ca este "
                           "conectat sau deconectati-l si conectati-l din nou. Mesajul nu a fost "
                           "trimis.")
                .arg(message)};
}

// Said after every "may have been sent": a second send may reach the recipient twice.
const TextPair checkFirst{
    QStringLiteral(" Check with the recipient before sending it again."),
    QStringLiteral(" Verificati cu destinatarul inainte de a-l trimite din nou.")};

// checkFirst begins with a space, so it joins each language's text as a separate sentence.
TextPair withCheckFirst(const TextPair& text) {
    return {text.english + checkFirst.english, text.romanian + checkFirst.romanian};
}

} // namespace

namespace ModemManagerTexts {

const TextPair noSystemBus{
    QStringLiteral("This computer's system message bus cannot be reached, so ModemManager "
                   "cannot send the message."),
    QStringLiteral("Magistrala de mesaje a sistemului nu poate fi contactata, deci ModemManager "
                   "nu poate trimite mesajul.")};
const TextPair simLocked{
    QStringLiteral("The modem's SIM card is locked: unlock it with its PIN (for example in the "
                   "desktop's mobile network settings). The message was not sent."),
    QStringLiteral("Cartela SIM a modemului este blocata: deblocati-o cu codul PIN (de exemplu "
                   "in setarile de retea mobila ale sistemului). Mesajul nu a fost trimis.")};
const TextPair noSim{QStringLiteral("The modem has no SIM card; the message was not sent."),
                     QStringLiteral("Modemul nu are cartela SIM; mesajul nu a fost trimis.")};
const TextPair modemDisabled{
    QStringLiteral("The modem is turned off (disabled in ModemManager): enable it, for example "
                   "in the desktop's mobile network settings. The message was not sent."),
    QStringLiteral("Modemul este oprit (dezactivat in ModemManager): activati-l, de exemplu in "
                   "setarile de retea mobila ale sistemului. Mesajul nu a fost trimis.")};
const TextPair modemNotReady{
    QStringLiteral("The modem is not ready to send (it is turned off, or still being turned "
                   "on): enable it, for example in the desktop's mobile network settings, wait "
                   "a moment and send again. The message was not sent."),
    QStringLiteral("Modemul nu este pregatit sa trimita (este oprit sau inca porneste): "
                   "activati-l, de exemplu in setarile de retea mobila ale sistemului, asteptati "
                   "putin si trimiteti din nou. Mesajul nu a fost trimis.")};
const TextPair modemFailed{
    QStringLiteral("ModemManager cannot use the modem (it reports the modem as failed, for "
                   "example for a faulty SIM card): check the SIM card, then unplug the modem "
                   "and plug it in again. The message was not sent."),
    QStringLiteral("ModemManager nu poate folosi modemul (il raporteaza ca defect, de exemplu "
                   "din cauza cartelei SIM): verificati cartela SIM, apoi deconectati modemul si "
                   "conectati-l din nou. Mesajul nu a fost trimis.")};
const TextPair cannotSend{
    QStringLiteral("The modem does not offer text messages now; the message was not sent."),
    QStringLiteral("Modemul nu ofera acum mesaje text; mesajul nu a fost trimis.")};
const TextPair modemGoneBeforeSend{
    QStringLiteral("The modem was disconnected during the send; the message was not sent."),
    QStringLiteral("Modemul a fost deconectat in timpul trimiterii; mesajul nu a fost trimis.")};
// Built during static initialization. It relies on checkFirst, defined earlier in this file, being
// initialized first. Definitions in one file initialize in order, so moving checkFirst below this
// line would append an empty pair.
const TextPair modemGoneDuringSend = withCheckFirst(
    {QStringLiteral("The modem was disconnected after it took the message: it may have been "
                    "sent."),
     QStringLiteral("Modemul a fost deconectat dupa ce a preluat mesajul: este posibil sa fi "
                    "fost trimis.")});

TextPair noSuchModem(const QString& reference) {
    // The identifier is the part after the first colon: "mm:12345" gives "12345". Without a colon,
    // indexOf gives -1 and +1 makes 0, so the whole reference is shown.
    const QString identifier = reference.mid(reference.indexOf(u':') + 1);
    return {QStringLiteral("The modem %1 is not connected, or ModemManager does not manage it; "
                           "the message was not sent. The drop-down of the port box lists the "
                           "modems present.")
                .arg(identifier),
            QStringLiteral("Modemul %1 nu este conectat sau ModemManager nu il gestioneaza; "
                           "mesajul nu a fost trimis. Lista casetei portului arata modemurile "
                           "prezente.")
                .arg(identifier)};
}

// The first matching test wins, so order matters. The unknown-object errors mean the modem's
// object is gone. An unmatched error falls through to a text quoting both its message and its
// name.
TextPair notSent(const QString& name, const QString& message) {
    if (endsWithAny(name, {".ServiceUnknown", ".NameHasNoOwner", ".Spawn.ServiceNotFound"}))
        return notRunning;
    if (endsWithAny(name, {".UnknownObject", ".UnknownMethod", ".UnknownInterface"}))
        return modemGoneBeforeSend;
    if (endsWithAny(name, {".SimPin", ".SimPin2", ".PhSimPin", ".SimPuk", ".SimPuk2",
                           ".WrongSimState", ".SimBusy"}))
        return simLocked;
    if (name.endsWith(QLatin1String(".SimNotInserted"))) return noSim;
    if (name.endsWith(QLatin1String(".Core.WrongState"))) return modemNotReady;
    // A port that is held for data, or one that closed under ModemManager (the modem was
    // unplugged where no udev removes it), both say Connected.
    if (name.endsWith(QLatin1String(".Core.Connected")))
        return message.contains(QLatin1String("open"), Qt::CaseInsensitive) ||
                       message.contains(QLatin1String("forced close"), Qt::CaseInsensitive)
                   ? portTrouble(message)
                   : dataConnected;
    if (endsWithAny(name, {".NoNetwork", ".NetworkNotAllowed", ".NetworkNotAllowedEmergencyOnly"}))
        return notRegistered;
    if (name.endsWith(QLatin1String(".NetworkTimeout"))) return networkTimeout;
    if (endsWithAny(name, {"DBus.Error.NoReply", "DBus.Error.Timeout", "DBus.Error.Disconnected"}))
        return noAnswer;
    // Catches every serial error not matched above, after the specific Core and network cases.
    if (name.contains(QLatin1String(".Error.Serial."))) return portTrouble(message);
    if (endsWithAny(name, {".AccessDenied", ".Core.Unauthorized"})) return refused;
    return {QStringLiteral("The modem did not send the message: %1 (%2)").arg(message, name),
            QStringLiteral("Modemul nu a trimis mesajul: %1 (%2)").arg(message, name)};
}

// Also true for the three DBus.Error names that notSent reads as no answer. Here they count as
// possibly sent.
bool partMayHaveGone(const QString& name) {
    // A serial port that closes under a command waiting for the modem's answer fails it as
    // SendFailed, as an unplugged modem does, before the modem is removed.
    return endsWithAny(name, {"DBus.Error.NoReply", "DBus.Error.Timeout", "DBus.Error.Disconnected",
                              ".Serial.SendFailed", ".Serial.ResponseTimeout", ".Core.Aborted",
                              ".Core.Cancelled"});
}

// The two lists share no ending and neither ending is the end of another, so no name is true for
// both functions. A name can still be false for both, for example one ending in ".Core.Failed".
bool beforeAnyPart(const QString& name) {
    return endsWithAny(
        name, {".Core.Connected", ".Core.WrongState", ".Core.Unauthorized", ".Core.Unsupported",
               ".Core.InvalidArgs", ".Core.TooMany", ".UnknownObject", ".UnknownMethod",
               ".UnknownInterface", ".ServiceUnknown", ".NameHasNoOwner", ".AccessDenied",
               ".Serial.OpenFailed", ".Serial.OpenFailedNoDevice", ".Serial.NotOpen"});
}

// Tests go in order. A NoReply or Disconnected error whose message mentions a timeout goes to the
// last text, as do DBus.Error.Timeout and .Serial.ResponseTimeout, which no earlier test names.
TextPair mayHaveGone(const QString& name, const QString& message) {
    if (name.endsWith(QLatin1String(".Serial.SendFailed")))
        return withCheckFirst(
            {QStringLiteral("The connection to the modem broke off while it was sending the "
                            "message (was it unplugged?): it may have been sent."),
             QStringLiteral("Legatura cu modemul s-a intrerupt in timp ce trimitea mesajul (a "
                            "fost deconectat?): este posibil sa fi fost trimis.")});
    if (endsWithAny(name, {"DBus.Error.NoReply", "DBus.Error.Disconnected"}) &&
        !message.contains(QLatin1String("timeout"), Qt::CaseInsensitive) &&
        !message.contains(QLatin1String("timed out"), Qt::CaseInsensitive))
        return withCheckFirst(
            {QStringLiteral("ModemManager stopped answering while the modem was sending the "
                            "message: it may have been sent."),
             QStringLiteral("ModemManager a incetat sa raspunda in timp ce modemul trimitea "
                            "mesajul: este posibil sa fi fost trimis.")});
    if (endsWithAny(name, {".Core.Aborted", ".Core.Cancelled"}))
        return withCheckFirst(
            {QStringLiteral("ModemManager broke off the send after the modem took the message: "
                            "it may have been sent."),
             QStringLiteral("ModemManager a intrerupt trimiterea dupa ce modemul a preluat "
                            "mesajul: este posibil sa fi fost trimis.")});
    return withCheckFirst(
        {QStringLiteral("The modem took the message but did not confirm it in time: it may have "
                        "been sent."),
         QStringLiteral("Modemul a preluat mesajul, dar nu l-a confirmat la timp: este posibil "
                        "sa fi fost trimis.")});
}

// The first arg() fills %1 with the part count. The two-argument arg() then fills the lowest
// remaining markers, %2 with the message and %3 with the name. With parts 3 the text reads "in 3
// parts".
TextPair partlyRefused(int parts, const QString& name, const QString& message) {
    return withCheckFirst(
        {QStringLiteral("The modem stopped sending the message, which goes in %1 parts: %2 (%3). "
                        "Its first parts may have been sent.")
             .arg(parts)
             .arg(message, name),
         QStringLiteral("Modemul a oprit trimiterea mesajului, care pleaca in %1 parti: %2 (%3). "
                        "Este posibil ca primele parti sa fi fost trimise.")
             .arg(parts)
             .arg(message, name)});
}

// No check-first advice is added here, since nothing reached the modem. notConfirmedWithin adds
// it, because by then the modem had the message.
TextPair notPreparedWithin(int seconds) {
    return {QStringLiteral("ModemManager did not prepare the message within %1 seconds; it was "
                           "not sent.")
                .arg(seconds),
            QStringLiteral("ModemManager nu a pregatit mesajul in %1 de secunde; nu a fost "
                           "trimis.")
                .arg(seconds)};
}

TextPair notConfirmedWithin(int seconds) {
    return withCheckFirst(
        {QStringLiteral("The modem took the message but did not confirm it within %1 seconds: "
                        "it may have been sent.")
             .arg(seconds),
         QStringLiteral("Modemul a preluat mesajul, dar nu l-a confirmat in %1 de secunde: este "
                        "posibil sa fi fost trimis.")
             .arg(seconds)});
}

} // namespace ModemManagerTexts
