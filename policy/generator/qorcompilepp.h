// The generator as the application uses it: one object per generation
// request, one compile() call, one true/false answer.
#pragma once

#include "makepp.h"

class RAVK_EXPORT QorCompilePP : public MakePP {
public:
    using MakePP::MakePP;

    // Runs the whole generation; true only when every step succeeded. Errors
    // that no step turns into a result leave as exceptions.
    bool compile();
};
