#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "framework/FilterParameters.h"
#include "imaging/IntRect.h"
#include "imaging/ZkImageBuffer.h"
#include "imaging/ZkResult.h"

class Filter;

// The factory looks as the program finds them, for the programs and tests
// that look at all of them.

// The fixed order of the Film, Mood and Frame look strips; empty for any
// other category.
QStringList LookStripOrder(QString const& category);

struct FactoryLook {
    QString category;
    QString name;
    QString path;
};

// The settings of the filter in its factory settings folder, as the settings
// store validates them: the top-level settings first, by name, then each
// category, the strips' three first; a strip's looks in its fixed order and
// those it does not name after them, other categories by name.
QList<FactoryLook> ListFactoryLooks(QString const& folder, QString const& filterName);

// A thumbnail's parameters: base with the setting file's values read over it.
// False when the file cannot be read.
bool MergeSettingFile(QString const& path, FilterParametersMap& base);

// What every look is shown over: the filter's registered defaults with the
// factory default setting "Neutral" of the folder read over them.
FilterParametersMap NeutralBase(Filter& filter, QString const& folder);

// Renders a photo at preview size as the look strips do: input holds the
// photo (full size fullRect) scaled by scale, over fullRect scaled; output
// gets the result over the same bounds. RGB of 8 or 16 bits.
ZkResult RenderPreview(std::shared_ptr<Filter> const& filter, FilterParametersMap const& parameters,
                       std::shared_ptr<ZkImageBuffer> const& input, IntRect const& fullRect,
                       double scale, std::shared_ptr<ZkImageBuffer> const& output);
