/*
 * Builds a setting's file name and the path it is stored under, as text only: neither function
 * touches the disk.
 */
#include "framework/SettingFilePath.h"

#include <array>

QString SettingFileName(QString const& category, QString const& name) {
    QString file = category.isEmpty() ? name : category + QStringLiteral("__") + name;
    file += QStringLiteral(".f1s");
    static constexpr std::array<char, 10> kReplaced{'\\', ':', '<', '>', '/',
                                                    '|',  '"', '*', '?', '\''};
    for (std::size_t i = 0; i < kReplaced.size(); ++i) {
        // Replacements hold only digits and dashes, so later passes leave them alone: "a:b"
        // becomes "a-2-b.f1s", as ':' has index 1.
        file.replace(QLatin1Char(kReplaced[i]), QStringLiteral("-%1-").arg(i + 1));
    }
    return file;
}

QString PathFromCategoryAndName(QString const& category, QString const& name, QString const& folder,
                                QString const& internalName) {
    if (folder.isEmpty()) return QString();
    return folder + QLatin1Char('/') + internalName + QLatin1Char('/') +
           SettingFileName(category, name);
}
