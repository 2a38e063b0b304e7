#pragma once

#include <QString>
#include <QVariant>

// The value a look's text gives a key, in the key's registered type. Besides
// the stored text of that type, the table writes the composite values in
// forms a person can read:
//
//     rgb 255 230 160                          a colour
//     curve 0 0, 0.5 0.6, 1 1; contrast 0.2    a tone-curve channel (CErg, CEre,
//                                              CEgr, CEbl): points "x y", then
//                                              any of contrast, shadows,
//                                              midtones, highlights (fractions)
//     layers Leak.png screen 0.8, Edge.png multiply 1 norotate
//                                              a layer list of visible layers:
//                                              file, blend (normal, multiply,
//                                              screen, overlay), opacity, and
//                                              "norotate" to keep the picture
//                                              unturned; "layers none" is empty
//     code CGsu                                a four-character value code
//
// An invalid value and a message when the key is not registered or the text
// does not fit the form or the type.
QVariant LookValueFromText(int key, QString const& text, QString& error);
