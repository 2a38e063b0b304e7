// The operations the looks' panels are built from: scrolling tab pages of
// stacked group boxes, controls of a common width, and the framework controls.
#include <QBoxLayout>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QScrollBar>
#include <QTabWidget>

#include "dialog/CheckboxControl.h"
#include "dialog/FilterDialog.h"
#include "dialog/IntSliderControl.h"
#include "dialog/ParameterControl.h"
#include "dialog/TabWidget.h"
#include "framework/Filter.h"
#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"
#include "framework/ParameterKey.h"
#include "framework/ParameterTypeRegistry.h"
#include "preview/Preview.h"

namespace {

// The column of a standard page or the layout of a group box.
QBoxLayout* ColumnOf(QWidget* page) {
    // A page from AddStandardTabPage is a scroll area whose inner widget has a row layout, with
    // the column as that row's item 0. A group box carries its column directly as its own layout.
    // A widget built in another way gives null, and the placing operations use the result
    // unchecked, so pass them only pages and boxes built here.
    if (auto* scroll = qobject_cast<QScrollArea*>(page)) {
        QWidget* const inner = scroll->widget();
        auto* const row = inner ? qobject_cast<QBoxLayout*>(inner->layout()) : nullptr;
        return row && row->count() > 0 ? qobject_cast<QBoxLayout*>(row->itemAt(0)->layout())
                                       : nullptr;
    }
    return page ? qobject_cast<QBoxLayout*>(page->layout()) : nullptr;
}

// The line starts without a parent; the layout it is added to supplies one.
QFrame* DividerLine(int height, QFrame::Shadow shadow, int lineWidth) {
    auto* line = new QFrame();
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(shadow);
    line->setLineWidth(lineWidth);
    line->setFixedHeight(height);
    return line;
}

}  // namespace

TabWidget* FilterDialog::AddStandardTabPage(QString const& title) {
    auto* page = new TabWidget();
    auto* row = new QHBoxLayout();
    auto* column = new QVBoxLayout();
    // The fixed-size constraint keeps the inner widget at the size its controls ask for, so a tall
    // panel scrolls instead of being squeezed.
    row->setSizeConstraint(QLayout::SetFixedSize);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->setContentsMargins(0, 0, 0, 0);
    row->setContentsMargins(5, 5, 5, 5);
    row->addLayout(column);
    // The spacing goes in after the column, which must stay item 0 of the row for ColumnOf to find
    // it.
    row->addSpacing(10);
    auto* inner = new QWidget();
    inner->setLayout(row);
    // The layout is already set on the inner widget here, as QScrollArea requires for the contents
    // to show.
    page->setWidget(inner);
    page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabArea->addTab(page, title);
    return page;
}

QGroupBox* FilterDialog::AddStandardGroupBoxToStandardTabPage(QString const& title, QWidget* page) {
    auto* box = new QGroupBox(title);
    // The 10 equals the row's left and right margins of 5 each: a tab area 300 wide gives a box at
    // least 290 wide.
    box->setMinimumWidth(GetTabAreaWidth() - 10);
    ColumnOf(page)->addWidget(box);
    // Constructing the layout with the box installs it as the box's layout, which is where
    // ColumnOf later looks for it.
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(5, 5, 5, 5);
    return box;
}

ParameterControl* FilterDialog::AddParameterControlToStandardGroupBox(ParameterControl* control,
                                                                      QGroupBox* box) {
    control->setMinimumWidth(GetMinimumControlWidth());
    RegisterParameterControl(control);
    // Controls are created without a parent, and joining the column makes the box their parent
    // widget.
    ColumnOf(box)->addWidget(control);
    return control;
}

ParameterControl* FilterDialog::AddParameterControlToStandardTabPage(ParameterControl* control,
                                                                     QWidget* page) {
    RegisterParameterControl(control);
    control->setMinimumWidth(GetMinimumControlWidth());
    ColumnOf(page)->addWidget(control);
    // This replaces the minimum set above, so a control placed directly on a page ends up at least
    // as wide as a group box, not just at the common control width.
    control->setMinimumWidth(GetTabAreaWidth() - 10);
    return control;
}

void FilterDialog::AddNewLayerControlsToStandardTabPage(QWidget* page) {
    newLayerControl = AddParameterControlToStandardTabPage(
        new CheckboxControl("NLnl"_key, tr("Output On New Layer"),
                            tr("Put the output on a new layer above the current one. Turn this "
                               "off when recording an action! (Photoshop only).")),
        page);
    IHostAdapter* const host = Host();
    // Without a host, or with one that cannot put output on a new layer, the checkbox still
    // appears but is greyed out.
    newLayerControl->setEnabled(host && host->OutputOnNewLayerAvailable());
    if (pGenFilter->filter->OutputIntensityEnabled()) {
        // A key with no registered range falls back to a default ParameterRange, and the limits
        // lose their fractions when cast for the integer slider.
        ParameterRange const range =
            ParameterTypeRegistry::single.GetRangeForKey("Intn"_key).value_or(ParameterRange{});
        AddParameterControlToStandardTabPage(
            new IntSliderControl("Intn"_key, tr("Overall Intensity"),
                                 tr("Amount the filter will affect the image."), int(range.minimum),
                                 int(range.maximum)),
            page);
    }
}

InPreviewParameterControl* FilterDialog::AddInPreviewParameterControlToStandardTabPage(
    InPreviewParameterControl* control, QWidget* page) {
    AddParameterControlToStandardTabPage(control, page);
    // The same object is both a widget on the page and an item of the preview. Without a preview
    // it still works as an ordinary control.
    if (preview) preview->addItem(control);
    return control;
}

InPreviewParameterControl* FilterDialog::AddInPreviewParameterControlToStandardGroupBox(
    InPreviewParameterControl* control, QGroupBox* box) {
    AddParameterControlToStandardGroupBox(control, box);
    if (preview) preview->addItem(control);
    return control;
}

void FilterDialog::AddDividerToStandardTabPage(QString text, QWidget* page) {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 4, 1, 0);
    auto* label = new QLabel(text);
    label->setContentsMargins(5, 0, 0, 5);
    label->setAlignment(Qt::AlignCenter);
    label->setScaledContents(true);
    label->setIndent(8);
    row->addWidget(DividerLine(10, QFrame::Plain, 2));
    row->addWidget(label);
    row->addWidget(DividerLine(10, QFrame::Plain, 2));
    // The lines and the label have no parent until the row joins the page's column here.
    ColumnOf(page)->addLayout(row);
}

QFrame* FilterDialog::CreateDivider() {
    // The caller receives a line without a parent and must place it in a layout or delete it.
    return DividerLine(12, QFrame::Sunken, 1);
}
