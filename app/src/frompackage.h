// The package import dialog: keeps the path of the package file chosen
// through the file chooser and has the platform read that file whenever the
// package map is asked for (never cached).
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

    // The package map of the chosen file, or none (with the dialog's own
    // warning when no file was chosen or its name is neither rpm nor deb).
    std::optional<ravk::Value> importexcel();
    std::optional<ravk::Value> packagename();
    std::optional<ravk::Value> softlist(const QString &symbol);

    // The chosen path, exactly as the file chooser gave it.
    QString filedir;

public Q_SLOTS:
    void read();

private:
    void refuse(const QString &text);
};
