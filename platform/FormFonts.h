#pragma once

#include <QString>
#include <QStringList>

// The forms and their style sheets name the font families of the desktop they
// were drawn on ("Segoe UI" in its weights, "MS Shell Dlg 2"). Where those are
// missing, the wider fallback font clips texts in the forms' fixed places, so
// each is replaced by a family with nearly the same widths that the set-up
// installs. Where the named families exist they are used as they are.
namespace FormFonts {

// The families the forms name, as they are spelled there.
QStringList formFamilies();

// The family that stands in for them.
QString replacement();

// The family whose name carries its weight ("Segoe UI Semibold"): the style
// sheets name it at normal weight and mean a heavier face, so where it is
// missing it stands for the replacement's bold face, not its regular one.
QString semiboldFamily();

// Registers the replacement for every form family; call once, after the
// application object exists and before the first form is built.
void install();

} // namespace FormFonts
