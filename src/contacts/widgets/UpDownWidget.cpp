/*
 * Builds the up-down control: two 16 by 11 arrow buttons stacked with no margins or spacing, each
 * click sent on as the widget's clicked signal with that button's Arrow.
 */
#include "contacts/widgets/UpDownWidget.h"

#include <QToolButton>
#include <QVBoxLayout>

UpDownWidget::UpDownWidget(const QString& objectName, QWidget* parent)
    : QWidget(parent) {
    setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (auto [button, arrow, type] :
         {std::tuple{&up, Arrow::Up, Qt::UpArrow}, std::tuple{&down, Arrow::Down, Qt::DownArrow}}) {
        *button = new QToolButton(this);
        (*button)->setArrowType(type);
        (*button)->setFixedSize(16, 11);
        layout->addWidget(*button);
        // The Arrow is captured by value, so each button reports its own direction.
        connect(*button, &QToolButton::clicked, this,
                [this, pressed = arrow] { Q_EMIT clicked(pressed); });
    }
}
