/*
 * Turns the text of one look value into the QVariant stored for its key. LookValueFromText finds
 * the key's registered type, then lets the first word of the text pick a path: a composite form
 * with a parser of its own, a four-character code, or the plain stored text of the type. The
 * parsers for curves and layers fill a temporary ToneCurve or MultipleLayers and return the text
 * it produces, so the table never spells out the stored format itself. Every failure travels the
 * same way, as an invalid QVariant with the message in error.
 */
#include "LookValues.h"

#include <QStringList>

#include "LookTable.h"
#include "effects/FlattenedToneCurve.h"
#include "effects/ToneCurve.h"
#include "effects/layers/MultipleLayers.h"
#include "film/FilmDefaults.h"
#include "framework/ParameterKey.h"
#include "framework/ParameterTypeRegistry.h"
#include "settings/SettingValueText.h"

namespace {

// Fails unless the whole text is one number, and leaves value at 0 then, so callers must test the
// result first.
bool Number(QString const& text, double& value) {
    bool ok = false;
    value = text.toDouble(&ok);
    return ok;
}

QVariant Colour(QString const& text, QString& error) {
    QStringList const parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int rgb[3] = {};
    bool ok = parts.size() == 3;
    // The loop condition tests ok before parts is indexed, so a list of the wrong length is never
    // read and the first bad number ends the loop.
    for (int i = 0; ok && i < 3; ++i) {
        rgb[i] = parts[i].toInt(&ok);
        ok = ok && rgb[i] >= 0 && rgb[i] <= 255;
    }
    if (!ok) {
        error = QStringLiteral("a colour is \"rgb\" and three numbers 0 to 255");
        return {};
    }
    return FilmDefaults::ColorText(rgb[0], rgb[1], rgb[2]);
}

// Gives -1 for a key without a curve channel, which Curve turns into its error.
int CurveChannel(int key) {
    switch (key) {
        case "CErg"_key:
            return ToneCurve::kMaster;
        case "CEre"_key:
            return ToneCurve::kRed;
        case "CEgr"_key:
            return ToneCurve::kGreen;
        case "CEbl"_key:
            return ToneCurve::kBlue;
        default:
            return -1;
    }
}

// Changes the curve only when the part is exactly a known name and a number; otherwise the curve
// stays as it was and the result is false.
bool Adjust(ToneCurve& curve, ToneCurve::enChannel channel, QString const& part) {
    QStringList const words = part.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    double value = 0.0;
    if (words.size() != 2 || !Number(words[1], value)) return false;
    auto const v = static_cast<float>(value);
    if (words[0] == QLatin1String("contrast")) {
        curve.SetContrast(channel, v);
    } else if (words[0] == QLatin1String("shadows")) {
        curve.SetShadows(channel, v);
    } else if (words[0] == QLatin1String("midtones")) {
        curve.SetMidtones(channel, v);
    } else if (words[0] == QLatin1String("highlights")) {
        curve.SetHighlights(channel, v);
    } else {
        return false;
    }
    return true;
}

QVariant Curve(int key, QString const& text, QString& error) {
    int const c = CurveChannel(key);
    if (c < 0) {
        error = QStringLiteral("only CErg, CEre, CEgr and CEbl hold a curve");
        return {};
    }
    auto const channel = static_cast<ToneCurve::enChannel>(c);
    ToneCurve curve;
    // Empty parts are kept, so first() exists even for empty text, which then fails for having
    // fewer than two points.
    QStringList const parts = text.split(QLatin1Char(';'));
    QStringList const points = parts.first().split(QLatin1Char(','), Qt::SkipEmptyParts);
    bool ok = points.size() >= 2;
    for (QString const& point : points) {
        QStringList const xy = point.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        double x = 0.0, y = 0.0;
        ok = ok && xy.size() == 2 && Number(xy[0], x) && Number(xy[1], y) && x >= 0 && x <= 1 &&
             y >= 0 && y <= 1;
        // Points go in only while all before them were good; a half-filled curve is dropped with
        // the error below.
        if (ok) curve.AddControlPoint(channel, float(x), ToneCurveControlPoint{float(y)});
    }
    // Starts at 1 because part 0 holds the points. A trailing semicolon leaves an empty last part,
    // which Adjust rejects.
    for (int i = 1; ok && i < parts.size(); ++i) ok = Adjust(curve, channel, parts[i]);
    if (!ok) {
        error = QStringLiteral(
            "a curve is two or more points \"x y\" within 0..1 separated by commas, then"
            " \"; contrast|shadows|midtones|highlights value\"");
        return {};
    }
    return curve.Flatten().GetCurveDataAsText(c);
}

// The position in names is the number handed to SetBlendMode, so the order matters: "screen" gives
// 2. The match is case-sensitive.
int BlendMode(QString const& name) {
    static char const* const names[] = {"normal", "multiply", "screen", "overlay"};
    for (int mode = 0; mode < 4; ++mode) {
        if (name == QLatin1String(names[mode])) return mode;
    }
    return -1;
}

QVariant Layers(QString const& text, QString& error) {
    MultipleLayers layers;
    if (text.trimmed() == QLatin1String("none")) return layers.GetValueAsText();
    // Items split at commas and words at spaces, so a file name can contain neither. A trailing
    // comma makes an empty item and so an error.
    for (QString const& item : text.split(QLatin1Char(','))) {
        QStringList const words = item.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        double opacity = 0.0;
        // The mode stays -1 with fewer than three words, and the test below then stops before it
        // reads words[2]. "Leak.png screen 0.8" gives mode 2, opacity 0.8 and no norotate.
        int const mode = words.size() >= 3 ? BlendMode(words[1]) : -1;
        bool const norotate = words.size() == 4 && words[3] == QLatin1String("norotate");
        if (mode < 0 || !Number(words[2], opacity) || (words.size() == 4 && !norotate) ||
            words.size() > 4) {
            error = QStringLiteral(
                "a layer is \"file blend opacity [norotate]\", layers separated by commas");
            return {};
        }
        // Tested before adding, so one layer too many rejects the whole list instead of being
        // dropped silently.
        if (layers.IsFull()) {
            error = QStringLiteral("a list holds at most %1 layers")
                        .arg(MultipleLayers::kMaximumLayers);
            return {};
        }
        SingleLayer& layer = *layers.GetLayer(layers.AddNewLayer());
        layer.SetFilename(words[0]);
        layer.SetBlendMode(mode);
        layer.SetOpacity(static_cast<float>(opacity));
        layer.SetResizeMode(norotate ? SingleLayer::kNoRotate : SingleLayer::kUnconstrained);
        layer.SetVisible(true);
    }
    layers.SetCurrentIndex(0);
    return layers.GetValueAsText();
}

}  // namespace

QVariant LookValueFromText(int key, QString const& text, QString& error) {
    QMetaType::Type const type = ParameterTypeRegistry::single.GetTypeForKey(key);
    if (type == QMetaType::UnknownType) {
        error = QStringLiteral("%1 is not a key of this filter").arg(CodeFromKey(key));
        return {};
    }
    // Splits at the first space: "rgb 255 230 160" gives the form "rgb" and the rest "255 230
    // 160". A plain text value therefore cannot begin with the word rgb, curve, layers or code.
    QString const form = text.section(QLatin1Char(' '), 0, 0);
    QString const rest = text.section(QLatin1Char(' '), 1);
    bool const composite = form == QLatin1String("rgb") || form == QLatin1String("curve") ||
                           form == QLatin1String("layers");
    // The composite forms produce text, so a key of another type is refused before any parsing.
    if (composite && type != QMetaType::QString) {
        error = QStringLiteral("%1 holds no text").arg(CodeFromKey(key));
        return {};
    }
    if (form == QLatin1String("rgb")) return Colour(rest, error);
    if (form == QLatin1String("curve")) return Curve(key, rest, error);
    if (form == QLatin1String("layers")) return Layers(rest, error);
    if (form == QLatin1String("code")) {
        int const code = KeyFromCode(rest.trimmed());
        // KeyFromCode gives 0 for text that is no code, so 0 counts as a failure here and not as a
        // value.
        if (type == QMetaType::Int && code != 0) return code;
        error = QStringLiteral("a code is four letters or digits, for a whole-number key");
        return {};
    }
    // Plain values pass the whole text on, not rest, because the first word is part of the value.
    QVariant const value = SettingValueFromText(type, text);
    if (!value.isValid()) error = QStringLiteral("\"%1\" is no value of its key's type").arg(text);
    return value;
}
