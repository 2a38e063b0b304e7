#pragma once

#include <QString>
#include <QStringList>

namespace installer {

// The outcome of one system tool run with administrator rights.
struct ToolRun {
    enum class Status {
        Succeeded,
        // The user dismissed the administrator prompt or was refused: the
        // rest of the group must stop.
        Denied,
        // The tool ran and failed, could not be found or could not be started.
        Failed,
    };
    Status status = Status::Failed;
    QString error;   // what went wrong, for the user; empty on success
    QString output;  // the tool's standard output

    bool Succeeded() const { return status == Status::Succeeded; }
    bool Denied() const { return status == Status::Denied; }
};

// Runs a system tool, given by its absolute path, with administrator rights.
// Arguments travel as a list and never through a shell.
class PrivilegedToolRunner {
public:
    virtual ~PrivilegedToolRunner() = default;
    // Whether administrator rights can be asked for at all on this computer.
    virtual bool IsAvailable() const = 0;
    // Runs the tool and waits for it to end.
    virtual ToolRun Run(QString const& tool, QStringList const& arguments) = 0;
};

// Runs tools through pkexec, which asks for an administrator's password; when
// the installer already runs as root, runs them directly.
class ProcessToolRunner : public PrivilegedToolRunner {
public:
    // launcher: the absolute path of pkexec, or empty to run tools directly.
    explicit ProcessToolRunner(QString launcher);
    // pkexec for an ordinary user, direct for root.
    static ProcessToolRunner ForCurrentUser();

    bool IsAvailable() const override;
    ToolRun Run(QString const& tool, QStringList const& arguments) override;

    // pkexec's exit codes: the user dismissed the prompt, and the tool could
    // not be run (not found, not authorised, or pkexec's own error).
    static constexpr int kPkexecDismissed = 126;
    static constexpr int kPkexecCouldNotRun = 127;
    // What pkexec writes when the administrator's password was refused.
    static constexpr char kPkexecRefusal[] = "Not authorized";

private:
    QString launcher;
};

}  // namespace installer
