/*
 * Holds the Qt style sheet the tool dialogs share and puts it on a dialog.
 */
#include "DialogStyle.h"

#include <QWidget>

namespace DialogStyle {

QString sheet()
{
    // The object-name selectors (label_9, label_11, MainHeaderLabel) reach only widgets the forms
    // give those names. The tab rule styles the widgets a QTabWidget holds as its pages. The
    // combo-box arrow is read from the program's bundled resources.
    return QStringLiteral(R"(
* { outline: none; }
QLabel { background: transparent; }
QLabel#label_9 { background-color: rgb(228, 248, 255); }
QLabel#label_11 {
  background-color: qlineargradient(spread:pad, x1:0, y1:1, x2:0, y2:0,
    stop:0 rgba(234, 234, 234, 255), stop:1 rgba(220, 220, 220, 255));
}
QLabel#MainHeaderLabel {
  font: 19px "Segoe UI bold"; padding-left: 10px; color: rgb(255, 255, 255);
  background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0,
    stop:0 rgba(0, 85, 127, 255), stop:1 rgba(255, 255, 255, 0));
}
QPushButton {
  background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1,
    stop:0 rgba(232, 232, 232, 255), stop:1 rgba(190, 190, 190, 255));
  border: 2px solid rgb(168, 168, 168); border-radius: 5px; padding: 10px;
  color: rgb(0, 0, 0); font: 12px "Segoe UI semibold";
}
QPushButton:focus, QPushButton:hover { border: 2px solid rgb(0, 170, 255); }
QPushButton:disabled { background-color: rgb(222, 222, 222); color: rgb(128, 128, 128); }
QLineEdit, QTextEdit, QPlainTextEdit, QComboBox {
  background-color: rgb(240, 240, 240); border: 1px solid rgb(145, 145, 145); border-radius: 5px;
}
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus {
  background-color: rgb(255, 255, 255); border: 2px solid rgb(0, 170, 255);
}
QComboBox { padding: 2px 8px; }
QComboBox::drop-down { border: none; width: 24px; }
QComboBox::down-arrow { image: url(:/assets/arrowdown.gif); width: 12px; height: 12px; }
QTabWidget::pane { border: 1px solid rgb(168, 168, 168); background: rgb(228, 248, 255); }
QTabWidget > QWidget > QWidget { background: rgb(228, 248, 255); font: 12px "Segoe UI semibold"; }
QTabBar::tab {
  background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1,
    stop:0 rgba(232, 232, 232, 255), stop:1 rgba(200, 200, 200, 255));
  border: 1px solid rgb(168, 168, 168); padding: 6px 14px; font: 12px "Segoe UI semibold";
}
QTabBar::tab:selected { background: rgb(228, 248, 255); }
QProgressBar { border: 1px solid rgb(145, 145, 145); border-radius: 5px; background: rgb(240, 240, 240); }
QProgressBar::chunk { background-color: rgb(0, 170, 255); border-radius: 4px; }
)");
}

void apply(QWidget *dialog)
{
    // The sheet is set on the dialog, so it cascades to every child widget. The shared rules come
    // first, so a form's own rule of equal specificity comes later and wins. Each call puts the
    // shared sheet in front again.
    dialog->setStyleSheet(sheet() + dialog->styleSheet());
}

} // namespace DialogStyle
