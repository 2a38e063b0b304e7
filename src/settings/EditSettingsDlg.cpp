/*
 * Builds and checks the dialog for a setting's name, category and description, and offers two
 * static helpers for replacing and deleting files. The constructor lays out the controls, links
 * the three category buttons to the fields they enable, and only then checks the button that fits
 * the given category. accept decides whether the dialog may close. The helpers need no dialog of
 * this class and speak to the user through Prompts().
 */
#include "settings/EditSettingsDlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>

#include "settings/SettingsPrompts.h"

EditSettingsDlg::EditSettingsDlg(QWidget* parent, QString& name, QString category,
                                 QStringList const& categories, QString& description,
                                 bool showCategory)
    : QDialog(parent) {
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* const grid = new QGridLayout;

    grid->addWidget(new QLabel(tr("Setting Name:    ")), 0, 0);
    nameEdit = new QLineEdit(name);
    nameEdit->setToolTip(
        tr("You can edit the setting name here.\nThe setting name is displayed on the Settings "
           "tab."));
    grid->addWidget(nameEdit, 0, 2, 1, 3);

    auto* const categoryBox = new QGroupBox(tr("Category"));
    categoryBox->setToolTip(
        tr("You can change the category using these controls. You can select\nNone, use one of "
           "the existing categories or create a new one."));
    grid->addWidget(categoryBox, 1, 0, 1, 5);

    grid->addWidget(new QLabel(tr("Description:     ")), 5, 0);
    descriptionEdit = new QTextEdit;
    descriptionEdit->setText(description);
    descriptionEdit->setMaximumHeight(70);
    descriptionEdit->setToolTip(
        tr("Enter the description of your setting here. It will be displayed as a tooltip\nwhen "
           "you hover your mouse over the setting on the Settings tab."));
    grid->addWidget(descriptionEdit, 5, 2, 1, 3);

    auto* const ok = new QPushButton(tr("OK"));
    auto* const cancel = new QPushButton(tr("Cancel"));
    connect(ok, &QPushButton::clicked, this, &EditSettingsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &EditSettingsDlg::reject);
    grid->addWidget(ok, 7, 3);
    grid->addWidget(cancel, 7, 4);

    auto* const boxGrid = new QGridLayout(categoryBox);
    noneRadio = new QRadioButton(tr("None"));
    existingRadio = new QRadioButton(tr("Existing"));
    newRadio = new QRadioButton(tr("New"));
    categoryCombo = new QComboBox;
    newCategoryEdit = new QLineEdit;
    boxGrid->addWidget(noneRadio, 0, 0);
    boxGrid->addWidget(existingRadio, 1, 0);
    boxGrid->addWidget(categoryCombo, 1, 1, 1, 3);
    boxGrid->addWidget(newRadio, 2, 0);
    boxGrid->addWidget(newCategoryEdit, 2, 1, 1, 3);
    // The group makes the three buttons exclusive; the dialog owns it.
    auto* const choice = new QButtonGroup(this);
    for (QRadioButton* const radio : {noneRadio, existingRadio, newRadio}) choice->addButton(radio);

    // Connected before a button is checked below, so that the initial choice also sets the enabled
    // state. Each button sets both fields when it is checked, so the outcome does not depend on
    // the previous choice: New disables the combo box and enables the text field, None disables
    // both.
    connect(noneRadio, &QRadioButton::toggled, categoryCombo, &QWidget::setDisabled);
    connect(noneRadio, &QRadioButton::toggled, newCategoryEdit, &QWidget::setDisabled);
    connect(existingRadio, &QRadioButton::toggled, categoryCombo, &QWidget::setEnabled);
    connect(existingRadio, &QRadioButton::toggled, newCategoryEdit, &QWidget::setDisabled);
    connect(newRadio, &QRadioButton::toggled, categoryCombo, &QWidget::setDisabled);
    connect(newRadio, &QRadioButton::toggled, newCategoryEdit, &QWidget::setEnabled);

    categoryCombo->addItems(categories);
    // With no categories to pick from, Existing cannot be chosen, and a category passed in ends up
    // under New because the search below finds nothing.
    if (categories.isEmpty()) {
        categoryCombo->setEnabled(false);
        existingRadio->setEnabled(false);
    }
    if (category.isEmpty()) {
        noneRadio->setChecked(true);
        categoryCombo->setCurrentIndex(0);
    } else {
        // The match is exact and case-sensitive: with "Portrait" in the list, "portrait" is not
        // found and is offered as a new category instead.
        int const found =
            categoryCombo->findText(category, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (found >= 0) {
            existingRadio->setChecked(true);
            categoryCombo->setCurrentIndex(found);
        } else {
            newRadio->setChecked(true);
            newCategoryEdit->setText(category);
        }
    }
    // Hiding the box does not change the choice made above, so the buttons and fields still hold
    // the given category for the caller to read.
    if (!showCategory) categoryBox->hide();

    // Keeps the dialog at the size its layout asks for, so it closes up when the category box is
    // hidden and the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    // The widgets placed directly in the grid were created without a parent; this makes them
    // children of the dialog, which then deletes them.
    setLayout(grid);
    setWindowTitle(tr("Settings Properties"));
    nameEdit->setFocus();
    nameEdit->selectAll();
    // The dialog is not shown yet, so activation is put off until events run. With this as the
    // context, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(10, this, &EditSettingsDlg::grabFocus);
}

// Only the base class call closes the dialog; returning before it leaves the entries in place for
// another try.
void EditSettingsDlg::accept() {
    if (nameEdit->text().isEmpty()) {
        Prompts().Tell(this, SettingsPrompts::Icon::kCritical, tr("The Name cannot be empty"));
        return;
    }
    QDialog::accept();
}

void EditSettingsDlg::grabFocus() {
    QApplication::setActiveWindow(this);
    nameEdit->setFocus();
}

// The path alone decides whether to ask; the name serves only for the question. After a yes the
// old file is still there for the caller to deal with.
bool EditSettingsDlg::CanReplace(QWidget* parent, QString path, QString name) {
    if (!QFile::exists(path)) return true;
    return Prompts().AskYesNo(
        parent, QStringLiteral(" '") + name + QStringLiteral("' ") +
                    tr("already exists. Would you like to replace it? This operation cannot be "
                       "undone"));
}

bool EditSettingsDlg::TryToDeleteFile(QWidget* parent, QString path) {
    // The existence test comes first because removing a missing file fails, which would bring up
    // the message for nothing.
    if (!QFile::exists(path) || QFile::remove(path)) return true;
    Prompts().Tell(parent, SettingsPrompts::Icon::kCritical,
                   tr("The file ") + QLatin1Char('"') + path +
                       tr("\"could not be deleted.\n Please make sure it is writable and that is "
                          "not opened by another process."));
    return false;
}
