#pragma once

#include <QList>
#include <QString>

// A setting an upload output still needs: its key and, when the value it
// holds cannot be used, what it must be instead.
struct MissingSetting {
    QString key;
    QString needed;
};

// An address key whose value is not one the program may reach.
MissingSetting InsecureAddress(QString const& key);

// What an upload output shows when its service is not set up, in the user's
// words: where the keys come from, the settings file, the group in it and the
// keys to fill in, with an optional key mentioned last, and the installed
// README. Empty when nothing is missing.
QString ServiceSetupText(QString const& service, QString const& group,
                         QList<MissingSetting> const& missing, QString const& optional = {});
