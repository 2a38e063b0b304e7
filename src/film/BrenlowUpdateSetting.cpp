#include "effects/FilmCodes.h"
#include "film/BrenlowFilter.h"
#include "framework/ParameterKey.h"

namespace {

// Earlier versions stored the film format as an index 0..2.
int FilmFormatCode(int stored) {
    switch (stored) {
        case 1:
        case FilmCode::fiF2:
            return FilmCode::fiF2;
        case 2:
        case FilmCode::fiF3:
            return FilmCode::fiF3;
        default:
            return FilmCode::fiF1;
    }
}

// Earlier versions stored 1 for the second colour system; a setting already
// in codes keeps its code.
int ColorSystemCode(int stored) {
    return stored == 1 || stored == FilmCode::CGsu ? FilmCode::CGsu : FilmCode::CGda;
}

}  // namespace

bool BrenlowFilter::UpdateSetting(QString const& settingText, FilterParametersMap& parameters,
                                  QString& errors) {
    bool const read = Filter::UpdateSetting(settingText, parameters, errors);
    FilterParameters const values(parameters);
    if (values.map.contains("CGff"_key)) {
        parameters.map.insert("CGff"_key, FilmFormatCode(values.GetParameter<int>("CGff"_key)));
    }
    if (values.map.contains("CGcs"_key)) {
        parameters.map.insert("CGcs"_key, ColorSystemCode(values.GetParameter<int>("CGcs"_key)));
    }
    return read;
}
