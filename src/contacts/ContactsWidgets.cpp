/*
 * Leaves the main window and the core untouched: attach ignores both arguments.
 */
#include "contacts/ContactsWidgets.h"

#include "app/CorvexCore.h"
#include "app/MainWindow.h"

void ContactsWidgets::attach(MainWindow& window, CorvexCore& core) {
    (void)window;
    (void)core;
}
