#include "packagedialog.h"

namespace formcheck {

FormLayout packageDialogLayout(int labelWidth) {
    FormLayout layout;
    layout.name = "Form_Package";
    layout.objects = {
        {"lineEdit_path", "QLineEdit", "Form_Package"},
        {"toolButton_choice", "QToolButton", "Form_Package"},
        {"pushButton_package", "QPushButton", "Form_Package"},
        {"label", "QLabel", "Form_Package"},
    };
    layout.rects = {
        {"lineEdit_path", {88, 58, 231, 31}},
        {"toolButton_choice", {58, 58, 31, 31}},
        {"pushButton_package", {354, 58, 101, 31}},
        {"label", {60, 30, labelWidth, 31}},
    };
    layout.sizes = {{"Form_Package", {525, 150}, {0, 0}, {16777215, 16777215}}};
    layout.fonts = {
        {"lineEdit_path", false, "", 0, false, 50},
        {"toolButton_choice", false, "", 0, false, 50},
        {"pushButton_package", false, "", 0, false, 50},
        {"label", true, "Agency FB", 0, true, 75},
    };
    // The tool button covers the field's first pixel column; the caption
    // reaches three rows into both and lies on top.
    layout.stacks = {
        {"Form_Package", {"lineEdit_path", "toolButton_choice", "pushButton_package", "label"}}};
    return layout;
}

} // namespace formcheck
