#pragma once

#include <utility>

// Runs a dialog the way the window opens each of its dialogs: built from the
// arguments without a parent, modal, its result not looked at.
template <class Dialog, class... Arguments> void runModal(Arguments &&...arguments)
{
    Dialog dialog(std::forward<Arguments>(arguments)...);
    dialog.setModal(true);
    dialog.exec();
}
