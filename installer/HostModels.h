#pragma once

#include <QList>
#include <QString>
#include <memory>

namespace installer {

class StringTables;

// A host application whose plug-in folder may receive plug-ins.
class InstallHost {
public:
    virtual ~InstallHost() = default;
    virtual QString plugInPath() const = 0;
    virtual QString hostName() const = 0;
    virtual bool hostIsInstalled() const = 0;
    virtual bool shouldInstallPlugIns() const = 0;
};

// A host known only by its plug-in folder.
class UnknownHostModel : public InstallHost {
public:
    UnknownHostModel(QString plugInPath, QString hostName);

    QString plugInPath() const override { return path; }
    void setPlugInPath(QString const& value) { path = value; }
    QString hostName() const override { return name; }
    bool hostIsInstalled() const override { return true; }
    bool shouldInstallPlugIns() const override { return installPlugIns; }
    void setShouldInstallPlugIns(bool value) { installPlugIns = value; }
    bool hostIs64Bit() const { return is64Bit; }
    void setIs64Bit(bool value) { is64Bit = value; }

private:
    QString path;
    QString name;
    bool installPlugIns = true;
    bool is64Bit = false;
};

class BundleUserDefaults;

// The hosts the installer knows: at most one, built from the plug-in folder
// remembered in the installer's own preferences.
class HostsModel {
public:
    HostsModel(BundleUserDefaults const& defaults, StringTables const& strings);

    // The hosts that are installed.
    QList<std::shared_ptr<InstallHost>> foundHosts() const;
    void addHostAtRuntime(std::shared_ptr<InstallHost> host);

    QString stepIndicatorLabelText() const { return indicatorText; }
    QString mainLabelText() const { return mainText; }
    QString informativeText() const { return informative; }

private:
    QList<std::shared_ptr<InstallHost>> hosts;
    QString indicatorText;
    QString mainText;
    QString informative;
};

}  // namespace installer
