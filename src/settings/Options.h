#pragma once

#include "common/TextPair.h"
#include "settings/OptionKey.h"

#include <QObject>
#include <QVariant>

#include <array>

// The values of the general settings, by key (see settingsTable()). Every feature reads its
// options here; the settings pages show and change them; the settings file fills and saves
// them.
class Options : public QObject {
    Q_OBJECT
public:
    explicit Options(QObject* parent = nullptr);

    QVariant value(OptionKey key) const { return values[key.row()]; }
    bool flag(OptionKey key) const { return value(key).toBool(); }
    int number(OptionKey key) const { return value(key).toInt(); }
    QString text(OptionKey key) const { return value(key).toString(); }

    // Changing a value emits changed(); setting the same value again does nothing. The value
    // is held as the setting's type.
    void setValue(OptionKey key, const QVariant& value);
    void restoreDefaults();

Q_SIGNALS:
    // key: as OptionKey::name() spells it.
    void changed(const QString& key, const QVariant& value);

private:
    std::array<QVariant, OptionKey::count> values; // by row of the settings table
};

// The interface language setting ("radiogroup1"; any value above 0 is Romanian).
inline Language interfaceLanguage(const Options& options) {
    return options.number("radiogroup1") >= 1 ? Language::Romanian : Language::English;
}
