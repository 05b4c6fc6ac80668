#include "EveryPage.h"

#include "app/widgets/MainWindow.h"
#include "settings/Options.h"
#include "tvguide/widgets/TvSearchDialog.h"

#include <QApplication>
#include <QDialog>
#include <QTabWidget>
#include <memory>

namespace {

constexpr OptionKey languageKey("radiogroup1");

QString languageName(Language language) {
    return language == Language::Romanian ? QStringLiteral("Romanian") : QStringLiteral("English");
}

// Lets the shown page lay itself out before it is looked at.
void settle() {
    QApplication::processEvents();
}

// The notebooks under `container` that no other notebook or window under it holds.
QList<QTabWidget*> outerNotebooks(QWidget& container) {
    QList<QTabWidget*> found;
    for (QTabWidget* notebook : container.findChildren<QTabWidget*>()) {
        bool nested = notebook->isWindow();
        for (QWidget* step = notebook->parentWidget(); step && step != &container && !nested;
             step = step->parentWidget())
            nested = step->isWindow() || qobject_cast<QTabWidget*>(step);
        if (!nested) found.append(notebook);
    }
    return found;
}

// The program's own dialogs that the window holds; Qt's own (message boxes, file choosers)
// are left out.
QList<QDialog*> ownedDialogs(MainWindow& window) {
    QList<QDialog*> found;
    window.dialogs(); // the dialogs made on first use, made now
    for (QDialog* dialog : window.findChildren<QDialog*>())
        if (!QByteArray(dialog->metaObject()->className()).startsWith('Q')) found.append(dialog);
    return found;
}

struct Walker {
    const EveryPage::Check& check;
    Language language;
    QStringList visited;

    void visit(QWidget& widget, const QString& place, bool dialog) {
        settle();
        if (!widget.isVisible()) return;
        const QString where = place + QStringLiteral(" (") + languageName(language) + u')';
        visited.append(where);
        check({&widget, where, language, dialog});
    }

    // Each page of each notebook in turn, then the notebooks inside that page.
    void visitPages(QWidget& container, const QString& prefix, bool dialog) {
        for (QTabWidget* notebook : outerNotebooks(container)) {
            const int shownBefore = notebook->currentIndex();
            for (int index = 0; index < notebook->count(); ++index) {
                notebook->setCurrentIndex(index);
                QWidget& page = *notebook->widget(index);
                const QString place = prefix + page.objectName();
                visit(page, place, dialog);
                visitPages(page, place + QStringLiteral(" > "), dialog);
            }
            notebook->setCurrentIndex(shownBefore);
        }
    }

    void visitDialog(QDialog& dialog) {
        const bool shownBefore = dialog.isVisible();
        dialog.show();
        visit(dialog, dialog.objectName(), true);
        visitPages(dialog, dialog.objectName() + QStringLiteral(" > "), true);
        if (!shownBefore) dialog.hide();
    }
};

} // namespace

QList<QWidget*> EveryPage::View::shownControls() const {
    QList<QWidget*> shown;
    for (QWidget* control : widget->findChildren<QWidget*>())
        if (control->isVisible() && !control->isWindow()) shown.append(control);
    return shown;
}

QStringList EveryPage::walk(MainWindow& window, Options& options, const Check& check,
                            const QList<Language>& languages) {
    const QVariant languageBefore = options.value(languageKey);
    QStringList visited;
    for (Language language : languages) {
        options.setValue(languageKey, static_cast<int>(language));
        Walker walker{check, language, {}};
        walker.visit(window, window.objectName(), false);
        walker.visitPages(window, QString(), false);
        for (QDialog* dialog : ownedDialogs(window))
            walker.visitDialog(*dialog);
        // The dialogs the window makes only when they are asked for.
        const auto search = std::make_unique<TvSearchDialog>(&window);
        walker.visitDialog(*search);
        visited += walker.visited;
    }
    options.setValue(languageKey, languageBefore);
    settle();
    return visited;
}
