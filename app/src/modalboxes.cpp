#include "modalboxes.h"

#include <QFileDialog>

namespace wardenapp {
namespace {

class QtBoxes final : public ModalBoxes {
public:
    QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons) override {
        return QMessageBox::warning(parent, title, text, buttons);
    }
    QMessageBox::StandardButton information(QWidget *parent, const QString &title,
                                            const QString &text,
                                            QMessageBox::StandardButtons buttons) override {
        return QMessageBox::information(parent, title, text, buttons);
    }
    QString openFileName(QWidget *parent, const QString &caption,
                         const QString &directory) override {
        return QFileDialog::getOpenFileName(parent, caption, directory);
    }
};

QtBoxes qtBoxes;
ModalBoxes *current = &qtBoxes;

} // namespace

ModalBoxes &modalBoxes() {
    return *current;
}

ModalBoxes *setModalBoxes(ModalBoxes *boxes) {
    ModalBoxes *replaced = current;
    current = boxes ? boxes : &qtBoxes;
    return replaced;
}

} // namespace wardenapp
