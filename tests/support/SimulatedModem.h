#pragma once

#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// One SMS the simulated modem accepted.
struct ModemRecord {
    QString number; // as the SMS-SUBMIT addressed it, "+" in front when international
    QString text;   // as the modem decoded it
    bool operator==(const ModemRecord&) const = default;
};

// A GSM modem on a pseudo-terminal (the gsm-modem-sim tool), for tests and benchmarks of
// the GSM sending road: gsmsendsms and anything that runs it talk to devicePath() as to a
// serial modem, and what the modem accepted is read back with records().
//
// The modem keeps running, and keeps serving new clients, until the object is destroyed.
// Programs that open the device need preloadEnvironment(), which lets their DTR toggling
// succeed on a pseudo-terminal.
class SimulatedModem {
public:
    enum class Mode {
        Accept,         // accepts every SMS: "+CMGS: <ref>" and OK
        Error,          // refuses every SMS with "+CMS ERROR: <errorCode>"
        SilentOnSubmit, // answers everything until AT+CMGS, then stops answering
        Silent,         // answers nothing at all
    };

    // Starts the simulator and waits until its device link exists (a few seconds at most).
    explicit SimulatedModem(Mode mode = Mode::Accept, int errorCode = 500);
    ~SimulatedModem();
    SimulatedModem(const SimulatedModem&) = delete;
    SimulatedModem& operator=(const SimulatedModem&) = delete;

    // True once the simulator runs and its device can be opened.
    bool isReady() const { return ready; }
    // Why isReady() is false.
    QString errorString() const { return error; }

    // The path to hand over as the serial device: a link to the pseudo-terminal.
    QString devicePath() const;
    // The pseudo-terminal itself (/dev/pts/N).
    QString terminalPath() const { return terminal; }

    // Every SMS accepted so far, oldest first.
    QList<ModemRecord> records() const;
    // The AT dialogue so far, one line per command or answer ("<- AT+CMGS=15", "-> OK"),
    // with the raw PDUs; for failure messages.
    QString dialogue() const;

    // The environment for a process that opens the device: this process's environment
    // with the DTR helper library in LD_PRELOAD.
    static QProcessEnvironment preloadEnvironment();
    // Where the simulator and the DTR helper library were built.
    static QString simulatorProgram();
    static QString dtrLibrary();

    // The record file format, one line per SMS: number TAB text, where "\\", "\n", "\r"
    // and "\t" stand for a backslash, a line feed, a carriage return and a tab.
    static QList<ModemRecord> parseRecords(const QByteArray& content);

private:
    QTemporaryDir directory;
    std::unique_ptr<QProcess> process;
    QString terminal;
    QString error;
    bool ready = false;
};
