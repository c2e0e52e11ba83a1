/*
 * Sends the application's message boxes and file choosers to test code instead of the user. A
 * file-scope Unanswered object installs itself as the handler before any test runs, so a box that
 * opens outside every ModalAnswerer fails the test. Each ModalAnswerer installs itself when
 * constructed, keeps the handler it displaced and puts that handler back when destroyed, so
 * answerers nest and must end in reverse order of creation. Message boxes go through answer(),
 * which records them, runs whileOpen and returns press; file choosers record themselves and take
 * paths from the front of files.
 */
#include "modals.h"

#include <QtTest>

namespace {

// In place for the whole test program while no ModalAnswerer lives: a box
// that the test did not expect fails it at once, where Qt's own box would
// wait for a click until the test's time runs out.
class Unanswered final : public wardenapp::ModalBoxes {
public:
    Unanswered() { wardenapp::setModalBoxes(this); }
    QMessageBox::StandardButton warning(QWidget *, const QString &, const QString &text,
                                        QMessageBox::StandardButtons) override {
        return fail(text);
    }
    QMessageBox::StandardButton information(QWidget *, const QString &, const QString &text,
                                            QMessageBox::StandardButtons) override {
        return fail(text);
    }
    QString openFileName(QWidget *, const QString &caption, const QString &) override {
        fail(caption);
        return QString();
    }

private:
    // Reports a failed check to the running test by calling QTest::qVerify with a false condition,
    // then returns NoButton so the caller sees no button pressed.
    static QMessageBox::StandardButton fail(const QString &text) {
        const QByteArray what = "a modal box that nobody answers: " + text.toUtf8();
        QTest::qVerify(false, "answered", what.constData(), __FILE__, __LINE__);
        return QMessageBox::NoButton;
    }
};

// Built during static initialisation, before main, so the failing handler is in place from the
// first test on.
Unanswered unanswered;

} // namespace

// replaced_ is the handler in place before this answerer: Unanswered, or an outer answerer that is
// still alive.
ModalAnswerer::ModalAnswerer() : replaced_(wardenapp::setModalBoxes(this)) {}

ModalAnswerer::~ModalAnswerer() {
    wardenapp::setModalBoxes(replaced_);
}

QStringList ModalAnswerer::texts() const {
    QStringList out;
    for (const SeenBox &b : seen)
        out << b.text;
    return out;
}

// The box is recorded and whileOpen runs before press is checked, so a box that lacks press still
// appears in seen. The failure is reported and the answer is NoButton.
QMessageBox::StandardButton ModalAnswerer::answer(const SeenBox &box) {
    seen.append(box);
    if (whileOpen)
        whileOpen(box);
    if (!box.buttons.testFlag(press)) {
        QTest::qVerify(false, "offered", "the answer is a button that the box does not offer",
                       __FILE__, __LINE__);
        return QMessageBox::NoButton;
    }
    return press;
}

QMessageBox::StandardButton ModalAnswerer::warning(QWidget *parent, const QString &title,
                                                   const QString &text,
                                                   QMessageBox::StandardButtons buttons) {
    return answer({"warning", title, text, QString(), buttons, parent});
}

QMessageBox::StandardButton ModalAnswerer::information(QWidget *parent, const QString &title,
                                                       const QString &text,
                                                       QMessageBox::StandardButtons buttons) {
    return answer({"information", title, text, QString(), buttons, parent});
}

QString ModalAnswerer::openFileName(QWidget *parent, const QString &caption,
                                    const QString &directory) {
    // The chooser is recorded before files is checked, so an unscripted chooser still appears in
    // seen. An empty QString taken from files is returned as it is and reads as a cancelled
    // choice.
    seen.append({"chooser", caption, QString(), directory, QMessageBox::NoButton, parent});
    if (files.isEmpty()) {
        QTest::qVerify(false, "scripted", "a file chooser with no path scripted for it", __FILE__,
                       __LINE__);
        return QString();
    }
    return files.takeFirst();
}
