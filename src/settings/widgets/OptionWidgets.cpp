/*
 * Turns a settings-table entry into a control that stays in step with Options. create makes a
 * wrapping check box for a Bool setting and a line edit for any other type, then hands it to bind.
 * bind names the control, loads the current value and wires two connections: one from the control
 * into Options, and one from Options' changed signal back to the control. Each connection has the
 * control or Options as its context, so it ends when either object is destroyed.
 */
#include "settings/widgets/OptionWidgets.h"

#include "common/widgets/CaptionWidgets.h"
#include "settings/Options.h"
#include "settings/SettingsTable.h"

#include <QCheckBox>
#include <QLineEdit>

void OptionWidgets::bind(QWidget* control, const SettingDef& setting, Options& options) {
    const OptionKey key = OptionKey::of(setting);
    control->setObjectName(QString::fromLatin1(setting.objectName));
    // A control that is neither a check box nor a line edit is named but gets no value and no
    // connections.
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        box->setChecked(options.flag(key));
        QObject::connect(box, &QCheckBox::toggled, &options,
                         [&options, key](bool on) { options.setValue(key, on); });
        QObject::connect(&options, &Options::changed, box,
                         [box, key](const QString& changedKey, const QVariant& value) {
                             // setChecked with the state the box already has emits no toggled, so
                             // the echo of the box's own change ends here.
                             if (changedKey == key.name()) box->setChecked(value.toBool());
                         });
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        if (setting.type == SettingType::Password) edit->setEchoMode(QLineEdit::Password);
        edit->setText(options.text(key));
        QObject::connect(edit, &QLineEdit::textEdited, &options,
                         [&options, key](const QString& text) { options.setValue(key, text); });
        QObject::connect(&options, &Options::changed, edit,
                         [edit, key](const QString& changedKey, const QVariant& value) {
                             // The comparison skips the echo of the user's own edit, so the text
                             // and cursor are not reset. textEdited does not fire on setText, so
                             // an update from Options is not written back.
                             if (changedKey == key.name() && edit->text() != value.toString())
                                 edit->setText(value.toString());
                         });
    }
}

QWidget* OptionWidgets::create(const SettingDef& setting, Options& options, QWidget* parent) {
    QWidget* control = nullptr;
    // Long captions break into lines where the page is narrow.
    if (setting.type == SettingType::Bool)
        control = new WrappingCheckBox(QString::fromUtf8(setting.caption), parent);
    else
        control = new QLineEdit(parent);
    bind(control, setting, options);
    return control;
}
