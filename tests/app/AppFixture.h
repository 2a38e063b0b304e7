#pragma once

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <new>

#include "app/BaseGraphicsApplication.h"
#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"
#include "framework/InvertFilter.h"
#include "support/OutputPath.h"

namespace app_test {

// The program's application object, which the test main builds.
inline BaseGraphicsApplication& App() {
    return *BaseGraphicsApplication::Instance();
}

// The photos of mate-backgrounds, smallest first; empty when it is not installed.
inline QStringList RealPhotos() {
    QDir const folder(QStringLiteral("/usr/share/backgrounds/mate/nature"));
    QStringList photos;
    for (QString const& name :
         folder.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Size | QDir::Reversed)) {
        photos.append(folder.filePath(name));
    }
    return photos;
}

// Copies of the n smallest real photos in the folder.
inline QStringList CopiedPhotos(int n, QString const& folder) {
    QStringList const real = RealPhotos();
    QStringList copies;
    for (int i = 0; i < n && i < real.size(); ++i) {
        QString const copy = folder + QStringLiteral("/photo%1.jpg").arg(i);
        QFile::copy(real[i], copy);
        copies.append(copy);
    }
    return copies;
}

// Answers every modal box once it is shown, with its escape button, and
// keeps the texts in order; runs a check and, with a file name, grabs the
// box to that PNG in the build folder first.
class BoxCloser : public QObject {
public:
    explicit BoxCloser(QString png = QString()) : png(std::move(png)) { Poll(); }
    QStringList texts;
    std::function<void()> onBox;

private:
    void Poll() {
        if (QWidget* const modal = QApplication::activeModalWidget()) {
            if (auto* const box = qobject_cast<QMessageBox*>(modal)) {
                texts << box->text();
                if (onBox) onBox();
                if (!png.isEmpty()) box->grab().save(velmo::test::OutputPath(png));
                box->reject();
            }
        }
        QTimer::singleShot(10, this, [this] { Poll(); });
    }

    QString png;
};

// How the tests' filter dialog ends its run.
enum class DialogEnd { Accept, Reject, Fail, OutOfMemory };

// A filter dialog of the tests' own, made by the dialog factory: it records
// what the host handed it and ends itself on the next pass of its loop.
class ScriptedDialog : public QDialog, public IFilterDialog {
public:
    ScriptedDialog(QWidget* parent, DialogEnd end) : QDialog(parent), end(end) {}
    void Init() override {
        if (end == DialogEnd::OutOfMemory) throw std::bad_alloc();
        QTimer::singleShot(20, this, [this] {
            if (onOpen) onOpen(*this);
            switch (end) {
                case DialogEnd::Accept:
                    accept();
                    break;
                case DialogEnd::Fail:
                    done(7);
                    break;
                default:
                    reject();
            }
        });
    }
    QDialog& Dialog() override { return *this; }

    DialogEnd end;
    inline static std::function<void(ScriptedDialog&)> onOpen;
};

// Filter kind 2 as the tests' inverting filter drawing the layer lists its
// photos name, its dialog the scripted one.
inline void RegisterScriptedRun(DialogEnd end) {
    GeneralFilter::RegisterFilterKind(
        2, [] { return std::make_shared<framework_test::LayeredInvertFilter>(); });
    GeneralFilter::RegisterFilterDialogFactory(
        [end](QWidget* parent, int) { return std::make_shared<ScriptedDialog>(parent, end); });
}

}  // namespace app_test
