// What the two package dialog forms share: the same four widgets on the same
// host, with the caption's width and the texts left to each form.
#pragma once

#include "formtest.h"

namespace formcheck {

FormLayout packageDialogLayout(int labelWidth);

} // namespace formcheck
