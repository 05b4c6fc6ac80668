/*
 * Builds named placeholder pages and later moves each one's tab over to the real page.
 */
#include "common/widgets/TabWidgets.h"

#include <QTabWidget>

void TabWidgets::replacePage(QTabWidget& notebook, QWidget* placeholder, QWidget* page) {
    const int tab = notebook.indexOf(placeholder);
    const QString title = notebook.tabText(tab);
    const bool shown = notebook.isTabVisible(tab);
    const bool current = notebook.currentIndex() == tab;
    // The notebook's own choice of a neighbour while the tab is gone is not announced.
    {
        const QSignalBlocker quiet(notebook);
        notebook.removeTab(tab);
        notebook.insertTab(tab, page, title);
        notebook.setTabVisible(tab, shown);
    }
    // Deleted only once its tab is gone; the selection is restored after the blocker ends, so only
    // the final selection is announced.
    delete placeholder;
    if (current) notebook.setCurrentIndex(tab);
}

QWidget* TabWidgets::placeholderPage(const char* objectName) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(objectName));
    return page;
}
