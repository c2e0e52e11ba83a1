// The check-box handlers: a tick appends the box's value to its list, an
// untick removes the first equal entry.
#include "frommain.h"

#include "faultrecord.h"
#include "labelbox.h"
#include "rowtemplate.h"

#include <algorithm>

void FromMain::toggle(ravk::Value &list, int state) {
    const auto *box = qobject_cast<const LabelBox *>(sender());
    if (!box)
        return;
    if (state == Qt::Unchecked) {
        // A box left over from a failed refill may have lost its entry: then
        // there is nothing to remove.
        const auto it = std::find(list.begin(), list.end(), box->value());
        if (it != list.end())
            list.erase(it);
    } else if (state == Qt::Checked) {
        list.push_back(box->value());
    }
}

void FromMain::addsoftdirlabel(int state) try { toggle(softdir_protect, state); } catch (...) {
    wardenapp::recordFault(std::current_exception());
}

void FromMain::addexeclabel(int state) try {
    toggle(execprocess, state);
    if (state == Qt::Unchecked)
        keepKillersChosen();
} catch (...) {
    wardenapp::recordFault(std::current_exception());
}

// An executable unticked on the executables page leaves the module at once:
// its anti-kill ticks go, and an open anti-kill page no longer offers it.
void FromMain::keepKillersChosen() {
    if (fromprkill->isVisible()) {
        prkill_tabledata(execprocess);
        allowkill_tabledata(execprocess);
    } else {
        wardenapp::matchSelection(execprocess, prkillprocess);
        wardenapp::matchSelection(execprocess, allowkillprocess);
    }
}

void FromMain::addallowkilllabel(int state) try { toggle(allowkillprocess, state); } catch (...) {
    wardenapp::recordFault(std::current_exception());
}

void FromMain::addprkilllabel(int state) try { toggle(prkillprocess, state); } catch (...) {
    wardenapp::recordFault(std::current_exception());
}

void FromMain::addmgzylabel(int state) try { toggle(mgzylabel, state); } catch (...) {
    wardenapp::recordFault(std::current_exception());
}
