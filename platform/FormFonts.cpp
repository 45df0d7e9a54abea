#include "FormFonts.h"

#include "RenamedFace.h"

#include <QFont>
#include <QFontDatabase>
#include <QRawFont>

namespace {

// Registers the replacement's bold face a second time, as a family of its own
// under the given name. Substitution alone cannot do it: it maps a family to
// a family and keeps the weight asked for, so the normal weight the style
// sheets give would pick the regular face.
void registerBoldFaceAs(const QString &family)
{
    QFont bold(FormFonts::replacement());
    bold.setWeight(QFont::Bold);
    bold.setPixelSize(16);
    const QRawFont face = QRawFont::fromFont(bold);
    // Without the replacement's bold face the family falls back to the
    // replacement as the other form families do.
    if (!face.isValid() || face.familyName() != FormFonts::replacement() ||
        face.weight() < QFont::Bold)
        return;
    QFontDatabase::addApplicationFontFromData(RenamedFace::fontFile(face, family));
}

} // namespace

namespace FormFonts {

QStringList formFamilies()
{
    // Weights are part of some family names, as the desktop they were drawn
    // on lists them; substitution ignores case.
    return {QStringLiteral("Segoe UI"), semiboldFamily(), QStringLiteral("Segoe UI Bold"),
            QStringLiteral("MS Shell Dlg 2")};
}

QString replacement()
{
    // A humanist sans serif with the widths of another Windows font of the
    // same family of designs; Segoe UI's texts are a little wider, and every
    // text still fits the place drawn for it (the common Arial-width stand-in
    // overruns several).
    return QStringLiteral("Carlito");
}

QString semiboldFamily()
{
    return QStringLiteral("Segoe UI Semibold");
}

void install()
{
    if (!QFontDatabase().hasFamily(semiboldFamily()))
        registerBoldFaceAs(semiboldFamily());
    for (const QString &family : formFamilies())
        QFont::insertSubstitution(family, replacement());
}

} // namespace FormFonts
