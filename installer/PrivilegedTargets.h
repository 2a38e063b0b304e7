#pragma once

#include <QString>
#include <QStringList>

namespace installer {

// The folders inside which the installer may change anything with
// administrator rights. A path qualifies only when it lies strictly inside
// one of the roots, names no "." or ".." step, and no step below the root,
// the path itself included, is a symbolic link: a privileged tool then never
// acts through a link someone planted.
class PrivilegedTargets {
public:
    explicit PrivilegedTargets(QStringList roots);

    bool Allows(QString const& path) const;
    // The root the path lies strictly inside, links aside; empty for none.
    QString RootOf(QString const& path) const;
    QStringList const& Roots() const { return roots; }

private:
    QStringList roots;
};

}  // namespace installer
