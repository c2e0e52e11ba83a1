/*
 * Before each test function, resets the fake state and shows a new main window; afterwards,
 * destroys that window.
 */
#include "appcase.h"

void AppCase::init() {
    fake::reset();
    mw_ = std::make_unique<FromMain>();
    mw_->show();
}

void AppCase::cleanup() {
    mw_.reset();
}
