#pragma once

class QTabWidget;
class QWidget;

namespace TabWidgets {

// Puts `page` in the place of the notebook's `placeholder` page, with its tab's title,
// visibility and selection, and deletes the placeholder.
void replacePage(QTabWidget& notebook, QWidget* placeholder, QWidget* page);

// A placeholder page with `objectName`, which its tab's texts find until the page is built.
QWidget* placeholderPage(const char* objectName);

} // namespace TabWidgets
