// The program's application object as the program makes it, in the language
// its environment names. Writes, one a line in UTF-8, a text of the program's
// own translation, then Qt's texts of two standard buttons and of the file
// dialog's folder and file name labels.
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <cstdio>

#include "app/StandaloneHostApplication.h"

namespace {

void Say(QString const& text) {
    std::printf("%s\n", text.toUtf8().constData());
}

QString Label(QFileDialog const& dialog, char const* name) {
    QLabel const* const label = dialog.findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("(no label %1)").arg(QLatin1String(name));
}

}  // namespace

int main(int argc, char** argv) {
    StandaloneHostApplication app(argc, argv);
    Say(app.GetLocalizedFilterName(0));
    QDialogButtonBox const buttons(QDialogButtonBox::Discard | QDialogButtonBox::Cancel);
    Say(buttons.button(QDialogButtonBox::Discard)->text());
    Say(buttons.button(QDialogButtonBox::Cancel)->text());
    QFileDialog files;
    files.setOption(QFileDialog::DontUseNativeDialog);
    Say(Label(files, "lookInLabel"));
    Say(Label(files, "fileNameLabel"));
    app.hostAdapter.DestroyImagePyramid();
    return 0;
}
