// Turns the manual's HTML into the PDF that the installer installs.
// Usage: make_manual IN.html OUT.pdf
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <cstdio>

int main(int argc, char** argv) {
    // Laying out text needs Qt's fonts, which a plain QCoreApplication does not provide.
    QGuiApplication app(argc, argv);
    // argc counts the program name, so two file names make 3. Wrong usage ends with 2, an
    // unreadable input or an absent output with 1.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s IN.html OUT.pdf\n", argv[0]);
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QTextDocument document;
    document.setHtml(QString::fromUtf8(in.readAll()));
    QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
    // The title comes from the HTML's title element, so setHtml() has to run first.
    writer.setTitle(document.metaInformation(QTextDocument::DocumentTitle));
    writer.setCreator(QStringLiteral("Tarnwick"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    document.print(&writer);
    return QFile::exists(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
