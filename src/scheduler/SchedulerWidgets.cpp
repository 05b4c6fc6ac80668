/*
 * Gives the scheduler widgets an attach step that takes the main window and the core.
 */
#include "scheduler/SchedulerWidgets.h"

#include "app/CorvexCore.h"
#include "app/MainWindow.h"

void SchedulerWidgets::attach(MainWindow& window, CorvexCore& core) {
    (void)window;
    (void)core;
}
