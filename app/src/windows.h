// The window classes that only host a form: each is a parentless top-level
// widget that builds its form on itself and centres itself once.
#pragma once

#include "center.h"

#include <QWidget>
#include <ui_form_about.h>
#include <ui_form_baseline.h>
#include <ui_form_exec.h>
#include <ui_form_prkill.h>
#include <ui_form_protect.h>
#include <ui_form_softdir.h>
#include <ui_form_tip.h>

template <class Form> class FormWindow : public QWidget, public Form {
public:
    FormWindow() : QWidget(nullptr) {
        Form::setupUi(this);
        center();
    }
    void center() { wardenapp::centerWindow(this); }
};

class FromAbout final : public FormWindow<Ui_Form_About> {};
class FromTip final : public FormWindow<Ui_Form_Tip> {};
class FromBaseline final : public FormWindow<Ui_Form_Baseline> {};
class FromExec final : public FormWindow<Ui_Form_Exec> {};
class FromPrkill final : public FormWindow<Ui_Form_Prkill> {};
class FromProtect final : public FormWindow<Ui_Form_Protect> {};
class FromSoftdir final : public FormWindow<Ui_Form_Softdir> {};
