#pragma once

#include <QString>

class QWidget;

// The look the tool dialogs share: the light-blue background label
// (label_9), the header band (MainHeaderLabel), the grey footer that carries
// the buttons (label_11), and the common push buttons, text boxes, drop-down
// lists and tabs. Each form keeps only what is its own.
namespace DialogStyle {

QString sheet();
// Gives dialog the shared sheet, in front of whatever the form set itself.
void apply(QWidget *dialog);

} // namespace DialogStyle
