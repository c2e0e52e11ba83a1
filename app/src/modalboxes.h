// The application's modal windows: the warning and information boxes and the
// package file chooser. Every one is opened through here, so that a test can
// put its own answers in place of the user's without a window on screen.
#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace wardenapp {

class ModalBoxes {
public:
    virtual ~ModalBoxes() = default;
    virtual QMessageBox::StandardButton warning(QWidget *parent, const QString &title,
                                                const QString &text,
                                                QMessageBox::StandardButtons buttons) = 0;
    virtual QMessageBox::StandardButton information(QWidget *parent, const QString &title,
                                                    const QString &text,
                                                    QMessageBox::StandardButtons buttons) = 0;
    // The chosen file's path, the empty text when the chooser was cancelled.
    virtual QString openFileName(QWidget *parent, const QString &caption,
                                 const QString &directory) = 0;
};

// The boxes in use: Qt's own unless others were put in place.
ModalBoxes &modalBoxes();

// Puts `boxes` in place of the current ones (nullptr: Qt's own) and gives
// back the ones it replaced.
ModalBoxes *setModalBoxes(ModalBoxes *boxes);

} // namespace wardenapp
