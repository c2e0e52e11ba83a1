#include "modals.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QPushButton>

ModalAnswerer::ModalAnswerer() {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::poll);
    timer_.start();
}

QStringList ModalAnswerer::texts() const {
    QStringList out;
    for (const SeenBox &b : seen)
        out << b.text;
    return out;
}

void ModalAnswerer::poll() {
    if (busy_)
        return;
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    busy_ = true;
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        const QString kind =
            box->icon() == QMessageBox::Warning ? QStringLiteral("warning") : "information";
        QMessageBox::StandardButton preset = QMessageBox::NoButton;
        if (box->defaultButton())
            preset = box->standardButton(box->defaultButton());
        seen.append({kind,
                     box->windowTitle(),
                     box->text(),
                     QString(),
                     box->standardButtons(),
                     preset,
                     {},
                     0,
                     box->parentWidget()});
        if (whileOpen)
            whileOpen(box);
        QAbstractButton *button = box->button(press);
        if (button)
            button->click();
        else
            box->done(0);
    } else if (auto *chooser = qobject_cast<QFileDialog *>(modal)) {
        seen.append({"chooser", chooser->windowTitle(), QString(),
                     chooser->directory().absolutePath(), QMessageBox::NoButton,
                     QMessageBox::NoButton, chooser->nameFilters(),
                     static_cast<int>(chooser->options()), chooser->parentWidget()});
        const QString path = files.isEmpty() ? QString() : files.takeFirst();
        if (path.isEmpty()) {
            chooser->reject();
        } else {
            chooser->selectFile(path);
            static_cast<QDialog *>(chooser)->accept(); // QFileDialog hides it
        }
    }
    busy_ = false;
}
