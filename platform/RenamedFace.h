#pragma once

#include <QByteArray>
#include <QString>

class QRawFont;

// A font file made from an installed face with only its names changed, so the
// face can be registered as a family of its own (QFontDatabase::
// addApplicationFontFromData). Glyphs, metrics, weight and style stay as they
// are.
namespace RenamedFace {

// The face's tables in a TrueType (or CFF-flavoured OpenType) file whose
// family is family and whose style name is the face's own. Empty when the
// face offers none of its tables.
QByteArray fontFile(const QRawFont &face, const QString &family);

} // namespace RenamedFace
