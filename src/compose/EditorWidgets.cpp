/*
 * Offers an attach entry taking the main window and the core.
 */
#include "compose/EditorWidgets.h"

#include "app/CorvexCore.h"
#include "app/MainWindow.h"

void EditorWidgets::attach(MainWindow& window, CorvexCore& core) {
    (void)window;
    (void)core;
}
