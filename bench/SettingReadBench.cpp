// Reading a stored setting whose file names many languages: the time should
// grow with the count of languages, not with its square.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#include "framework/FilterParameters.h"
#include "settings/XMLSettingReader.h"

namespace {

QByteArray SettingOfLanguages(int count) {
    QString languages;
    for (int i = 0; i < count; ++i) {
        // The number goes into the locale, l0, l1 and so on, so no two languages share one.
        languages +=
            QStringLiteral("<lang locale=\"l%1\" name=\"n\" category=\"c\" desc=\"d\"/>").arg(i);
    }
    return QStringLiteral(
               "<?xml version=\"1.0\"?><setting set=\"Velmo\" filter=\"ColorFilm\" "
               "zkxml_version=\"1\"><languages>%1</languages><parameters/></setting>")
        .arg(languages)
        .toUtf8();
}

void ReadSettingOfManyLanguages(benchmark::State& state) {
    int const count = static_cast<int>(state.range(0));
    QByteArray const bytes = SettingOfLanguages(count);
    for (auto _ : state) {
        // A new map for each iteration, so that no read starts from the entries of the one before.
        FilterParametersMap read;
        bool const ok = XMLSettingReader().ReadSettingsFromBytes(bytes, read);
        if (!ok) state.SkipWithError("the setting was refused");
        benchmark::DoNotOptimize(read);
    }
    // Items are languages: with linear reading the rate stays level from 1000 to 30000, while with
    // quadratic reading it would drop to about a thirtieth.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(ReadSettingOfManyLanguages)->Arg(1000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace
