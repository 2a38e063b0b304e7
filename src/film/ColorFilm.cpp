/*
 * Gives the Color Film look its vocabulary: the keys, value types, defaults and ranges of its
 * settings, and the answer to which layer lists it draws. Registration runs from the colour keys
 * through the strip keys and layer lists to the partial-setting and control keys, then hands over
 * to the BrenlowFilter base. All of it goes into the one ParameterTypeRegistry::single, whose
 * defaults Filter::UpdateSetting later starts from, so the type of a key's default also decides
 * how its stored text is read. VelmoFilter inherits the registration but answers DrawsLayerList
 * itself.
 */
#include "film/ColorFilm.h"

#include <stdexcept>

#include "effects/FilmCodes.h"
#include "film/FilmDefaults.h"
#include "framework/GeneralFilter.h"
#include "framework/ParameterKey.h"
#include "framework/ParameterTypeRegistry.h"
#include "framework/ProductIdentity.h"

namespace {

void RegisterColorFilter(ParameterTypeRegistry& r) {
    // Hues are fractions of a turn: 0.097 is about 35 degrees, a pale orange, and 0.531 below is
    // about 191 degrees, a pale cyan-blue.
    r.AddParameter("CFwc"_key, QMetaType::QString, FilmDefaults::ColorTextFromHSB(0.097, 0.25, 1.0),
                   "Warming Color");
    r.AddParameter("CFco"_key, QMetaType::QString, FilmDefaults::ColorTextFromHSB(0.531, 0.25, 1.0),
                   "Cooling Color");
    r.AddParameter("CFfc"_key, QMetaType::QString, FilmDefaults::ColorText(255, 230, 160),
                   "Filter Color");
    r.AddParameter("CFfd"_key, QMetaType::Int, 0, "Filter Density", {0, 100});
    r.AddParameter("CFwa"_key, QMetaType::Int, 0, "Cooling/Warming", {-100, 100});
    r.AddParameter("CFpb"_key, QMetaType::Bool, true, "Preserve Brightness");
    r.AddParameter("CFsb"_key, QMetaType::Int, 0, "Master Saturation", {-100, 100});
    r.AddParameter("CSbr"_key, QMetaType::Int, 0, "Red Saturation", {-100, 100});
    r.AddParameter("CSbg"_key, QMetaType::Int, 0, "Green Saturation", {-100, 100});
    r.AddParameter("CSbb"_key, QMetaType::Int, 0, "Blue Saturation", {-100, 100});
    r.AddParameter("CGgc"_key, QMetaType::Int, 20, "Color Variation", {0, 100});
}

void RegisterFilmStrip(ParameterTypeRegistry& r) {
    // BrenlowFilter::UpdateSetting maps stored values onto these two codes: 1 becomes CGsu, and
    // anything else that is not CGsu becomes CGda. A third code added to this range would be
    // turned into CGda there.
    r.AddParameter("CGcs"_key, QMetaType::Int, FilmCode::CGda, "Color System",
                   ParameterRange::OneOf({FilmCode::CGda, FilmCode::CGsu}));
    r.AddParameter("CFs1"_key, QMetaType::Bool, false, "Enable Strip 1");
    r.AddParameter("CFs2"_key, QMetaType::Bool, false, "Enable Strip 2");
    r.AddParameter("CFs3"_key, QMetaType::Bool, false, "Enable Strip 3");
    r.AddParameter("CFd1"_key, QMetaType::QString, FilmDefaults::ColorText(255, 0, 0),
                   "Dye Color 1");
    r.AddParameter("CFd2"_key, QMetaType::QString, FilmDefaults::ColorText(0, 255, 0),
                   "Dye Color 2");
    r.AddParameter("CFd3"_key, QMetaType::QString, FilmDefaults::ColorText(0, 0, 255),
                   "Dye Color 3");
    // The three numbers of each filter follow the default dye colours red, green and blue, mixed
    // additively: yellow is red plus green, so 100, 100, 0, and magenta is red plus blue, so 100,
    // 0, 100. Changing a default dye colour breaks this match.
    r.AddParameter("CFr1"_key, QMetaType::Int, 100, "Red Filter 1", {-200, 200});
    r.AddParameter("CFr2"_key, QMetaType::Int, 0, "Red Filter 2", {-200, 200});
    r.AddParameter("CFr3"_key, QMetaType::Int, 0, "Red Filter 3", {-200, 200});
    r.AddParameter("CFy1"_key, QMetaType::Int, 100, "Yellow Filter 1", {-200, 200});
    r.AddParameter("CFy2"_key, QMetaType::Int, 100, "Yellow Filter 2", {-200, 200});
    r.AddParameter("CFy3"_key, QMetaType::Int, 0, "Yellow Filter 3", {-200, 200});
    r.AddParameter("CFg1"_key, QMetaType::Int, 0, "Green Filter 1", {-200, 200});
    r.AddParameter("CFg2"_key, QMetaType::Int, 100, "Green Filter 2", {-200, 200});
    r.AddParameter("CFg3"_key, QMetaType::Int, 0, "Green Filter 3", {-200, 200});
    r.AddParameter("CFc1"_key, QMetaType::Int, 0, "Cyan Filter 1", {-200, 200});
    r.AddParameter("CFc2"_key, QMetaType::Int, 100, "Cyan Filter 2", {-200, 200});
    r.AddParameter("CFc3"_key, QMetaType::Int, 100, "Cyan Filter 3", {-200, 200});
    r.AddParameter("CFb1"_key, QMetaType::Int, 0, "Blue Filter 1", {-200, 200});
    r.AddParameter("CFb2"_key, QMetaType::Int, 0, "Blue Filter 2", {-200, 200});
    r.AddParameter("CFb3"_key, QMetaType::Int, 100, "Blue Filter 3", {-200, 200});
    r.AddParameter("CFm1"_key, QMetaType::Int, 100, "Magenta Filter 1", {-200, 200});
    r.AddParameter("CFm2"_key, QMetaType::Int, 0, "Magenta Filter 2", {-200, 200});
    r.AddParameter("CFm3"_key, QMetaType::Int, 100, "Magenta Filter 3", {-200, 200});
}

}  // namespace

void ColorFilm::RegisterParameterTypes() {
    // Tested before the first key is added, so the throw leaves the registry as it was.
    if (!pGenFilter) {
        throw std::logic_error(
            "A Color Film or Velmo filter can be created only while the live filter object "
            "exists: its default layer lists need the factory settings folder.");
    }
    ParameterTypeRegistry& r = ParameterTypeRegistry::single;
    RegisterColorFilter(r);
    RegisterFilmStrip(r);
    FilmDefaults::LayerListTexts const layers = FilmDefaults::DefaultLayerLists();
    r.AddParameter("LLly"_key, QMetaType::QString, layers.empty, "Light Leaks Layers");
    // This list and the next start with one reset layer, while the light leaks start with none.
    r.AddParameter("TFly"_key, QMetaType::QString, layers.oneLayer, "Texture And Frame Layers");
    r.AddParameter("MEly"_key, QMetaType::QString, layers.oneLayer, "Multiple Exposure Layers");
    QString const neutral = ProductIdentity().GetFactoryDefaultSettingName();
    r.AddParameter("PSfi"_key, QMetaType::QString, neutral, "Film Partial Setting Name");
    r.AddParameter("PSln"_key, QMetaType::QString, neutral, "Lens Partial Setting Name");
    r.AddParameter("PSfr"_key, QMetaType::QString, neutral, "Frame Partial Setting Name");
    r.AddParameter("CBfi"_key, QMetaType::Bool, true, "Film Control Enabled");
    r.AddParameter("CBln"_key, QMetaType::Bool, true, "Lens Control Enabled");
    r.AddParameter("CBfr"_key, QMetaType::Bool, true, "Frame Control Enabled");
    r.AddParameter("IMrs"_key, QMetaType::Double, 1.0, "Image Resize", {0.5, 1.5});
    BrenlowFilter::RegisterParameterTypes();
}

// A layer-list key added to the registration must be named here too, or the look reports that list
// as not drawn.
bool ColorFilm::DrawsLayerList(int listKey, FilterParameters const&) const {
    return listKey == "MEly"_key || listKey == "LLly"_key || listKey == "TFly"_key;
}
