// The KDE Connect channel against a stand-in kdeconnectd on a private bus.
#include "BusWaits.h"
#include "FakeClock.h"
#include "PrivateBus.h"
#include "SilentBusPeer.h"
#include "StandInKdeConnect.h"

#include "delivery/DeviceRoad.h"
#include "delivery/KdeConnectChannel.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

// Registering StandInPhone with the meta-type system lets it be a data column and be read back
// with QFETCH in failureIsToldInTheUsersTerms.
Q_DECLARE_METATYPE(StandInPhone)

namespace {

const QString phoneId = QStringLiteral("a1b2c3d4e5f60718");
// The form the channel takes a phone in: "kdeconnect:" followed by the device id.
const QString reference = QStringLiteral("kdeconnect:") + phoneId;
const QString number = QStringLiteral("0722123456");

// A reachable, paired phone with its SMS plugin on, the one every send here succeeds with; the
// failure rows copy it and turn one of those fields off.
StandInPhone pixel() {
    return {phoneId, QStringLiteral("Pixel 7")};
}

// One send through the channel, watched to its end.
struct Send {
    // The spies connect in the constructor, before channel.send is called, because handedOver is
    // emitted during send itself and would be missed by a spy made afterwards.
    explicit Send(KdeConnectChannel& channel)
        : handedOver(&channel, &DeviceChannel::handedOver)
        , completed(&channel, &DeviceChannel::completed)
        , failed(&channel, &DeviceChannel::failed)
        , mayHaveSent(&channel, &DeviceChannel::mayHaveSent) {}
    // The send ends at the first of completed, failed or mayHaveSent, or after timeoutMs;
    // handedOver does not count, since it comes at the start.
    bool waitForEnd(int timeoutMs = 10000) {
        return QTest::qWaitFor(
            [this] { return !completed.isEmpty() || !failed.isEmpty() || !mayHaveSent.isEmpty(); },
            timeoutMs);
    }
    // The first argument of the first failure as a TextPair; QList::value and QVariant::value give
    // defaults when nothing was emitted, so a missing signal yields an empty pair instead of
    // crashing.
    TextPair error() const { return failed.value(0).value(0).value<TextPair>(); }
    TextPair doubt() const { return mayHaveSent.value(0).value(0).value<TextPair>(); }

    QSignalSpy handedOver;
    QSignalSpy completed;
    QSignalSpy failed;
    QSignalSpy mayHaveSent;
};

// The phones a listing found, once it ended; "(no end)" when it never did.
PhoneLinks listed(const QDBusConnection& bus = QDBusConnection::sessionBus()) {
    // The context bounds the listing: once it is gone, the callback is not to run.
    QObject context;
    std::optional<PhoneLinks> found;
    KdeConnectDevices::ask(bus, &context, [&found](const PhoneLinks& links) { found = links; });
    // An answer that came before ask returned is turned into a marker entry so a test fails
    // visibly; the listing is meant to answer later, through the event loop.
    if (found) return {{QStringLiteral("(answered before ask returned)"), QString()}};
    (void)QTest::qWaitFor([&found] { return found.has_value(); }, 15000);
    return found.value_or(PhoneLinks{{QStringLiteral("(no end)"), QString()}});
}

// True once the daemon recorded any call whose text contains sendSms, whatever answer it got.
bool sendSmsAsked(const StandInKdeConnect& daemon) {
    return !daemon.calls().filter(QStringLiteral("sendSms")).isEmpty();
}

} // namespace

class KdeConnectRoadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // QSignalSpy can only store the arguments of failed and mayHaveSent when TextPair is a
        // registered meta type.
        qRegisterMetaType<TextPair>();
        QVERIFY(bus.isRunning());
        // Before anything here touches the session bus.
        bus.useAsSystemAndSession();
    }

    void wholeTextIsHandedToThePhone_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << QStringLiteral("See you at eight.");
        QTest::newRow("long, for the phone to split")
            << QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit. ")
                   .repeated(8);
        QTest::newRow("Cyrillic") << QStringLiteral("Привет! Встречаемся в восемь у театра.");
        // Diacritics are compared as typed; an ASCII-folded text would not equal the text checked
        // below.
        QTest::newRow("Romanian diacritics, not folded")
            << QStringLiteral("Mâine la ora opt, în fața teatrului: ține-ți biletul!");
        QTest::newRow("two lines and quotes") << QStringLiteral("First \"line\"\nsecond line");
    }
    void wholeTextIsHandedToThePhone() {
        QFETCH(QString, text);
        StandInKdeConnect daemon(bus.address());
        QVERIFY(daemon.isRunning());
        daemon.setPhone(pixel());
        KdeConnectChannel channel;
        Send send(channel);
        channel.send(reference, number, text);
        // Under way at once, so the window holds its controls while the daemon is asked.
        QCOMPARE(send.handedOver.count(), 1);
        QCOMPARE(send.completed.count(), 0);
        QVERIFY(send.waitForEnd());
        QCOMPARE(send.failed.count(), 0);
        // handedOver is still 1 after the end, so the channel handed the message over only once.
        QCOMPARE(send.handedOver.count(), 1);
        QCOMPARE(send.completed.count(), 1);
        QCOMPARE(daemon.refusals(), QStringList());
        const QList<StandInSms> messages = daemon.messages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].deviceId, phoneId);
        QCOMPARE(messages[0].addresses, QStringList{number});
        QCOMPARE(messages[0].text, text);
        QCOMPARE(messages[0].attachments, 0);
        QCOMPARE(messages[0].subscription, qint64(-1));
        // The call is matched by object path, interface, method and D-Bus signature: an array of
        // variants, a string, an array of variants and a 64-bit integer, matching the addresses,
        // text, attachments and subscription checked above; a count of exactly one means no
        // repeated sendSms.
        const QString smsCall = QStringLiteral("/modules/kdeconnect/devices/%1/sms "
                                               "org.kde.kdeconnect.device.sms.sendSms(avsavx)")
                                    .arg(phoneId);
        QCOMPARE(daemon.calls().count(smsCall), 1);
    }

    // Each row has either no daemon or a phone with one fault, and a part of the text each
    // language must contain; a non-empty errorName makes the daemon fail sendSms with that D-Bus
    // error.
    void failureIsToldInTheUsersTerms_data() {
        QTest::addColumn<bool>("daemonRuns");
        QTest::addColumn<StandInPhone>("phone");
        QTest::addColumn<QString>("errorName");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("romanian");
        StandInPhone away = pixel();
        away.reachable = false;
        StandInPhone stranger = pixel();
        stranger.paired = false;
        StandInPhone withoutSms = pixel();
        withoutSms.smsPlugin = false;
        const QString none;
        QTest::newRow("no daemon")
            << false << pixel() << none << reference << "KDE Connect is not running"
            << "KDE Connect nu ruleaza";
        QTest::newRow("unknown phone")
            << true << pixel() << none << QStringLiteral("kdeconnect:0000deadbeef")
            << "does not know the phone \"0000deadbeef\""
            << "nu cunoaste telefonul";
        // With nothing after the prefix, the message quotes the whole reference, not an empty id.
        QTest::newRow("reference without an id")
            << true << pixel() << none << QStringLiteral("kdeconnect:")
            << "does not know the phone \"kdeconnect:\""
            << "nu cunoaste telefonul";
        QTest::newRow("unreachable")
            << true << away << none << reference << "The phone \"Pixel 7\" is not reachable"
            << "Telefonul \"Pixel 7\" nu poate fi contactat";
        QTest::newRow("unpaired") << true << stranger << none << reference
                                  << "The phone \"Pixel 7\" is not paired"
                                  << "Telefonul \"Pixel 7\" nu este asociat";
        QTest::newRow("SMS plugin off") << true << withoutSms << none << reference
                                        << "SMS plugin of KDE Connect is off for the phone "
                                           "\"Pixel 7\""
                                        << "Modulul SMS al KDE Connect este oprit";
        // On a generic D-Bus failure, the daemon's own error text is carried into both languages
        // unchanged.
        QTest::newRow("D-Bus error on sendSms")
            << true << pixel() << QStringLiteral("org.freedesktop.DBus.Error.Failed") << reference
            << "could not hand the message to the phone \"Pixel 7\": the link broke"
            << "nu a putut preda mesajul telefonului \"Pixel 7\": the link broke";
        // UnknownObject on sendSms is told as an unreachable phone, the same as the "unreachable"
        // row.
        QTest::newRow("phone gone before sendSms")
            << true << pixel() << QStringLiteral("org.freedesktop.DBus.Error.UnknownObject")
            << reference << "The phone \"Pixel 7\" is not reachable"
            << "Telefonul \"Pixel 7\" nu poate fi contactat";
    }
    void failureIsToldInTheUsersTerms() {
        QFETCH(bool, daemonRuns);
        QFETCH(StandInPhone, phone);
        QFETCH(QString, errorName);
        QFETCH(QString, target);
        QFETCH(QString, english);
        QFETCH(QString, romanian);
        std::optional<StandInKdeConnect> daemon;
        if (daemonRuns) {
            daemon.emplace(bus.address());
            QVERIFY(daemon->isRunning());
            daemon->setPhone(phone);
            if (!errorName.isEmpty())
                daemon->failSending(errorName, QStringLiteral("the link broke"));
        }
        KdeConnectChannel channel;
        // The 300 ms limit bounds every daemon call in this test, and the same 300 is what
        // waitOutCallsLimitedTo waits out below.
        channel.setCallTimeout(300);
        Send send(channel);
        channel.send(target, number, QStringLiteral("Hello"));
        QVERIFY(send.waitForEnd());
        QCOMPARE(send.completed.count(), 0);
        QCOMPARE(send.failed.count(), 1);
        QVERIFY2(send.error().english.contains(english), qPrintable(send.error().english));
        QVERIFY2(send.error().romanian.contains(romanian), qPrintable(send.error().romanian));
        if (daemon) {
            QCOMPARE(daemon->messages().size(), 0);
            QCOMPARE(daemon->refusals(), QStringList());
        }
        // Nothing more comes after the failure: every call of the channel has ended.
        QVERIFY(waitOutCallsLimitedTo(bus.address(), QDBusConnection::sessionBus(), 300));
        // The counts are read again after the wait, so a late second signal of any kind would
        // show.
        QCOMPARE(send.failed.count(), 1);
        QCOMPARE(send.completed.count(), 0);
        QCOMPARE(send.mayHaveSent.count(), 0);
    }

    // A daemon that froze before it had the message: nothing was handed over, and it is said so.
    void daemonFrozenBeforeTheMessageIsNotSent() {
        // SilentBusPeer holds the org.kde.kdeconnect name but never answers, so the channel's
        // first call, the one asking for the phone's state, runs into the time limit.
        SilentBusPeer frozen(bus.address(), {QStringLiteral("org.kde.kdeconnect")});
        QVERIFY(frozen.isRunning());
        KdeConnectChannel channel;
        channel.setCallTimeout(300);
        Send send(channel);
        channel.send(reference, number, QStringLiteral("Hello"));
        QVERIFY(send.waitForEnd());
        QCOMPARE(send.failed.count(), 1);
        QCOMPARE(send.mayHaveSent.count(), 0);
        // With a 300 ms limit, the text gives the wait in whole seconds, here 1 s.
        QVERIFY2(send.error().english.contains("KDE Connect did not answer in time (waited 1 s)"),
                 qPrintable(send.error().english));
        QVERIFY(send.error().romanian.contains("KDE Connect nu a raspuns la timp (asteptat 1 s)"));
        // The peer recorded no sendSms, so the message was never handed over, which is why this
        // ends in failed and not in mayHaveSent.
        QVERIFY(frozen.calls().filter(QStringLiteral("sendSms")).isEmpty());
    }

    // Once sendSms went out, the daemon may have queued the message whatever befalls the call:
    // the part is with the peer, and giving up says the message may have been sent.
    void unansweredSendSmsMayHaveBeenSent_data() {
        // daemonEnds picks how the unanswered sendSms ends: by the channel's time limit, or by the
        // daemon leaving the bus.
        QTest::addColumn<bool>("daemonEnds");
        QTest::newRow("no answer in time") << false;
        QTest::newRow("daemon ends without answering") << true;
    }
    void unansweredSendSmsMayHaveBeenSent() {
        QFETCH(bool, daemonEnds);
        // The daemon is held in an optional so that reset() can take it off the bus partway
        // through the test.
        std::optional<StandInKdeConnect> daemon(std::in_place, bus.address());
        daemon->setPhone(pixel());
        // The state query must still be answered, since the channel goes on to call sendSms below;
        // only that call is left without a reply.
        daemon->answerNothing();
        KdeConnectChannel channel;
        // When the daemon ends, a 20 s limit makes sure the end comes from the bus and not the
        // timer; otherwise 1 s lets the limit run out.
        channel.setCallTimeout(daemonEnds ? 20000 : 1000);
        Send send(channel);
        channel.send(reference, number, QStringLiteral("Hello"));
        // While the phone's state is asked, nothing is with the daemon yet.
        QVERIFY(!channel.partWithPeer());
        bool withPeerOnceAsked = false;
        QVERIFY(QTest::qWaitFor(
            [&] { return sendSmsAsked(*daemon) && (withPeerOnceAsked = channel.partWithPeer()); },
            10000));
        QVERIFY(withPeerOnceAsked);
        // Destroying the daemon drops its bus connection, so the pending sendSms ends at once with
        // an error from the bus.
        if (daemonEnds) daemon.reset();
        QVERIFY(send.waitForEnd(30000));
        QCOMPARE(send.failed.count(), 0);
        QCOMPARE(send.completed.count(), 0);
        QCOMPARE(send.mayHaveSent.count(), 1);
        // Once the channel has given up, nothing is with the peer any more.
        QVERIFY(!channel.partWithPeer());
        const TextPair doubt = send.doubt();
        QVERIFY2(doubt.english.startsWith(QStringLiteral(
                     "KDE Connect gave no answer once it had the message for \"Pixel 7\"")),
                 qPrintable(doubt.english));
        QVERIFY(doubt.english.contains(QLatin1String("the phone may have sent it")));
        QVERIFY2(doubt.romanian.contains(
                     QStringLiteral("Este posibil sa fi preluat mesajul si ca telefonul sa-l fi "
                                    "trimis")),
                 qPrintable(doubt.romanian));
        // The doubt text may say that the message may have gone out, but must not claim that it
        // was not sent.
        QVERIFY(!doubt.english.contains(QLatin1String("not sent")));
        QVERIFY(!doubt.romanian.contains(QLatin1String("nu a fost trimis")));
        // Every call of the channel has ended: to a daemon that went, at once, by the bus's
        // word; otherwise by the channel's time limit.
        QVERIFY(daemonEnds
                    ? busRoundTrip(QDBusConnection::sessionBus())
                    : waitOutCallsLimitedTo(bus.address(), QDBusConnection::sessionBus(), 1000));
        // Exactly one end signal came across all three, after every call has ended.
        QCOMPARE(send.mayHaveSent.count() + send.failed.count() + send.completed.count(), 1);
    }

    // Stop while sendSms is out: the channel says the part is with the daemon until it lets go.
    void partIsWithThePeerOnlyWhileSendSmsIsOut() {
        StandInKdeConnect daemon(bus.address());
        daemon.setPhone(pixel());
        KdeConnectChannel channel;
        Send send(channel);
        channel.send(reference, number, QStringLiteral("Hello"));
        QVERIFY(send.waitForEnd());
        QCOMPARE(send.completed.count(), 1);
        // After a completed send, no part is left with the peer.
        QVERIFY(!channel.partWithPeer());

        // The second send reaches sendSms and then gets no reply, so it stays with the daemon
        // until the cancel.
        daemon.answerNothing();
        channel.send(reference, number, QStringLiteral("Hello again"));
        QVERIFY(
            QTest::qWaitFor([&] { return sendSmsAsked(daemon) && channel.partWithPeer(); }, 10000));
        // cancel lets go at once, without waiting for the daemon to answer.
        channel.cancel();
        QVERIFY(!channel.partWithPeer());
    }

    // The road's status once KDE Connect took the message: handed over, naming the phone.
    void sentStatusNamesThePhoneItWasHandedFor() {
        StandInKdeConnect daemon(bus.address());
        daemon.setPhone(pixel());
        FakeClock clock;
        DeviceRoad road(clock);
        QSignalSpy completed(&road, &DeviceRoad::completed);
        road.send(reference, number, QStringLiteral("Hello"));
        QVERIFY(completed.wait(10000));
        // The status names the phone by the name the daemon gave for it.
        QCOMPARE(road.lastSentStatus(),
                 (TextPair{QStringLiteral("Your message was handed to KDE Connect for Pixel 7, "
                                          "standing by..."),
                           QStringLiteral("Mesajul dvs. a fost predat KDE Connect pentru Pixel 7, "
                                          "standing by...")}));
        // sentStatus works from the reference alone; a reference of another kind gets the plain
        // confirmation without a phone name.
        QCOMPARE(DeviceRoad::sentStatus(QStringLiteral("mm:867962041234567")).english,
                 QStringLiteral("Your message was confirmed, standing by..."));
    }

    void cancelledSendReportsNothing() {
        StandInKdeConnect daemon(bus.address());
        daemon.setPhone(pixel());
        KdeConnectChannel channel;
        Send send(channel);
        channel.send(reference, number, QStringLiteral("Hello"));
        // The cancel comes right after send, before the daemon can answer; settle waits until the
        // daemon has dealt with what it received, so any late answer would have reached the
        // channel before the check.
        channel.cancel();
        QVERIFY(daemon.settle(QDBusConnection::sessionBus()));
        QCOMPARE(send.completed.count() + send.failed.count(), 0);
    }

    void linksAreThePhonesThatCanSend() {
        StandInKdeConnect daemon(bus.address());
        // StandInPhone fields in order: id, name, reachable, paired, SMS plugin.
        StandInPhone away{QStringLiteral("away"), QStringLiteral("Old Phone"), false};
        StandInPhone stranger{QStringLiteral("stranger"), QStringLiteral("Neighbour"), true, false};
        StandInPhone tablet{QStringLiteral("tablet"), QStringLiteral("Tablet"), true, true, false};
        StandInPhone nameless{QStringLiteral("f00d"), QString()};
        for (const StandInPhone& phone : {pixel(), away, stranger, tablet, nameless})
            daemon.setPhone(phone);
        const PhoneLinks links = listed();
        // Only the two phones that can send are listed; the away, unpaired and SMS-off ones are
        // left out.
        QCOMPARE(links.size(), 2);
        QCOMPARE(links[0].reference, reference);
        QCOMPARE(links[0].caption, QStringLiteral("Pixel 7 (KDE Connect)"));
        QCOMPARE(links[1].reference, QStringLiteral("kdeconnect:f00d"));
        // With an empty name, the id takes the name's place in the caption.
        QCOMPARE(links[1].caption, QStringLiteral("f00d (KDE Connect)"));
        QVERIFY(KdeConnectDevices::isReference(links[0].reference));
        QCOMPARE(daemon.refusals(), QStringList());
    }

    // No daemon owns the name in this test, so the listing ends with no phones instead of hanging.
    void noDaemonListsNothing() { QCOMPARE(listed().size(), 0); }

    // A listing whose asker went says nothing, even when the daemon answers later.
    void listingEndsWithItsAsker() {
        StandInKdeConnect daemon(bus.address());
        daemon.setPhone(pixel());
        bool answered = false;
        {
            QObject context;
            // The context is destroyed at the end of this block while the ask is still out, so the
            // answer must be dropped.
            KdeConnectDevices::ask(&context, [&answered](const PhoneLinks&) { answered = true; });
        }
        // settle gives the daemon time to answer, so a callback that was not dropped would have
        // set answered.
        QVERIFY(daemon.settle(QDBusConnection::sessionBus()));
        QVERIFY(!answered);
    }

    void noBusAtAll() {
        QTemporaryDir nowhere;
        // A socket path inside an empty temporary directory: nothing listens there, so the
        // connection never connects.
        const QDBusConnection missing = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=") + nowhere.filePath(QStringLiteral("bus")),
            QStringLiteral("missing"));
        QVERIFY(!missing.isConnected());
        // Listing on a bus that is not connected ends at once with no phones.
        QCOMPARE(listed(missing).size(), 0);
        KdeConnectChannel channel;
        // useBus replaces the session bus for this channel.
        channel.useBus(missing);
        Send send(channel);
        channel.send(reference, number, QStringLiteral("Hello"));
        QVERIFY(send.waitForEnd());
        // Without a bus the failure comes before any handover, so the window never sees the send
        // as under way.
        QCOMPARE(send.handedOver.count(), 0);
        QCOMPARE(send.failed.count(), 1);
        QVERIFY(send.error().english.contains(QLatin1String("no session bus")));
        QVERIFY(send.error().romanian.contains(QLatin1String("nu are magistrala")));
        // The named connection is removed so "missing" does not stay registered for later tests.
        QDBusConnection::disconnectFromBus(QStringLiteral("missing"));
    }

private:
    PrivateBus bus;
};

QTEST_GUILESS_MAIN(KdeConnectRoadTest)
#include "tst_kdeconnectroad.moc"
