#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

// The built program run as a process of its own, in folders of its own.

// The environment of a run from the program folder `home`: the simulated modem's serial helper
// preloaded, the offscreen platform, and the cache folder inside `home`.
QProcessEnvironment programEnvironment(const QString& home);

// A program folder, a private runtime folder and a cache folder (which holds the private
// folder of the single-instance claim where there is no runtime folder), set for this process
// too, so that it computes the single-instance name the program uses.
struct ProgramPlace {
    explicit ProgramPlace(bool withRuntimeFolder = true);
    ~ProgramPlace();
    void start(QProcess& run, const QStringList& parameters) const;
    QString file(const QString& name) const { return home.filePath(name); }

    QTemporaryDir home;
    QTemporaryDir runtime; // made for the owner only
    QTemporaryDir cache;
    QProcessEnvironment environment;

private:
    QByteArray runtimeBefore; // this process's XDG_RUNTIME_DIR, given back at the end
    // Without a runtime folder, Qt in the program makes one for the user in the temporary
    // folder and keeps it: it goes with the place when the place made it.
    QString qtRuntimeFolder;
};

// Started and past its start-up: the program with that caption answers an activation request
// (and comes forward).
bool waitUntilStarted(const QString& caption);

// Whether something answers on the local socket of that name.
bool listening(const QString& name);

// What the program itself said on its standard error (the platform's warnings left out).
QStringList programLines(const QByteArray& console);
