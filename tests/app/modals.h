// Answers the application's modal windows from a test, in place of the user:
// while a ModalAnswerer lives, every message box is recorded and answered
// with `press`, and every file chooser gets the next scripted path. A box
// that opens while no answerer lives fails the running test at once.
#pragma once

#include "modalboxes.h"

#include <QMessageBox>
#include <QStringList>
#include <functional>

struct SeenBox {
    QString kind;  // "warning", "information" or "chooser"
    QString title; // the chooser's caption
    QString text;
    QString directory; // the chooser's start directory
    QMessageBox::StandardButtons buttons = QMessageBox::NoButton;
    const QWidget *parent = nullptr;
};

class ModalAnswerer final : public wardenapp::ModalBoxes {
public:
    ModalAnswerer();
    ~ModalAnswerer() override;
    ModalAnswerer(const ModalAnswerer &) = delete;
    ModalAnswerer &operator=(const ModalAnswerer &) = delete;

    QList<SeenBox> seen;
    // Paths for the coming file choosers, in order; an empty one cancels.
    // A chooser with no path left fails the test.
    QStringList files;
    // The button that closes a message box; the box must offer it.
    QMessageBox::StandardButton press = QMessageBox::Yes;
    // Runs while a message box is open, before it is answered.
    std::function<void(const SeenBox &)> whileOpen;

    QStringList texts() const;

    QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons) override;
    QMessageBox::StandardButton information(QWidget *parent, const QString &title,
                                            const QString &text,
                                            QMessageBox::StandardButtons buttons) override;
    QString openFileName(QWidget *parent, const QString &caption,
                         const QString &directory) override;

private:
    QMessageBox::StandardButton answer(const SeenBox &box);
    wardenapp::ModalBoxes *replaced_;
};
