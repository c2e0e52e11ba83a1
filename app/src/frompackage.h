// The package import dialog: keeps the path of the package file chosen
// through the file chooser and has the platform read a package file whenever
// its package map is asked for (never cached).
#pragma once

#include <ravk/values.h>

#include <QString>
#include <QWidget>
#include <optional>
#include <ui_form_package.h>

class FromPackage : public QWidget, public Ui_Form_Package {
    Q_OBJECT
public:
    FromPackage();
    void center();

    // The package map of the file at `path` (the chosen one for an import,
    // the last imported one afterwards), or none, with the dialog's own
    // warning when `path` is empty or its name is neither rpm nor deb.
    std::optional<ravk::Value> importexcel(const QString &path);
    std::optional<ravk::Value> packagename(const QString &path);
    std::optional<ravk::Value> softlist(const QString &symbol, const QString &path);

    // The chosen path, exactly as the file chooser gave it.
    QString filedir;

public Q_SLOTS:
    void read();

private:
    void refuse(const QString &text);
};
