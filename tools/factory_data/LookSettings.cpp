/*
 * Turns the looks of a table into setting files. LookParameters builds a parameter set in layers,
 * each overwriting the one before: registered defaults, the defaults of the look's group, the
 * look's own values, and last its names. WriteLookTable clears the folder and writes one such set
 * per look. Defaults and types come from the global parameter registry, so it must be set to the
 * table's filter before either is called.
 */
#include "LookSettings.h"

#include <QDir>
#include <QSaveFile>
#include <QVariantMap>

#include "LookValues.h"
#include "framework/ParameterKey.h"
#include "framework/ParameterTypeRegistry.h"
#include "framework/SettingFilePath.h"
#include "settings/XMLSettingWriter.h"

namespace {

// Keys a stored look never sets: the setting's own names and state, the
// output options and the seed.
bool KeptOutOfDefaults(int key) {
    // The list serves twice in LookParameters: these keys are skipped when defaults are copied,
    // and refused when a table gives them a value.
    switch (key) {
        case "SEna"_key:
        case "SEca"_key:
        case "SEus"_key:
        case "SEmo"_key:
        case "SEls"_key:
        case "SElc"_key:
        case "SEld"_key:
        case "NLnl"_key:
        case "Intn"_key:
        case "RndS"_key:
            return true;
        default:
            return false;
    }
}

int PartialSettingKey(QString const& category) {
    if (category == QLatin1String("Film")) return "PSfi"_key;
    if (category == QLatin1String("Mood")) return "PSln"_key;
    if (category == QLatin1String("Frame")) return "PSfr"_key;
    // Zero stands for a category without a group; no four-character code packs to zero.
    return 0;
}

// Fills in the defaults of the look's group and checks its own keys: a partial
// look sets every key its group's gate switches, so that choosing it replaces
// the group's previous look whole and touches no other group.
bool FillGroup(Look const& look, FilterParametersMap& map, QString& error) {
    QList<int> const group = LookGroupKeys(look.category);
    // Looks outside the three groups pass unchecked here and may set keys of any group.
    if (group.isEmpty()) return true;
    ParameterTypeRegistry const& registry = ParameterTypeRegistry::single;
    for (int const key : group) {
        auto const entry = registry.map.constFind(key);
        // A group key that the current filter did not register is passed over, so one list can
        // serve filters with different vocabularies.
        if (entry != registry.map.cend()) map.map.insert(key, entry->defaultValue);
    }
    for (LookValue const& value : look.values) {
        if (!group.contains(value.key)) {
            error = QStringLiteral("line %1: %2 is not switched with the %3 group")
                        .arg(value.line)
                        .arg(CodeFromKey(value.key), look.category);
            return false;
        }
    }
    return true;
}

QVariantMap InLookLanguage(QString const& text) {
    return QVariantMap{{QString::fromLatin1(kLookLanguage), text}};
}

bool WriteFile(QString const& path, QByteArray const& bytes, QString& error) {
    QSaveFile file(path);
    // A short write counts as failure too, hence the size comparison. Without commit, QSaveFile
    // discards its temporary file, so half-written content does not end up at path.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) {
        return true;
    }
    error = QStringLiteral("%1: %2").arg(path, file.errorString());
    return false;
}

}  // namespace

// The three lists have no key in common, and must stay that way: a key in two groups would let a
// look of one group overwrite what the other had set. A key added here is filled with its default
// in every look of the group that does not set it.
QList<int> LookGroupKeys(QString const& category) {
    if (category == QLatin1String("Film")) {
        return {"CFs1"_key, "CFs2"_key, "CFs3"_key, "CFd1"_key, "CFd2"_key, "CFd3"_key, "CFr1"_key,
                "CFr2"_key, "CFr3"_key, "CFy1"_key, "CFy2"_key, "CFy3"_key, "CFg1"_key, "CFg2"_key,
                "CFg3"_key, "CFc1"_key, "CFc2"_key, "CFc3"_key, "CFb1"_key, "CFb2"_key, "CFb3"_key,
                "CFm1"_key, "CFm2"_key, "CFm3"_key, "CGcs"_key, "CErg"_key, "CEre"_key, "CEgr"_key,
                "CEbl"_key, "CFfc"_key, "CFfd"_key, "CFwc"_key, "CFco"_key, "CFwa"_key, "CFpb"_key,
                "CFsb"_key, "CSbr"_key, "CSbg"_key, "CSbb"_key};
    }
    if (category == QLatin1String("Mood")) {
        return {"LLly"_key, "BWpu"_key, "CFbo"_key, "CFbr"_key, "CFlb"_key, "CFsa"_key, "CFsr"_key,
                "CFst"_key, "CFsl"_key, "IRho"_key, "IRhg"_key, "CGst"_key, "CGsh"_key, "CGmi"_key,
                "CGhi"_key, "CGgo"_key, "CGau"_key, "CGff"_key, "CGsr"_key, "CGsa"_key, "CGgc"_key};
    }
    if (category == QLatin1String("Frame")) {
        return {"EXva"_key, "EXvs"_key, "EXrn"_key, "EXvf"_key, "EXda"_key, "EXds"_key,
                "IMrs"_key, "TFly"_key, "DSst"_key, "DSsi"_key, "DSss"_key, "DSsl"_key};
    }
    return {};
}

bool LookParameters(Look const& look, FilterParametersMap& map, QString& error) {
    ParameterTypeRegistry const& registry = ParameterTypeRegistry::single;
    // Cleared first, so nothing the caller had in the map reaches the look. After a failure the
    // map may be partly filled.
    map = FilterParametersMap();
    if (look.defaults) {
        for (auto entry = registry.map.cbegin(); entry != registry.map.cend(); ++entry) {
            if (!KeptOutOfDefaults(entry.key())) map.map.insert(entry.key(), entry->defaultValue);
        }
    }
    if (!FillGroup(look, map, error)) return false;
    int const partial = PartialSettingKey(look.category);
    // The name goes in only where the registry knows this key as a string; for a filter without it
    // the look simply carries no such entry.
    if (partial != 0 && registry.GetTypeForKey(partial) == QMetaType::QString) {
        map.map.insert(partial, look.name);
    }
    for (LookValue const& value : look.values) {
        QVariant const parsed = LookValueFromText(value.key, value.text, error);
        // An invalid variant means the text does not fit the key. LookValueFromText leaves the
        // reason in error, and the table line is put in front of it here.
        if (!parsed.isValid()) {
            error = QStringLiteral("line %1: %2").arg(value.line).arg(error);
            return false;
        }
        // Reached by looks outside the three groups only; for the others FillGroup has already
        // refused these keys, as no group contains them.
        if (KeptOutOfDefaults(value.key)) {
            error = QStringLiteral("line %1: a look does not set %2")
                        .arg(value.line)
                        .arg(CodeFromKey(value.key));
            return false;
        }
        map.map.insert(value.key, parsed);
    }
    // Names go in last, so no default or value can replace them. They are stored plain and again
    // by language; the description is stored by language only.
    map.map.insert("SEna"_key, look.name);
    map.map.insert("SEca"_key, look.category);
    map.map.insert("SEls"_key, InLookLanguage(look.name));
    map.map.insert("SElc"_key, InLookLanguage(look.category));
    map.map.insert("SEld"_key, InLookLanguage(look.description));
    return true;
}

bool WriteLookTable(LookTable const& table, QString const& folder, QString& error) {
    QDir const dir(folder);
    if (!dir.mkpath(QStringLiteral("."))) {
        error = QStringLiteral("%1: the folder cannot be made").arg(folder);
        return false;
    }
    for (QString const& old : dir.entryList({QStringLiteral("*.f1s")}, QDir::Files)) {
        if (!QFile::remove(dir.filePath(old))) {
            error = QStringLiteral("%1: cannot be removed").arg(dir.filePath(old));
            return false;
        }
    }
    // Every look starts from a fresh map, so no value leaks from one look into the next. The first
    // look that fails ends the writing.
    for (Look const& look : table.looks) {
        FilterParametersMap map;
        if (!LookParameters(look, map, error)) return false;
        QString const path = dir.filePath(SettingFileName(look.category, look.name));
        if (!WriteFile(path, XMLSettingWriter::SettingFileBytes(map, table.filterName), error)) {
            return false;
        }
    }
    return true;
}
