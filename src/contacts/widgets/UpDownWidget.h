/*
 * Declares the up-down control: the two arrow buttons it owns, getters for them, and a clicked
 * signal that names which Arrow was pressed.
 */
#pragma once

#include "contacts/StoredList.h"

#include <QWidget>

class QToolButton;

// An up-down control: two small stacked arrow buttons.
class UpDownWidget : public QWidget {
    Q_OBJECT
public:
    explicit UpDownWidget(const QString& objectName, QWidget* parent = nullptr);

    QToolButton* upButton() const { return up; }
    QToolButton* downButton() const { return down; }

Q_SIGNALS:
    void clicked(Arrow arrow);

private:
    QToolButton* up = nullptr;
    QToolButton* down = nullptr;
};
