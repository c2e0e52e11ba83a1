// Answers the application's modal windows from a test: every message box is
// recorded and closed, every file chooser gets the next scripted path.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

struct SeenBox {
    QString kind; // "warning", "information" or "chooser"
    QString title;
    QString text;
    QString directory; // the chooser's start directory
    QMessageBox::StandardButtons buttons = QMessageBox::NoButton;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QStringList nameFilters; // the chooser's
    int options = 0;         // the chooser's
    const QWidget *parent = nullptr;
};

class ModalAnswerer : public QObject {
public:
    ModalAnswerer();

    QList<SeenBox> seen;
    // Paths for the coming file choosers, in order; an empty one cancels.
    QStringList files;
    // The button that closes a message box.
    QMessageBox::StandardButton press = QMessageBox::Yes;
    // Runs while a message box is open, before it is closed.
    std::function<void(QMessageBox *)> whileOpen;

    QStringList texts() const;

private:
    void poll();
    QTimer timer_;
    bool busy_ = false;
};
