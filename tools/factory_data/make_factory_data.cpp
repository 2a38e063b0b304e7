// Writes the factory looks and layer pictures of the shared data folder from
// the look tables: make_factory_data TABLES_FOLDER SHARED_DATA_FOLDER.
#include <QApplication>
#include <cstdio>

#include "FactoryData.h"
#include "film/FilmFilters.h"
#include "framework/GeneralFilter.h"
#include "host/StandaloneHostAdapter.h"

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QStringList const arguments = application.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: make_factory_data TABLES_FOLDER SHARED_DATA_FOLDER\n");
        return 2;
    }
    FactoryDataIdentity identity;
    SetProductIdentity(&identity);
    RegisterFilmFilters();
    // Film filters are made only while a live filter object exists.
    StandaloneHostAdapter host;
    IGeneralFilter* const live = CreateGeneralFilter(&host, 0);
    QString error;
    bool const written = live && WriteFactoryData(arguments[1], arguments[2], error);
    if (live) DeleteGeneralFilter(live);
    SetProductIdentity(nullptr);
    if (!written) {
        std::fprintf(stderr, "make_factory_data: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
