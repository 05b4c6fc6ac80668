/*
 * Routes each row of a language table to its control: apply finds the control by object name under
 * the root, or takes the root itself for a window title, and set picks where the text goes from
 * the row's target and the control's kind.
 */
#include "common/widgets/ControlTextWidgets.h"

#include <QGroupBox>
#include <QTabWidget>

namespace {

// The notebook that shows `page` as one of its tabs, if any.
QTabWidget* notebookOf(QObject& page) {
    auto* widget = qobject_cast<QWidget*>(&page);
    QWidget* stack = widget ? widget->parentWidget() : nullptr;
    // A tab page's parent is the widget stacking the pages, whose parent is the notebook; indexOf
    // rules out widgets that sit there without being a page.
    auto* notebook = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    return notebook && notebook->indexOf(widget) >= 0 ? notebook : nullptr;
}

} // namespace

void ControlTextWidgets::set(QObject& control, const ControlText& row, Language language) {
    const QString text = row.in(language);
    if (row.target == TextTarget::Hint) {
        control.setProperty("toolTip", text);
    } else if (row.target == TextTarget::Name) {
        control.setProperty("accessibleName", text);
    } else if (auto* group = qobject_cast<QGroupBox*>(&control)) {
        group->setTitle(text);
    } else if (QTabWidget* notebook = notebookOf(control)) {
        notebook->setTabText(notebook->indexOf(static_cast<QWidget*>(&control)), text);
    } else {
        control.setProperty("text", text);
    }
}

void ControlTextWidgets::apply(QObject& root, std::span<const ControlText> texts,
                               Language language) {
    for (const ControlText& row : texts) {
        const QString name = QString::fromLatin1(row.objectName);
        // The root is checked apart because findChild searches only its children.
        if (name == root.objectName() && root.isWidgetType())
            static_cast<QWidget&>(root).setWindowTitle(row.in(language));
        else if (QObject* control = root.findChild<QObject*>(name))
            set(*control, row, language);
    }
}
