// Base of the controller tests: one settings file for the whole program (the
// log keeps the file it opened first) and a fresh, shown main window with
// the stand-ins reset for every test function.
#pragma once

#include "fakeplatform.h"
#include "frommain.h"

#include <testsupport.h>

#include <QObject>
#include <memory>

class AppCase : public QObject {
    Q_OBJECT
protected:
    ravktest::TempSettings settings_;
    std::unique_ptr<FromMain> mw_;

private Q_SLOTS:
    void init();
    void cleanup();
};
