#pragma once

#include <QDBusConnection>
#include <QList>
#include <QStringList>
#include <QThread>
#include <memory>

// A phone as the stand-in daemon knows it. Its SMS object exists only while it is reachable,
// paired and has the SMS plugin, as KDE Connect loads a device's plugins only then.
struct StandInPhone {
    QString id;
    QString name;
    bool reachable = true;
    bool paired = true;
    bool smsPlugin = true;
};

// A sendSms call the daemon took: the addresses as the phone reads them, the text, and how
// many attachments came with it.
struct StandInSms {
    QString deviceId;
    QStringList addresses;
    QString text;
    int attachments = 0;
    qint64 subscription = -1;
};

// A small KDE Connect daemon (the D-Bus side of kdeconnectd 22.12) on a bus of the test's own:
// service org.kde.kdeconnect, the daemon object /modules/kdeconnect, one object per phone under
// /modules/kdeconnect/devices/<id> and its SMS object beside it. It answers from a thread of its
// own on a connection of its own, so the program's blocking calls from the test's main thread are
// served. It records every call it receives and refuses what the real daemon would not take
// (an unknown member or signature, an address that is not a ConversationAddress structure).
class StandInKdeConnect {
public:
    explicit StandInKdeConnect(const QString& busAddress);
    ~StandInKdeConnect();
    StandInKdeConnect(const StandInKdeConnect&) = delete;
    StandInKdeConnect& operator=(const StandInKdeConnect&) = delete;

    // Connected to the bus and owning the service name.
    bool isRunning() const { return running; }

    // Adds the phone, or replaces the one with the same id.
    void setPhone(const StandInPhone& phone);

    // sendSms answers with this D-Bus error instead of taking the message.
    void failSending(const QString& errorName, const QString& errorText);
    // sendSms is never answered (the caller's time limit decides).
    void answerNothing();

    // Every call, as "<path> <interface>.<member>(<signature>)", in the order received.
    QStringList calls() const;
    // Calls refused because they break the interface, each with the reason.
    QStringList refusals() const;
    QList<StandInSms> messages() const;
    // Waits until every answer and signal it sent has been dispatched on `caller`, and nothing
    // dispatched called it again (settleWithStandIn).
    bool settle(const QDBusConnection& caller) const;

private:
    class Daemon;
    QThread thread;
    QDBusConnection bus;
    std::unique_ptr<Daemon> daemon;
    bool running = false;
};
