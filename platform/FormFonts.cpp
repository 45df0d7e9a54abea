#include "FormFonts.h"

#include <QFont>

namespace FormFonts {

QStringList formFamilies()
{
    // Weights are part of some family names, as the desktop they were drawn
    // on lists them; substitution ignores case.
    return {QStringLiteral("Segoe UI"), QStringLiteral("Segoe UI Semibold"),
            QStringLiteral("Segoe UI Bold"), QStringLiteral("MS Shell Dlg 2")};
}

QString replacement()
{
    // A humanist sans serif with the widths of another Windows font of the
    // same family of designs; Segoe UI's texts are a little wider, and every
    // text still fits the place drawn for it (the common Arial-width stand-in
    // overruns several).
    return QStringLiteral("Carlito");
}

void install()
{
    for (const QString &family : formFamilies())
        QFont::insertSubstitution(family, replacement());
}

} // namespace FormFonts
