#pragma once

#include <QString>
#include <utility>

// Makes a control with its designer name as objectName, so that every control is found by
// the name the program's documentation gives it.
template <typename Widget, typename... Arguments>
Widget* named(const char* objectName, Arguments&&... arguments) {
    auto* widget = new Widget(std::forward<Arguments>(arguments)...);
    widget->setObjectName(QString::fromLatin1(objectName));
    return widget;
}
