/*
 * Asks a message server whether new messages are waiting and shows a bar with a link while there
 * are some. The constructor loads the stored times, count and preferences. CheckMessages decides
 * from them whether to send a request or to show the bar from the remembered count; a request's
 * answer comes later to MessageCheckFinished, which updates the count and the check time. Clicking
 * the link opens the messages page, notes the view time and hides the bar.
 */
#include "app/SundrelWidget.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <limits>

#include "app/BaseGraphicsApplication.h"
#include "framework/SettingsKeys.h"
#include "platform/ServiceAddress.h"
#include "platform/ServiceReply.h"

namespace {

// These three texts are the keys under which the values are stored, so a changed text loses what
// earlier runs saved.
QString const kLastViewTime = QStringLiteral("Last Message View Time");
QString const kLastCheckTime = QStringLiteral("Last Message Check Time");
QString const kLastCount = QStringLiteral("Last New Message Count");
constexpr int kDay = 86400;

// Seconds since 1970 UTC as an unsigned 32-bit number, the largest one for a
// time before 1970 or none, as the server has always been sent.
quint32 ServerSeconds(QDateTime const& time) {
    if (!time.isValid()) return std::numeric_limits<quint32>::max();
    qint64 const seconds = time.toSecsSinceEpoch();
    // The unsigned 32-bit range ends in the year 2106; a later time is sent as 4294967295 too, the
    // same as an invalid one.
    if (seconds < 0 || seconds > std::numeric_limits<quint32>::max()) {
        return std::numeric_limits<quint32>::max();
    }
    return quint32(seconds);
}

// Callers test the answer for null and fall back to an empty text or to 0.
BaseGraphicsApplication const* Application() {
    return BaseGraphicsApplication::Instance();
}

}  // namespace

// It lies decades back, further than the longest interval of 180 days, so a first run or a time
// reset to it makes a check due at once.
QDateTime const SundrelWidget::default_datetime(QDate(1970, 1, 1), QTime(0, 0));
QString const SundrelWidget::MESSAGE_SERVER_STR = QStringLiteral("Message Server");

SundrelWidget::SundrelWidget() : QFrame(nullptr), manager(this) {
    // A redirection would take the check where nobody checked the address.
    FollowNoRedirections(manager);
    LoadSundrelSettings();
    // The manager's one signal serves every request it sends, so the requests connect nothing
    // themselves.
    connect(&manager, &QNetworkAccessManager::finished, this, &SundrelWidget::MessageCheckFinished);
    hide();
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);

    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* const icon = new QLabel(this);
    icon->setPixmap(QPixmap(QStringLiteral(":/icons/envelope_24_normal.png")));
    icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(icon);
    auto* const link = new QLabel(this);
    link->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    link->setStyleSheet(QStringLiteral("QWidget { font-size:11pt; }"));
    link->setTextFormat(Qt::RichText);
    QString const home = Application() ? Application()->GetCompanyUrl() : QString();
    // The address and the words go into rich text, so both are escaped.
    link->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                      .arg(home.toHtmlEscaped(),
                           tr("Click here for new messages from Corvane").toHtmlEscaped()));
    // The label does not open the link itself. The slot ignores the address in it and builds the
    // page's address at the click, with the view time of that moment.
    connect(link, &QLabel::linkActivated, this, &SundrelWidget::OpenSundrelWebPage);
    layout->addWidget(link);
}

// The times and the count are written only here; a run that ends without destroying the widget
// leaves the earlier values stored.
SundrelWidget::~SundrelWidget() {
    SaveSundrelSettings();
}

void SundrelWidget::LoadSundrelSettings() {
    QSettings settings;
    settings.beginGroup(SUNDREL_GROUP);
    // An unreadable time would never be far enough from now to check again.
    auto const storedTime = [&settings](QString const& key) {
        QDateTime const time = settings.value(key, default_datetime).toDateTime();
        return time.isValid() ? time : default_datetime;
    };
    lastViewTime = storedTime(kLastViewTime);
    lastCheckTime = storedTime(kLastCheckTime);
    newMessageCount = settings.value(kLastCount, 0).toInt();
    // Without a stored choice the index is 1, which means a check every 7 days.
    checkFrequency = settings.value(MESSAGE_CHECK_FREQ_STR, 1).toInt();
    askBeforeConnecting = settings.value(PROMPT_BEFORE_CONNECT_STR, false).toBool();
    QString const defaultServer = Application() ? Application()->GetCompanyUrl() : QString();
    server = ServiceAddressSetting(SUNDREL_GROUP, MESSAGE_SERVER_STR, defaultServer);
}

// The frequency, the question and the server address are left out: this class only reads them, so
// saving cannot overwrite a choice made elsewhere meanwhile.
void SundrelWidget::SaveSundrelSettings() const {
    QSettings settings;
    settings.beginGroup(SUNDREL_GROUP);
    settings.setValue(kLastViewTime, lastViewTime);
    settings.setValue(kLastCheckTime, lastCheckTime);
    settings.setValue(kLastCount, newMessageCount);
}

int SundrelWidget::GetMessageCheckIntervalSeconds() const {
    // The preferences store the index of their list; each interval is what
    // its entry says, and "Never" never checks.
    switch (checkFrequency) {
        case 1:
            return 7 * kDay;
        case 2:
            return 30 * kDay;
        case 3:
            return 180 * kDay;
        case 4:
        case 5:
            return 0;
        // Index 0 and any number outside the list, such as -1 or 9, mean a daily check.
        default:
            return kDay;
    }
}

void SundrelWidget::CheckMessages() {
    int const interval = GetMessageCheckIntervalSeconds();
    QDateTime const now = QDateTime::currentDateTime();
    // A time in the future means the clock was set back.
    if (now < lastCheckTime) lastCheckTime = default_datetime;
    if (now < lastViewTime) lastViewTime = default_datetime;
    // The interval must be exceeded: at 7 days a check is due after more than 604800 seconds. With
    // interval 0 only the remembered count below is looked at.
    if (interval != 0 && lastCheckTime.secsTo(now) > interval) {
        if (!askBeforeConnecting || PromptToCheckMessages()) {
            CheckWebServiceForNewMessages();
            return;
        }
        // A declined question counts as a check, so the user is asked again only after another
        // full interval.
        lastCheckTime = now;
    }
    if (lastViewTime < lastCheckTime && newMessageCount > 0) show();
}

QString SundrelWidget::MessagesUrl(QString const& page) const {
    int const id = Application() ? Application()->GetSundrelMessageID() : 0;
    QUrl address = server;
    address.setPath(QStringLiteral("/corvanemessaging/") + page);
    // The message id is the name of a query item, not its value: time 1000 and id 12 give
    // "version=1.0&date=1000&12=0.0.0".
    address.setQuery(
        QStringLiteral("version=1.0&date=%1&%2=0.0.0").arg(ServerSeconds(lastViewTime)).arg(id));
    return address.toString();
}

QString SundrelWidget::GetCheckMessagesUrl() const {
    return MessagesUrl(QStringLiteral("CheckMessages.aspx"));
}

QString SundrelWidget::GetShowMessagesUrl() const {
    return MessagesUrl(QStringLiteral("ShowMessages.aspx"));
}

void SundrelWidget::CheckWebServiceForNewMessages() {
    // Only over HTTPS (or to this machine): an address that is not is a
    // check that never answers.
    if (!IsAllowedServiceAddress(server)) return;
    KeepWithinServiceLimits(manager.get(QNetworkRequest(QUrl(GetCheckMessagesUrl()))),
                            kMaximumReplyBytes, stallLimit);
}

void SundrelWidget::MessageCheckFinished(QNetworkReply* reply) {
    // Asked for before any return, so that each path frees the reply; it must not be deleted
    // directly while its own signal is being handled.
    reply->deleteLater();
    if (IsReplyFailed(*reply)) {
        // Failed checks are silent; one refused on this side is logged.
        if (IsReplyRefused(*reply)) {
            qWarning("The message check's answer was not read: %s",
                     qPrintable(DescribeReplyFailure(*reply)));
        }
        // The check time stays as it was, so the next CheckMessages tries again.
        return;
    }
    QByteArray body = reply->readAll();
    if (qsizetype const zero = body.indexOf('\0'); zero >= 0) body.truncate(zero);
    QString const text = QString::fromLatin1(body);
    QString const open = QStringLiteral("<MessageCount>");
    qsizetype const start = text.indexOf(open);
    qsizetype const end = text.indexOf(QStringLiteral("</MessageCount>"));
    // An answer without both tags counts as no check and changes nothing.
    if (start < 0 || end < 0) return;
    lastCheckTime = QDateTime::currentDateTime();
    qsizetype const from = start + open.size();
    // In "<MessageCount> 3 </MessageCount>" from is 14 and end is 17, and the trimmed text gives
    // 3. Tags in the wrong order, nothing between them or text that is no number give 0.
    newMessageCount = end > from ? text.mid(from, end - from).trimmed().toInt() : 0;
    if (newMessageCount > 0) show();
}

bool SundrelWidget::PromptToCheckMessages() {
    QString const title = Application() ? Application()->GetProductName() : QString();
    return QMessageBox::question(
               this, title,
               tr("Would you like to check for new Sundrel messages from Corvane?  You can turn "
                  "off this warning and change other Sundrel settings by accessing the "
                  "preferences dialog."),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void SundrelWidget::OpenSundrelWebPage(QString const&) {
    // Built before the view time is renewed: the server must get the time of the previous view to
    // know which messages are new.
    QUrl const page(GetShowMessagesUrl());
    if (IsAllowedServiceAddress(page)) QDesktopServices::openUrl(page);
    lastViewTime = QDateTime::currentDateTime();
    hide();
}
