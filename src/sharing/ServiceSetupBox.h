#pragma once

#include <QString>

class QWidget;

// Shows the setup text, when there is one, in an information box over parent
// titled with the product name; true when it did.
bool ReportServiceSetup(QWidget* parent, QString const& setupText);
