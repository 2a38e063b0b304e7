/*
 * Finds the valid setting files in the product's shared data folder and explains what to do when
 * there are none. FindFactoryLooks reads the folder anew on each call, and both the command-line
 * list and the warning at start rest on its result. The explanation is put together from a
 * problem, its effect and a remedy, the first and last chosen by the state of the folder and of
 * the environment variable. All folder paths come from the application object or the platform
 * layer, so none is spelled out here.
 */
#include "app/FactoryLooks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>
#include <cstring>

#include "app/BaseGraphicsApplication.h"
#include "film/ColorFilm.h"
#include "framework/PlainMessageBox.h"
#include "platform/DataFolders.h"
#include "settings/XMLSettingReader.h"

namespace {

// The file's texts, translated in the context "FactoryLooks": Qt's lupdate
// finds them where they are given to this tr().
struct FactoryLooksWords {
    Q_DECLARE_TR_FUNCTIONS(FactoryLooks)
};

// The Velmo look's factory settings are Color Film's: they lie in the folder
// named after that filter, and name it.
QString LooksFolder() {
    return BaseGraphicsApplication::Instance()->ProductSharedDataFolder() + QLatin1Char('/') +
           ColorFilm::InternalName();
}

// Tells two cases apart: the product's folder exists but gave no looks, or there is no such
// folder, in which case each candidate place is named.
QString ProblemText() {
    QString const product = BaseGraphicsApplication::Instance()->GetProductName();
    QString const folder = BaseGraphicsApplication::Instance()->ProductSharedDataFolder();
    if (QFileInfo(folder).isDir()) {
        // Both values go in with one arg call, so a "%2" that happens to be part of the first is
        // not taken for a placeholder.
        return FactoryLooksWords::tr("%1 found no looks in its data folder %2.")
            .arg(product, QDir::toNativeSeparators(folder));
    }
    QStringList places;
    for (QString const& candidate : platform::SharedDataFolderCandidates()) {
        places << QDir::toNativeSeparators(candidate + QLatin1Char('/') +
                                           platform::ProductDataSubfolder());
    }
    return FactoryLooksWords::tr("%1 cannot find its data folder. It looked for %2.")
        .arg(product, places.join(FactoryLooksWords::tr(" and for ")));
}

QString RemedyText() {
    QString const variable = QString::fromLatin1(platform::kSharedDataFolderVariable);
    QString const subfolder = platform::ProductDataSubfolder();
    // A variable that is set but empty counts as unset, so the user then gets the advice to
    // install again.
    if (!qEnvironmentVariableIsEmpty(platform::kSharedDataFolderVariable)) {
        return FactoryLooksWords::tr(
                   "The environment variable %1 names the folder it looks in: set it to a "
                   "folder that holds %2, or unset it to use the installed looks.")
            .arg(variable, subfolder);
    }
    // The folder beside the program is named as the install target even if other places were
    // searched too.
    QString const installed = platform::DataFolderBesideProgram() + QLatin1Char('/') + subfolder;
    return FactoryLooksWords::tr(
               "Install %1 again together with its data folder: the install step puts it into "
               "%2. Or set the environment variable %3 to a folder that holds %4.")
        .arg(BaseGraphicsApplication::Instance()->GetProductName(),
             QDir::toNativeSeparators(installed), variable, subfolder);
}

QString NoLooksText() {
    return ProblemText() + QStringLiteral("\n\n") +
           FactoryLooksWords::tr(
               "Until it has them, the Film, Mood and Frame strips stay empty and the random "
               "button does nothing.") +
           QStringLiteral("\n\n") + RemedyText();
}

// Converts to the locale's 8-bit encoding, which a terminal expects; characters it lacks are lost.
void Print(std::FILE* stream, QString const& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

}  // namespace

QList<FactoryLook> FindFactoryLooks() {
    QList<FactoryLook> looks;
    QDir const dir(LooksFolder());
    // A missing folder gives an empty list rather than an error, so callers see the same result as
    // for an empty folder. Sorting by file name keeps the order the same from run to run.
    for (QString const& file : dir.entryList({QStringLiteral("*.f1s")}, QDir::Files, QDir::Name)) {
        FactoryLook look;
        QString description;
        // The check also fills in the look's name and category. A file that fails it is left out
        // silently, and the description is needed only for the call.
        if (XMLSettingReader().ValidateSettingInFile(dir.filePath(file), ColorFilm::InternalName(),
                                                     look.name, look.category, description)) {
            looks << look;
        }
    }
    return looks;
}

QString MissingLooksText() {
    return FindFactoryLooks().isEmpty() ? NoLooksText() : QString();
}

bool AsksForLookList(int argc, char** argv) {
    // Starts at 1 because argv[0] is the program itself. The whole argument must match, so
    // "--list-looks=x" does not count.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], kListLooksOption) == 0) return true;
    }
    return false;
}

int ListFactoryLooks() {
    QList<FactoryLook> const looks = FindFactoryLooks();
    if (looks.isEmpty()) {
        // Goes to the standard error so that a script reading the list gets no explanation mixed
        // into it.
        Print(stderr, NoLooksText());
        return 1;
    }
    Print(
        stdout,
        FactoryLooksWords::tr("Factory looks in %1:").arg(QDir::toNativeSeparators(LooksFolder())));
    for (FactoryLook const& look : looks) {
        Print(stdout, look.category.isEmpty() ? look.name
                                              : look.category + QStringLiteral(": ") + look.name);
    }
    return 0;
}

void WarnWhenLooksAreMissing() {
    // The text doubles as the test: empty means that looks were found and no box is due.
    QString const text = MissingLooksText();
    if (text.isEmpty()) return;
    AskPlain(nullptr, QMessageBox::Critical, BaseGraphicsApplication::TranslatedCompanyName(),
             text);
}
