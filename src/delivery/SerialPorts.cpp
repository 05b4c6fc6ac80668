/*
 * Lists the device nodes a modem may be reached through, and turns a failed open reported by
 * `gsmsendsms` into advice. `present` gathers the serial/by-id entries first, then one group for
 * each kernel name filter, each group sorted naturally. On the real /dev, ttyS nodes are kept only
 * when Qt Serial Port lists them. `openFailureAdvice` reads the errno in the tool's message and
 * names a fix for a missing device or a refused open; for a refused open it looks up the group
 * that owns the device.
 */
#include "delivery/SerialPorts.h"

#include <QDir>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSet>
#include <cerrno>
#include <grp.h>
#include <sys/stat.h>

namespace {

// The order of these filters is the order of the groups in `present`'s result.
const QStringList kernelNameFilters[] = {
    {QStringLiteral("ttyUSB*")}, {QStringLiteral("ttyACM*")}, {QStringLiteral("ttyS*")}};

// "ttyUSB2" before "ttyUSB10": by the name without its trailing number, then by that number.
// (QCollator's numeric mode depends on the locale and is off in the C locale.)
QStringList naturallySorted(QStringList names) {
    // "ttyUSB10" splits into ("ttyUSB", 10) and sorts after ("ttyUSB", 2); a name with no trailing
    // digits gets 0.
    const auto split = [](const QString& name) {
        qsizetype digits = name.size();
        while (digits > 0 && name.at(digits - 1).isDigit())
            --digits;
        return std::pair(name.left(digits), name.mid(digits).toULongLong());
    };
    std::sort(names.begin(), names.end(),
              [&split](const QString& a, const QString& b) { return split(a) < split(b); });
    return names;
}

// The ttyS nodes with a UART behind them, as Qt Serial Port finds them.
QSet<QString> portsWithDriver() {
    QSet<QString> result;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        result.insert(port.systemLocation());
    return result;
}

// The group that owns the device, which a user must belong to to open it.
QString owningGroup(const QString& port) {
    struct stat status {};
    // A node that cannot be stat'ed gives an empty group name, which then appears as "" in the
    // advice.
    if (::stat(QFile::encodeName(port).constData(), &status) != 0) return {};
    const struct group* entry = ::getgrgid(status.st_gid);
    // A gid with no group entry is shown as its number.
    return entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(status.st_gid);
}

} // namespace

QStringList SerialPorts::present(const QString& devFolder) {
    const QDir dev(devFolder);
    QStringList result;
    const QDir byId(dev.filePath(QStringLiteral("serial/by-id")));
    for (const QString& name : naturallySorted(byId.entryList(QDir::System | QDir::Files)))
        result << byId.filePath(name);

    // canonicalPath resolves links, so a fake tree in tests is never taken for /dev and Qt Serial
    // Port is asked only on the real one.
    const bool realDev = dev.canonicalPath() == QLatin1String("/dev");
    const QSet<QString> withDriver = realDev ? portsWithDriver() : QSet<QString>();
    for (const QStringList& filter : kernelNameFilters) {
        const QStringList names =
            naturallySorted(dev.entryList(filter, QDir::System | QDir::Files));
        for (const QString& name : names) {
            const QString path = dev.filePath(name);
            const bool fixedNode = name.startsWith(QLatin1String("ttyS"));
            // ttyUSB and ttyACM nodes, and every node of a fake tree, are kept as found.
            if (!realDev || !fixedNode || withDriver.contains(path)) result << path;
        }
    }
    return result;
}

TextPair SerialPorts::openFailureAdvice(const QString& port, const QString& toolMessage) {
    static const QRegularExpression errnoPattern(QStringLiteral("errno: (\\d+)"));
    const QRegularExpressionMatch match = errnoPattern.match(toolMessage);
    // Only the first "errno: N" counts; a message without one gets empty advice, and the caller
    // then adds nothing.
    if (!match.hasMatch()) return {};
    switch (match.captured(1).toInt()) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return {QStringLiteral("There is no modem at %1. Plug the modem in, or pick its port "
                               "from the list in Settings > Network.")
                    .arg(port),
                QStringLiteral("Nu exista niciun modem la %1. Conectati modemul sau alegeti-i "
                               "portul din lista din Setari > Retea.")
                    .arg(port)};
    case EACCES:
    case EPERM: {
        const QString group = owningGroup(port);
        return {QStringLiteral("You may not open %1: it belongs to the group \"%2\". Add "
                               "yourself to it (sudo adduser $USER %2), then log out and in "
                               "again.")
                    .arg(port, group),
                QStringLiteral("Nu aveti voie sa deschideti %1: apartine grupului \"%2\". "
                               "Adaugati-va in grup (sudo adduser $USER %2), apoi iesiti din "
                               "sesiune si intrati din nou.")
                    .arg(port, group)};
    }
    default:
        return {};
    }
}
