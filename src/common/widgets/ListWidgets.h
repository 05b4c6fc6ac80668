#pragma once

#include <QItemSelectionModel>
#include <QList>
#include <QListWidget>

namespace ListWidgets {

// The rows selected in a list, in the order the user selected them.
inline QList<int> selectedRows(const QListWidget* list) {
    QList<int> rows;
    for (const QModelIndex& index : list->selectionModel()->selectedIndexes())
        rows.append(index.row());
    return rows;
}

} // namespace ListWidgets
