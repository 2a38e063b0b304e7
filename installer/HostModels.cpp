/*
 * Fills the list of hosts from the saved preferences at construction and answers later which of
 * them are installed.
 */
#include "HostModels.h"

#include "BundleUserDefaults.h"
#include "StringTables.h"

namespace installer {

UnknownHostModel::UnknownHostModel(QString plugInPath, QString hostName)
    : path(std::move(plugInPath)), name(std::move(hostName)) {}

HostsModel::HostsModel(BundleUserDefaults const& defaults, StringTables const& strings)
    : indicatorText(strings.Text(QStringLiteral("host_selection"))),
      mainText(strings.Text(QStringLiteral("select_host"))),
      informative(strings.Text(QStringLiteral("select_host_instructions"))) {
    QString const hostName = strings.Text(QStringLiteral("custom_path"));
    QVariant const path = defaults.objectForKey(QStringLiteral("customPath"));
    // "customPath" wins when both keys are present. "customPath64" is only tested for presence:
    // its host gets an empty path, with which the install step skips plug-ins and help.
    if (path.isValid()) {
        hosts.append(std::make_shared<UnknownHostModel>(path.toString(), hostName));
    } else if (defaults.objectForKey(QStringLiteral("customPath64")).isValid()) {
        hosts.append(std::make_shared<UnknownHostModel>(QString(), hostName));
    }
}

QList<std::shared_ptr<InstallHost>> HostsModel::foundHosts() const {
    QList<std::shared_ptr<InstallHost>> found;
    for (auto const& host : hosts) {
        // Asked anew at each call, so the answer follows the host's present state; an
        // UnknownHostModel says yes every time.
        if (host->hostIsInstalled()) found.append(host);
    }
    return found;
}

void HostsModel::addHostAtRuntime(std::shared_ptr<InstallHost> host) {
    hosts.append(std::move(host));
}

}  // namespace installer
