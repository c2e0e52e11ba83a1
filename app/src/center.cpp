#include "center.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace wardenapp {

QPoint centeredTopLeft(QRect frame, const QRect &area) {
    frame.moveCenter(area.center());
    return frame.topLeft();
}

void centerWindow(QWidget *window) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    window->move(centeredTopLeft(window->frameGeometry(), area));
}

} // namespace wardenapp
