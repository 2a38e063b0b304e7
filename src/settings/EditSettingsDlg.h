#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QTextEdit;

// The setting properties dialog: a setting's name, its category (none, one
// of the existing ones or a new one) and its description. Also the replace
// question and the file removal that every file-changing operation on
// settings uses.
class EditSettingsDlg : public QDialog {
    Q_OBJECT

public:
    // The reference arguments are only read; showCategory false hides the
    // category choice.
    EditSettingsDlg(QWidget* parent, QString& name, QString category, QStringList const& categories,
                    QString& description, bool showCategory);

    // True when nothing exists at the path, or when the user agrees to
    // replace it; removes nothing.
    static bool CanReplace(QWidget* parent, QString path, QString name);
    // True when nothing exists at the path or it was removed; otherwise tells
    // the user and answers false.
    static bool TryToDeleteFile(QWidget* parent, QString path);

    // Read directly once the dialog is accepted.
    QRadioButton* noneRadio;
    QRadioButton* existingRadio;
    QRadioButton* newRadio;
    QComboBox* categoryCombo;
    QLineEdit* newCategoryEdit;
    QLineEdit* nameEdit;
    QTextEdit* descriptionEdit;

public slots:
    // Refuses an empty name (blanks are a name) and keeps the dialog open.
    void accept() override;
    void grabFocus();
};
