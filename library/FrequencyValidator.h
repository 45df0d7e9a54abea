#pragma once

#include <QDoubleValidator>

// The frequency field's validator: a number with at most two decimals, where
// "," and "." both separate the decimals whatever the system's number format.
// Values outside the range may still be typed (the Add check decides).
class FrequencyValidator : public QValidator
{
    Q_OBJECT
public:
    FrequencyValidator(double bottom, double top, int decimals, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;

private:
    QDoubleValidator number;
};
