#pragma once

#include <QString>

// Shows the collected messages of a render of several photos in a modal
// dialog over the active window, titled with the product's name, and waits
// until the user closes it.
void ShowErrorLogDialog(QString const& messages);
