/*
 * Builds the about box as one column of labels and closes it on a left click. The credits come
 * from a file, the notice from the application object and the version from the filter's host;
 * where the application or the host is absent, its text stays empty. A click on a label arrives as
 * that label's clicked() signal, a click between the labels through the box's own mouse handlers,
 * and both end in accept().
 */
#include "app/AboutBox.h"

#include <QFile>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPixmap>
#include <QSysInfo>
#include <QVBoxLayout>

#include "app/AboutBoxLabel.h"
#include "app/BaseGraphicsApplication.h"
#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"
#include "platform/ProgramVersion.h"

namespace {

// The whole file as Latin-1 up to its first zero byte; null when it does not open.
QString ReadCredits(QString const& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
    QByteArray text = file.readAll();
    // Bytes "AB", zero, "CD" give "AB"; without a zero indexOf() answers -1 and the text stays
    // whole.
    if (qsizetype const end = text.indexOf('\0'); end >= 0) text.truncate(end);
    return QString::fromLatin1(text);
}

// The installed credits, else the compiled-in ones.
QString Credits() {
    // The AppData: prefix is registered by BaseGraphicsApplication's constructor for the shared
    // product folder; until then this path finds nothing there.
    QString credits = ReadCredits(QStringLiteral("AppData:AboutBox/Credits.txt"));
    if (credits.isNull()) credits = ReadCredits(QStringLiteral(":/credits.txt"));
    return credits;
}

QString CopyrightText() {
    BaseGraphicsApplication const* const app = BaseGraphicsApplication::Instance();
    return app ? app->GetCopyrightText() : QString();
}

}  // namespace

// The labels are made without a parent; setLayout() at the end hands them to the box, which then
// deletes them.
AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint),
      productLogo(new AboutBoxLabel()),
      companyLogo(new AboutBoxLabel()) {
    setStyleSheet(QStringLiteral("QLabel { padding: 0 0 0 0; }") +
                  QStringLiteral(" QWidget { font-size:11pt; }"));
    setObjectName(QStringLiteral("AboutBox"));

    auto* const column = new QVBoxLayout();
    column->setSpacing(2);
    productLogo->setPixmap(QPixmap(QStringLiteral(":/product_logo.png")));
    productLogo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    column->addWidget(productLogo, 0, Qt::AlignHCenter);
    column->addSpacing(20);

    // Version 1.2 on x86_64 reads "Product Version: 1.2 x86_64 Release". The architecture is the
    // one Qt was built for, not a query of the machine.
    auto* const version = new AboutBoxLabel(tr("Product Version: <b>") + GetVersion() +
                                            QLatin1Char(' ') + QSysInfo::buildCpuArchitecture() +
                                            tr(" Release") + QStringLiteral("</b>"));
    column->addWidget(version);
    // qVersion() names the Qt library loaded at run time, which can be newer than the one compiled
    // against.
    auto* const toolkit =
        new AboutBoxLabel(tr("Qt Version: <b>%1</b>").arg(QString::fromLatin1(qVersion())));
    column->addWidget(toolkit);
    auto* const credits = new AboutBoxLabel(Credits());
    column->addWidget(credits, 0, Qt::AlignHCenter);

    auto* const bottom = new QHBoxLayout();
    bottom->setSpacing(2);
    companyLogo->setPixmap(QPixmap(QStringLiteral(":/company_logo.png")));
    companyLogo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    bottom->addWidget(companyLogo);
    auto* const notice = new AboutBoxLabel(CopyrightText());
    notice->setWordWrap(true);
    notice->setMargin(20);
    bottom->addWidget(notice, 0, Qt::AlignBottom);
    column->addLayout(bottom);

    // The labels keep the mouse events they handle, so a click on one does not reach the box's own
    // handlers. A label added above must join this list, or clicking it does nothing.
    for (AboutBoxLabel* const label :
         {productLogo, version, toolkit, credits, companyLogo, notice}) {
        connect(label, &AboutBoxLabel::clicked, this, &QDialog::accept);
    }
    // Holds the box at the size its contents ask for, so the user cannot resize it.
    column->setSizeConstraint(QLayout::SetFixedSize);
    setSizeGripEnabled(false);
    setLayout(column);
}

QString AboutBox::GetVersion() {
    IHostAdapter* const host = pGenFilter ? pGenFilter->host : nullptr;
    return host ? platform::ProgramVersion(host->GetHostBundleIdentifier()) : QString();
}

void AboutBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed = true;
}

void AboutBox::mouseReleaseEvent(QMouseEvent* event) {
    // A release counts when the left press also began on the box itself; other buttons leave the
    // flag as it is.
    if (event->button() != Qt::LeftButton || !pressed) return;
    pressed = false;
    accept();
}
