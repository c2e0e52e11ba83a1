// A plain host window that offers the slots the package dialogs wire their
// buttons to, and records each call.
#pragma once

#include <QStringList>
#include <QWidget>

namespace formcheck {

class SlotHost : public QWidget {
    Q_OBJECT
public:
    QStringList calls;

public slots:
    void read() { calls << QStringLiteral("read"); }
    void importpackage() { calls << QStringLiteral("importpackage"); }
};

// Offers read() only.
class ReadOnlyHost : public QWidget {
    Q_OBJECT
public slots:
    void read() {}
};

} // namespace formcheck
