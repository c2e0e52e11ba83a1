// Builds every window form on a host of its own, shows it and saves what it
// draws as one PNG per window, so that anyone can look at the windows without
// running the application.
//
//     formshots [output folder]      (default: the current folder)
#include <ui_form_about.h>
#include <ui_form_baseline.h>
#include <ui_form_exec.h>
#include <ui_form_package.h>
#include <ui_form_package_path.h>
#include <ui_form_prkill.h>
#include <ui_form_protect.h>
#include <ui_form_softdir.h>
#include <ui_form_tip.h>
#include <ui_mainwindow.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The package dialogs wire their buttons to these; a picture needs no more.
class ShotHost : public QWidget {
    Q_OBJECT
public slots:
    void read() {}
    void importpackage() {}
};

struct Shot {
    const char *file;
    std::function<void(QWidget *)> build;
};

template <class Form> std::function<void(QWidget *)> build() {
    return [](QWidget *host) { Form().setupUi(host); };
}

// Waits until the window system has drawn the window, or a second passed.
void waitUntilExposed(QWidget *window) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 1000 &&
           !(window->windowHandle() && window->windowHandle()->isExposed()))
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QApplication::processEvents();
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "formshots: cannot create %s\n", qPrintable(folder.path()));
        return 1;
    }
    const std::vector<Shot> shots = {
        {"mainwindow.png", build<Ui_MainWindow>()},
        {"form_prkill.png", build<Ui_Form_Prkill>()},
        {"form_baseline.png", build<Ui_Form_Baseline>()},
        {"form_exec.png", build<Ui_Form_Exec>()},
        {"form_softdir.png", build<Ui_Form_Softdir>()},
        {"form_protect.png", build<Ui_Form_Protect>()},
        {"form_tip.png", build<Ui_Form_Tip>()},
        {"form_package.png", build<Ui_Form_Package>()},
        {"form_package_path.png", build<sourcepathpanel::Ui_Form_Package>()},
        {"form_about.png", build<Ui_Form_About>()},
    };
    int failures = 0;
    for (const Shot &shot : shots) {
        ShotHost host;
        shot.build(&host);
        host.show();
        waitUntilExposed(&host);
        const QString path = folder.filePath(QString::fromLatin1(shot.file));
        if (host.grab().save(path, "PNG")) {
            std::printf("%s\n", qPrintable(path));
        } else {
            std::fprintf(stderr, "formshots: cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    return failures ? 1 : 0;
}

#include "formshots.moc"
