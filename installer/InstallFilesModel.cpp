/*
 * Takes the install step's texts from the string tables and holds the chosen host for the
 * controller.
 */
#include "InstallFilesModel.h"

#include "HostModels.h"
#include "StringTables.h"

namespace installer {

InstallFilesModel::InstallFilesModel(StringTables const& strings)
    : mainText(strings.Format(
          QStringLiteral("copy_files_title"),
          strings.Text(QStringLiteral("company_name"), StringTables::kInstallerTable))),
      indicatorText(strings.Text(QStringLiteral("copy_files_blue_dot"))),
      informative(strings.Text(QStringLiteral("copy_files_text"))) {}

void InstallFilesModel::setChosenHost(std::shared_ptr<InstallHost> chosen) {
    host = std::move(chosen);
    // A null host or one of another type fails the cast and leaves the text as it was; setUIText()
    // overwrites it during the run.
    if (auto const* const unknown = dynamic_cast<UnknownHostModel const*>(host.get())) {
        informative = unknown->plugInPath();
    }
}

}  // namespace installer
