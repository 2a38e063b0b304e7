#pragma once

class QTabWidget;

// Makes every tab title of a fixed-width tab area fit its width, since the
// area shows no scroll buttons: the room beside each title shrinks first,
// and only when that is not enough do the titles' type shrink too. A tab
// bar that already fits keeps its look.
void FitTabTitles(QTabWidget* tabs);
