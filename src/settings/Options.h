#pragma once

#include "common/TextPair.h"

#include <QHash>
#include <QObject>
#include <QVariant>

// The values of the general settings, by key (see settingsTable()). Every feature reads its
// options here; the settings pages show and change them; the settings file fills and saves
// them.
class Options : public QObject {
    Q_OBJECT
public:
    explicit Options(QObject* parent = nullptr);

    QVariant value(const QString& key) const;
    bool flag(const QString& key) const { return value(key).toBool(); }
    int number(const QString& key) const { return value(key).toInt(); }
    QString text(const QString& key) const { return value(key).toString(); }

    // Changing a value emits changed(); setting the same value again does nothing.
    void setValue(const QString& key, const QVariant& value);
    void restoreDefaults();

Q_SIGNALS:
    void changed(const QString& key, const QVariant& value);

private:
    QHash<QString, QVariant> values;
};

// The interface language setting ("radiogroup1"; any value above 0 is Romanian).
inline Language interfaceLanguage(const Options& options) {
    return options.number(QStringLiteral("radiogroup1")) >= 1 ? Language::Romanian
                                                              : Language::English;
}
