// Without any message bus the desktop's phone links are not offered, and a send through one
// fails at once with the usual restore.
#include "CoreFixture.h"
#include "delivery/KdeConnectChannel.h"
#include "delivery/ModemManagerModems.h"

#include <QtTest>
#include <optional>

// Each test depends on the environment that initTestCase sets once. That setup must happen before
// the first slot that could open a bus connection.
class NoBusRoadsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Before anything in this process touches its buses: both point where nothing listens.
        const QByteArray nowhere = "unix:path=" + QFile::encodeName(folder.filePath("no-bus"));
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", nowhere);
        qputenv("DBUS_SESSION_BUS_ADDRESS", nowhere);
    }

    // Both listings end, with nothing, as soon as the event loop runs.
    void noLinksAreOffered() {
        QObject context;
        // The optionals tell "no answer yet" apart from an empty answer. The wait below ends only
        // once both callbacks have run, even when both lists are empty.
        std::optional<ModemManagerModems::Modems> modems;
        std::optional<PhoneLinks> phones;
        ModemManagerModems::ask(
            &context, [&modems](const ModemManagerModems::Modems& found) { modems = found; });
        KdeConnectDevices::ask(&context, [&phones](const PhoneLinks& found) { phones = found; });
        QVERIFY(QTest::qWaitFor([&] { return modems && phones; }, 10000));
        QVERIFY(modems->isEmpty());
        QVERIFY(phones->isEmpty());
        // After the failed listing, the stored modem links are empty as well, not only the list
        // handed to the callback.
        QVERIFY(ModemManagerModems::links().isEmpty());
    }

    // Each row gives a target and the error text that the failed send must begin with. The "mm:"
    // and "kdeconnect:" prefixes pick the road.
    void sendFailsAndRestores_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("error");
        QTest::newRow("ModemManager") << "mm:867962041234567"
                                      << "This computer's system message bus cannot be reached";
        QTest::newRow("KDE Connect")
            << "kdeconnect:0123456789abcdef"
            << "KDE Connect cannot be reached: this desktop session has no session bus.";
    }

    void sendFailsAndRestores() {
        QFETCH(QString, target);
        QFETCH(QString, error);
        CoreFixture fixture;
        fixture.options().setValue("activesyncloc", target);
        fixture.form().setRecipient(QStringLiteral("0722123456"));
        // At 300 characters the text is longer than one 160-character part. The checks below show
        // that the failure comes without any split question, and that the whole text is put back.
        const QString typed = QString(300, u'x');
        fixture.form().setMessage(typed);
        fixture.funnel().Button1Click();
        // The failure arrives asynchronously. Send controls coming back enabled marks the end of
        // the press, so the checks can only run after this wait.
        QVERIFY(QTest::qWaitFor([&] { return fixture.form().sendControlsEnabled(); }, 30000));
        QCOMPARE(fixture.prompt.errors.size(), 1);
        // Only the start is compared, since the error may carry more detail. QVERIFY2 prints the
        // full text when it does not match.
        QVERIFY2(fixture.prompt.errors.first().startsWith(error),
                 qPrintable(fixture.prompt.errors.first()));
        QVERIFY(fixture.prompt.questions.isEmpty());
        QCOMPARE(fixture.form().message(), typed);
        QCOMPARE(fixture.form().recipient(), QStringLiteral("0722123456"));
        QCOMPARE(fixture.core->status.currentText(),
                 QStringLiteral("Your message was not sent, standing by..."));
    }

private:
    QTemporaryDir folder;
};

QTEST_GUILESS_MAIN(NoBusRoadsTest)
#include "tst_nobusroads.moc"
