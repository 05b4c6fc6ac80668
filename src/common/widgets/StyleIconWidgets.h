#pragma once

#include <QIcon>
#include <QStyle>

namespace StyleIconWidgets {

// One of the style's standard icons, read from its files when it is first drawn rather than
// when it is asked for: a control on a page not yet shown costs no image reading.
QIcon standardIcon(QStyle* style, QStyle::StandardPixmap which);

} // namespace StyleIconWidgets
