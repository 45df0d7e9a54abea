#include "FakeMessageBoxes.h"

QMessageBox::StandardButton FakeMessageBoxes::show(const Box &box)
{
    boxes.append(box);
    if (box.kind != Kind::Question)
        return QMessageBox::Ok;
    return answers.isEmpty() ? box.defaultButton : answers.dequeue();
}
