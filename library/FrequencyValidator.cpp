/*
 * Judges a typed frequency with a `QDoubleValidator` fixed to the C locale. `validate` copies the
 * input, turns each "," into ".", and lets the inner validator decide on that copy.
 */
#include "FrequencyValidator.h"

FrequencyValidator::FrequencyValidator(double bottom, double top, int decimals, QObject *parent)
    : QValidator(parent), number(bottom, top, decimals)
{
    // With group separators rejected, "1,000" becomes "1.000", which is one with decimals, never
    // one thousand.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    number.setLocale(c);
    number.setNotation(QDoubleValidator::StandardNotation);
}

QValidator::State FrequencyValidator::validate(QString &input, int &pos) const
{
    // Judged with "." in place of ","; the field keeps what was typed.
    QString asPoint = input;
    asPoint.replace(QLatin1Char(','), QLatin1Char('.'));
    // The inner validator gets a copy of the position too, so it cannot move the cursor of the
    // field.
    int position = pos;
    return number.validate(asPoint, position);
}
