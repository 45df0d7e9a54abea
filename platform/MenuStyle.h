#pragma once

// The look of the program's pop-up menus: the folder menu of the main window
// and the right-click menus of the therapy lists.
inline const char *const MenuStyleSheet =
    "QMenu { font-size: 14px; font-weight: 400; color: rgb(0, 0, 0); background-color: "
    "#F1F1F1;}QMenu::item { padding: 5px 20px 5px 20px; border: 1px solid transparent; "
    "spacing: 20px;}QMenu::item:selected { border-color: #0099ff; background: #0099ff; color: "
    "#ffffff;}";
