/*
 * Turns a mix text into range-held weights and a flag.
 */
#include "effects/ChannelMixerData.h"

#include <QStringList>

#include "effects/TextNumbers.h"

double ChannelMixerData::ReadWeight(QString const& field) {
    return ReadHeldNumber(field, -kWeightLimit, kWeightLimit, kResetWeight);
}

void ChannelMixerData::SetValueWithText(QString const& text) {
    // Empty parts are kept, so a doubled space yields a fifth field and the text is refused.
    QStringList const fields = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (fields.size() != 4) return;
    red = ReadWeight(fields[0]);
    green = ReadWeight(fields[1]);
    blue = ReadWeight(fields[2]);
    equalize = fields[3] != QLatin1String("0");
}
