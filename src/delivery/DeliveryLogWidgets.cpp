/*
 * attach() takes the window and the core and does nothing with them.
 */
#include "delivery/DeliveryLogWidgets.h"

#include "app/CorvexCore.h"
#include "app/MainWindow.h"

void DeliveryLogWidgets::attach(MainWindow& window, CorvexCore& core) {
    (void)window;
    (void)core;
}
