/*
 * Sets each listed control found under a root to its caption in the chosen language, skipping
 * missing controls.
 */
#include "common/ControlTextWidgets.h"

#include <QGroupBox>

void ControlTextWidgets::apply(QObject& root, std::span<const ControlText> texts,
                               Language language) {
    for (const ControlText& entry : texts) {
        QObject* control = root.findChild<QObject*>(QString::fromLatin1(entry.objectName));
        if (!control) continue;
        const QString text =
            QString::fromUtf8(language == Language::Romanian ? entry.romanian : entry.english);
        // Properties are set by name: a group box gets "title", anything else "text".
        control->setProperty(qobject_cast<QGroupBox*>(control) ? "title" : "text", text);
    }
}
