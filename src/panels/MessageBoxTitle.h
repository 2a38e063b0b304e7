#pragma once

#include <QString>

// The title of every message box the panels show: the product's name.
QString MessageBoxTitle();
