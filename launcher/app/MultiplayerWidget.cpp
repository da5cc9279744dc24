/*
 * Runs the multiplayer page: it lists servers from the local scan and the web service, copies the
 * selected one into the host and port fields and leaves connecting to the main window. The
 * constructor wires the form and starts the one-second timer that follows the local server. Rows
 * reach the tree with a fixed column order and, for web rows, an id under Qt::UserRole; the
 * selection and info handlers rely on both. The scan and the web request hold their caller until
 * they end, the latter with events still running.
 */
#include "launcher/app/MultiplayerWidget.h"

#include "base/BtkLogger.h"
#include "launcher/app/LauncherPrompts.h"
#include "launcher/app/LauncherStyle.h"
#include "launcher/app/MainWindow.h"
#include "launcher/app/MultiplayerServerList.h"
#include "net/protocol/VntNetScan.h"
#include "ui_MultiplayerWidget.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QUrl>

#include <memory>

namespace {

struct ScanTarget
{
    QString host = "255.255.255.255";
    int port = VntNetScan::DEFAULT_PORT;
};

// "host:port" in VT_LAN_SCAN_TARGET replaces the broadcast, so that test runs of the
// programs keep their scans on one machine.
ScanTarget& scanTarget()
{
    // The environment is read once, at first use. Later calls return the same object by reference,
    // which is how setScanTarget() replaces both values.
    static ScanTarget target = [] {
        ScanTarget t;
        const QString value = qEnvironmentVariable("VT_LAN_SCAN_TARGET");
        const int colon = value.lastIndexOf(':');
        bool ok = false;
        const int port = colon > 0 ? value.mid(colon + 1).toInt(&ok) : 0;
        if (ok && port > 0 && port < 65536) {
            t.host = value.left(colon);
            t.port = port;
        }
        return t;
    }();
    return target;
}

// The names after # are the object names of widgets in the form; renaming a widget there silently
// loses its larger font.
const char* const pageStyle = R"(
QWidget { background-color: #333; color: white; font-family: "Roboto Medium"; font-size: 14px; }
QWidget:disabled { color: #777; }
QGroupBox { background-color: black; border-radius: 10px; font-family: "Oswald"; font-size: 20px; }
QPushButton:checked { background-color: #0078bd; }
QTreeWidget { background-color: #333333; color: #cccccc; }
QTreeWidget::item:selected { background-color: #0078bd; }
QHeaderView::section { background-color: black; color: white; font-family: "Oswald"; font-size: 14px; }
QLabel#mp_client_label_, QLabel#mp_server_label_, QLabel#pilot_label_, QLineEdit#player_name_ { font-size: 20px; }
)";

} // namespace

// The target belongs to the process, not to one page, and applies from the next scan on. Values
// set here replace those from the environment and are not checked.
void MultiplayerWidget::setScanTarget(const QString& host, int port)
{
    scanTarget().host = host;
    scanTarget().port = port;
}

MultiplayerWidget::MultiplayerWidget(MainWindow* mainWindow, QWidget* parent)
    : QWidget(parent), mainWindow_(mainWindow), ui_(new Ui::MultiplayerWidget)
{
    ui_->setupUi(this);
    setStyleSheet(QString(pageStyle) + LauncherStyle::checkBoxes);
    // Held as a member so that another launcher function can take its place. It must return
    // whether the start succeeded and store the process id through the pointer, since
    // startServer() puts that id in the pid file.
    serverStarter_ = [](const QString& program, const QStringList& arguments, qint64* pid) {
        // No folder of its own: it inherits the launcher's, the program folder.
        return QProcess::startDetached(program, arguments, QString(), pid);
    };
    ui_->network_mode_->clear();
    // The order is a contract: getIPAddress() and startServer() test these indexes as numbers. The
    // box is filled and set before its signal is connected, so networkModeChanged() does not run
    // here and the address is set by hand below.
    ui_->network_mode_->addItems({"Private", "Local network", "Internet"});
    ui_->network_mode_->setCurrentIndex(1);
    ui_->server_address_->setText(getIPAddress());

    connect(ui_->refresh_button_, &QPushButton::clicked, this, &MultiplayerWidget::refreshServerList);
    connect(ui_->start_stop_button_, &QPushButton::clicked, this, &MultiplayerWidget::startStopServer);
    connect(ui_->server_list_, &QTreeWidget::itemSelectionChanged, this, &MultiplayerWidget::selectionChanged);
    connect(ui_->mp_client_button_, &QPushButton::clicked, this, &MultiplayerWidget::selectClientPage);
    connect(ui_->mp_server_button_, &QPushButton::clicked, this, &MultiplayerWidget::selectServerPage);
    connect(ui_->hostname_, &QLineEdit::textChanged, this, &MultiplayerWidget::updateConnectButton);
    connect(ui_->port_, &QLineEdit::textChanged, this, &MultiplayerWidget::updateConnectButton);
    connect(ui_->info_page_, &QPushButton::clicked, this, &MultiplayerWidget::infoPage);
    connect(ui_->network_mode_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MultiplayerWidget::networkModeChanged);

    // Called once directly, so the page shows the true state at once and not only after the first
    // second.
    updateServerStatus();
    statusTimer_ = new QTimer(this);
    statusTimer_->setInterval(1000);
    connect(statusTimer_, &QTimer::timeout, this, &MultiplayerWidget::updateServerStatus);
    statusTimer_->start();
    connect(ui_->connect_button_, &QPushButton::clicked, this, &MultiplayerWidget::verifyConnect);

    ui_->info_page_->setEnabled(false);
    ui_->mp_stack_->setCurrentWidget(ui_->mp_client_page_);
    ui_->mp_client_button_->setChecked(true);
    ui_->mp_server_button_->setChecked(false);
    // Left to the end because it may run the event loop during the web request; by now the widgets
    // are set up and the signals connected.
    refreshServerList();
}

// Only the struct of pointers is freed here; the widgets in it are children of the page and are
// deleted by Qt.
MultiplayerWidget::~MultiplayerWidget() { delete ui_; }

QString MultiplayerWidget::hostname() const { return ui_->hostname_->text(); }
void MultiplayerWidget::setHostname(const QString& host) { ui_->hostname_->setText(host); }

// Text that is no decimal number gives 0. The range is not tested, so callers get 70000 back as
// typed.
int MultiplayerWidget::port() const
{
    bool ok = false;
    const int value = ui_->port_->text().toInt(&ok, 10);
    return ok ? value : 0;
}

void MultiplayerWidget::setPort(int port) { ui_->port_->setText(QString::number(port)); }
QString MultiplayerWidget::nickname() const { return ui_->player_name_->text(); }
void MultiplayerWidget::setNickname(const QString& name) { ui_->player_name_->setText(name); }

// The list is locked together with the two fields, because selecting a row would overwrite the
// address of the connection in use.
void MultiplayerWidget::setConnected(bool connected)
{
    ui_->connect_button_->setText(connected ? "Disconnect" : "Connect");
    ui_->server_list_->setEnabled(!connected);
    ui_->hostname_->setEnabled(!connected);
    ui_->port_->setEnabled(!connected);
}

void MultiplayerWidget::setConnectionStatus(const QString& text) { ui_->connection_status_->setText(text); }

QString MultiplayerWidget::serverName() const { return ui_->server_name_->text(); }
void MultiplayerWidget::setServerName(const QString& name) { ui_->server_name_->setText(name); }
QString MultiplayerWidget::serverAddress() const { return ui_->server_address_->text(); }
void MultiplayerWidget::setServerAddress(const QString& address) { ui_->server_address_->setText(address); }
int MultiplayerWidget::serverPort() const { return ui_->server_port->value(); }
void MultiplayerWidget::setServerPort(int port) { ui_->server_port->setValue(port); }
int MultiplayerWidget::maxPlayers() const { return ui_->max_players_->value(); }
void MultiplayerWidget::setMaxPlayers(int players) { ui_->max_players_->setValue(players); }
bool MultiplayerWidget::useTask() const { return ui_->use_task_->isChecked(); }
void MultiplayerWidget::setUseTask(bool on) { ui_->use_task_->setChecked(on); }
void MultiplayerWidget::setAllowThermalCheat(bool on) { ui_->allow_thermal_cheat_->setChecked(on); }
void MultiplayerWidget::setAllowVisualTracks(bool on) { ui_->allow_visual_tracks_->setChecked(on); }

// Packs the options into bits: 1 for thermal cheat, 2 for visual tracks and 4 for no task, which
// is set when its box is not checked. With thermal cheat on, visual tracks off and no task, the
// result is 24 + 1 + 4 = 29.
int MultiplayerWidget::serverFlags() const
{
    // 8 and 16 are always set; the server takes the value as it is.
    int flags = 8 | 16;
    if (ui_->allow_thermal_cheat_->isChecked())
        flags |= 1;
    if (ui_->allow_visual_tracks_->isChecked())
        flags |= 2;
    if (!ui_->use_task_->isChecked())
        flags |= 4;
    return flags;
}

// The path must bring its own leading slash, since the parts are simply joined.
QString MultiplayerWidget::webAddress(const QString& path) const { return withWebScheme(webServer + path); }

// In Internet mode the web service is asked, because a machine behind a router does not see its
// public address on its own interfaces. Otherwise the first IPv4 address that is not loopback is
// taken, in the order the system lists them. An empty string means that none was found.
QString MultiplayerWidget::getIPAddress()
{
    if (ui_->network_mode_->currentIndex() == 2) {
        QString body;
        // The whole body: "$" alone would let a trailing line end through.
        static const QRegularExpression dottedQuad(
            QRegularExpression::anchoredPattern("\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}"));
        // The match keeps an error page or other text out of the address field. It checks the
        // shape only, not that each number is at most 255.
        if (httpGet(webAddress("/a/multiplayer/getIPAddress"), body) && dottedQuad.match(body).hasMatch())
            return body;
        return QString();
    }
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        if (!address.isLoopback() && address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    return QString();
}

void MultiplayerWidget::networkModeChanged() { ui_->server_address_->setText(getIPAddress()); }

// Rebuilds the list from nothing, local rows first. If no web service is set or its request fails,
// the local rows remain as the whole result.
void MultiplayerWidget::refreshServerList()
{
    logDebug() << "refresh server list";
    ui_->server_list_->clear();
    scanLocalNetwork();
    if (webServer.isEmpty()) {
        logDebug() << "No multiplayer web service set: no server list from the web";
        return;
    }
    const QString address = webAddress("/a/multiplayer/serverListPlain");
    QString body;
    if (httpGet(address, body))
        addServerRows(body);
    else
        logError() << "Get server list (" << address << ") failed: " << body;
}

void MultiplayerWidget::scanLocalNetwork()
{
    const QBrush green(Qt::green, Qt::SolidPattern);
    // The leading :: selects the free function; without it the name would be looked up as this
    // member, which takes no arguments.
    for (const ServerListRow& row : ::scanLocalNetwork(scanTarget().host, scanTarget().port)) {
        // Giving the tree as parent both appends the item and hands over its ownership. Host and
        // port must stay in columns 4 and 5, where selectionChanged() reads them. No id is stored,
        // and that marks the row as one without an info page.
        auto* item = new QTreeWidgetItem(ui_->server_list_, QStringList{row.name, row.scenery, row.players,
                                                                        row.taskDistance, row.host, row.port,
                                                                        row.network});
        for (int column = 0; column < item->columnCount(); ++column)
            item->setForeground(column, green);
    }
}

void MultiplayerWidget::addServerRows(const QString& body)
{
    // Reached when the request succeeded but brought nothing. Text without one usable line raises
    // no warning and simply adds no rows.
    if (body.isEmpty()) {
        LauncherPrompts::warning(this, "MP Server", "No data received!");
        logError() << "HTTP Request: no data";
        return;
    }
    for (const ServerListRow& row : parseServerList(body)) {
        auto* item = new QTreeWidgetItem(ui_->server_list_, QStringList{row.name, row.scenery, row.players,
                                                                        row.taskDistance, row.host, row.port,
                                                                        row.network});
        // Storing the id makes the data valid even if the text is empty, so isValid() tells web
        // rows from local ones and says nothing about the id itself.
        item->setData(0, Qt::UserRole, row.id);
    }
}

QTreeWidgetItem* MultiplayerWidget::selectedRow() const
{
    for (QTreeWidgetItem* item : ui_->server_list_->selectedItems())
        if (!item->parent())
            return item;
    return nullptr;
}

void MultiplayerWidget::selectionChanged()
{
    QTreeWidgetItem* row = selectedRow();
    // Losing the selection leaves the fields alone, so a typed or copied address survives a
    // refresh of the list.
    if (!row)
        return;
    // Setting the two fields also triggers updateConnectButton() through their textChanged
    // signals.
    ui_->hostname_->setText(row->text(4));
    ui_->port_->setText(row->text(5));
    ui_->info_page_->setEnabled(row->data(0, Qt::UserRole).isValid());
}

void MultiplayerWidget::selectClientPage()
{
    ui_->mp_stack_->setCurrentWidget(ui_->mp_client_page_);
    ui_->mp_client_button_->setChecked(true);
    ui_->mp_server_button_->setChecked(false);
    // Returning to this page scans again, so the switch takes at least the length of the scan.
    refreshServerList();
}

void MultiplayerWidget::selectServerPage()
{
    ui_->mp_stack_->setCurrentWidget(ui_->mp_server_page_);
    ui_->mp_client_button_->setChecked(false);
    ui_->mp_server_button_->setChecked(true);
}

void MultiplayerWidget::updateConnectButton()
{
    // Only emptiness is tested: a port that is not a number still enables the button, and port()
    // then returns 0.
    ui_->connect_button_->setEnabled(!ui_->hostname_->text().isEmpty() && !ui_->port_->text().isEmpty());
}

void MultiplayerWidget::infoPage()
{
    QTreeWidgetItem* row = selectedRow();
    // Tested again although the button is disabled for local rows: a refresh can empty the list
    // while the button is still enabled from an earlier selection.
    if (!row || !row->data(0, Qt::UserRole).isValid())
        return;
    // The id comes from the web service: encoded, it cannot change the path or add a query.
    const QString id = QString::fromLatin1(QUrl::toPercentEncoding(row->data(0, Qt::UserRole).toString()));
    // An id of "a/b?c" arrives here as "a%2Fb%3Fc" and stays a single path segment.
    const QUrl url(webAddress("/a/multiplayer/serverInfo/" + id), QUrl::TolerantMode);
    if (!LauncherPrompts::openUrl(url))
        LauncherPrompts::critical(this, "Error", "Unable to display a web browser!");
}

// One button serves both directions, and the main window decides which applies. The name is
// therefore demanded when disconnecting too, and it is saved before the main window is called.
void MultiplayerWidget::verifyConnect()
{
    if (ui_->player_name_->text().isEmpty()) {
        LauncherPrompts::warning(this, "Missing info", "You must select a Pilot name (Nickname)");
        return;
    }
    saveNickname();
    if (mainWindow_)
        mainWindow_->connectDisconnectMP();
}

// Makes an asynchronous request look like a plain call. The result holds the body on success and
// an error text on failure, so the return value must be checked before the text is used. Because
// events run during the wait, timers and clicks can reach the page before this returns.
bool httpGet(const QString& url, QString& result)
{
    const QUrl address(url);
    // An address without a host (the web service not set yet) fails as it would, but
    // without running other events: the page makes such a request while it is built.
    if (!address.isValid() || address.host().isEmpty()) {
        result = QString("Host %1 not found").arg(address.host());
        return false;
    }
    // Declared before the reply so that it is destroyed after it. The manager is the reply's
    // parent and would otherwise delete it first, leaving the unique_ptr to delete it again.
    QNetworkAccessManager manager;
    QNetworkRequest request{address};
    // A silent server would otherwise hold the page for ever.
    request.setTransferTimeout(10000);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    // Other events run meanwhile. Not a QEventLoop: one left over from a quit would
    // return at once, before the reply; the transfer time-out bounds the wait.
    while (!reply->isFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Qt reports HTTP error statuses such as 404 here too, so the body of an error page is not
    // returned as a result.
    if (reply->error() != QNetworkReply::NoError) {
        result = reply->errorString();
        return false;
    }
    result = QString::fromUtf8(reply->readAll());
    return true;
}
