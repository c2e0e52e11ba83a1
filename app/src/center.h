// Centring of a window on the desktop's available area, shared by every
// window class.
#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

namespace wardenapp {

// Top-left corner that puts the centre of `frame` on the centre of `area`,
// with QRect's integer arithmetic and no clamping.
QPoint centeredTopLeft(QRect frame, const QRect &area);

// Moves `window` so that its frame is centred on the default screen's
// available area.
void centerWindow(QWidget *window);

} // namespace wardenapp
