#include "launcher/analysis/LogBook.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "launcher/app/LauncherGlobals.h"
#include "launcher/app/LauncherPrompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

const char* const pageStyle =
    "QWidget#LogBook { background-color: #333; }"
    "QWidget { color: white; font-family: \"Roboto\"; font-weight: 500; font-size: 12px; }"
    "QGroupBox { background-color: black; border-radius: 10px; }"
    "QLabel#pilot_name_label_ { font-family: \"Liberation Sans Narrow\"; font-size: 20px; }"
    "QLineEdit#pilot_name_ { font-size: 20px; background-color: #333; }"
    "QTreeWidget { color: #cccccc; background-color: #333333; font-size: 12px; }"
    "QTreeWidget::item:selected { background-color: #0078bd; }"
    "QHeaderView::section { font-family: \"Liberation Sans Narrow\"; font-size: 12px; color: #cccccc;"
    " background-color: black; }"
    "QPushButton { color: #cccccc; background-color: #333; border-radius: 4px; padding: 4px; }"
    "QPushButton:disabled { color: #666666; }"
    "QLabel#total_hrs_, QLabel#total_dist_ { background-color: #333; padding: 0px 5px; border-radius: 4px; }";

QString userDir()
{
    return QString::fromStdString(Btk::userDir);
}

} // namespace

LogBook::LogBook(QWidget* parent) : QWidget(parent)
{
    buildForm();
    tree_->clear();
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, &LogBook::itemDoubleClicked);
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, &LogBook::selectionChanged);
    connect(analyzeButton_, &QPushButton::clicked, this, &LogBook::analyzeSelected);
    // The tree has the focus when a row is selected; its keys come here first.
    tree_->installEventFilter(this);
}

LogBook::~LogBook() = default;

void LogBook::buildForm()
{
    setObjectName("LogBook");
    setWindowTitle("Form");
    resize(692, 448);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(pageStyle);
    auto* layout = new QVBoxLayout(this);

    auto* nameBox = new QGroupBox(this);
    nameBox->setObjectName("groupBox");
    auto* nameRow = new QHBoxLayout(nameBox);
    auto* nameLabel = new QLabel(tr("Pilot Name"), nameBox);
    nameLabel->setObjectName("pilot_name_label_");
    pilotName_ = new QLineEdit(nameBox);
    pilotName_->setObjectName("pilot_name_");
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(pilotName_, 1);
    layout->addWidget(nameBox);

    auto* listBox = new QGroupBox(this);
    listBox->setObjectName("groupBox_3");
    auto* listLayout = new QVBoxLayout(listBox);
    tree_ = new QTreeWidget(listBox);
    tree_->setObjectName("log_book_tab_");
    tree_->setColumnCount(ColumnCount);
    tree_->setHeaderLabels({tr("Date"), tr("Aircraft"), tr("Registration"), tr("Task"), tr("Flight Time"),
                            tr("Engine/Tow Time"), tr("Flown Dist."), tr("Avg. Speed"), tr("IGC File")});
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setRootIsDecorated(false);
    tree_->setItemsExpandable(false);
    tree_->setExpandsOnDoubleClick(false);
    tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tree_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContentsOnFirstShow);
    listLayout->addWidget(tree_);
    analyzeButton_ = new QPushButton(tr("Analyze flight"), listBox);
    analyzeButton_->setObjectName("analyze_flight_button_");
    analyzeButton_->setEnabled(false);
    auto* buttonRow = new QHBoxLayout();
    buttonRow->addWidget(analyzeButton_);
    buttonRow->addStretch(1);
    listLayout->addLayout(buttonRow);
    layout->addWidget(listBox, 1);

    auto* totalsBox = new QGroupBox(this);
    totalsBox->setObjectName("groupBox_2");
    auto* totals = new QHBoxLayout(totalsBox);
    auto* hoursLabel = new QLabel(tr("Total flight hours"), totalsBox);
    hoursLabel->setObjectName("label_2");
    totalHours_ = new QLabel("00:00", totalsBox);
    totalHours_->setObjectName("total_hrs_");
    auto* distLabel = new QLabel(tr("Total X-country distance"), totalsBox);
    distLabel->setObjectName("label_3");
    totalDistance_ = new QLabel("0km", totalsBox);
    totalDistance_->setObjectName("total_dist_");
    totals->addWidget(hoursLabel);
    totals->addWidget(totalHours_);
    totals->addStretch(1);
    totals->addWidget(distLabel);
    totals->addWidget(totalDistance_);
    layout->addWidget(totalsBox);
}

QString LogBook::filePath() const
{
    return userDir() + "/logbook.dat";
}

QString LogBook::pilotName() const
{
    return pilotName_->text();
}

void LogBook::setPilotName(const QString& name)
{
    pilotName_->setText(name);
}

void LogBook::fitColumns()
{
    for (int c = 0; c < ColumnCount; ++c)
        tree_->resizeColumnToContents(c);
}

int LogBook::rowCount() const
{
    return tree_->topLevelItemCount();
}

QStringList LogBook::row(int index) const
{
    QStringList texts;
    if (QTreeWidgetItem* item = tree_->topLevelItem(index))
        for (int c = 0; c < ColumnCount; ++c)
            texts << item->text(c);
    return texts;
}

void LogBook::appendRow(const QStringList& texts)
{
    auto* item = new QTreeWidgetItem(tree_);
    for (int c = 0; c < ColumnCount && c < texts.size(); ++c)
        item->setText(c, c == IgcFile ? texts[c].trimmed() : texts[c]);
}

void LogBook::addEntry(const QString& date, const QString& aircraft, const QString& registration,
                       const QString& task, const QString& flightTime, const QString& engineTime,
                       const QString& distance, const QString& speed, const QString& igcFile)
{
    appendRow({date, aircraft, registration, task, flightTime, engineTime, distance, speed, igcFile});
    updateTotals();
    fitColumns();
}

void LogBook::removeLastEntry()
{
    const int last = tree_->topLevelItemCount() - 1;
    if (last < 0)
        return;
    delete tree_->takeTopLevelItem(last);
    updateTotals();
}

QString LogBook::hoursMinutes(double seconds)
{
    const int h = static_cast<int>(seconds / 3600);
    const int m = static_cast<int>((seconds - h * 3600) / 60);
    char text[32];
    snprintf(text, sizeof text, "%d:%02d", h, m);
    return QString::fromLatin1(text);
}

QStringList LogBook::flightTexts(const LogbookFlight& f)
{
    constexpr double crossCountry = 20000.0; // m
    QString task = "-", distance = "-", speed = "-";
    const QString flightTime = f.flightTime > 0 ? hoursMinutes(f.flightTime) : QString("0:00");
    const QString engineTime = f.engineTime > 0 ? hoursMinutes(f.engineTime) : QString("0:00");
    if (!f.airfield.isEmpty())
        task = f.airfield + " local";
    if (f.hasTask && f.taskDistance > crossCountry) {
        distance = QString::asprintf("%.1f km", f.taskDistance / 1000);
        speed = QString::asprintf("%.1f km/h", f.taskSpeed);
        task = f.taskName;
    }
    return {task, flightTime, engineTime, distance, speed};
}

namespace {

// A text as one field of a line: "\\", "\;", "\n", "\r" and "\0" for the characters that
// would split the line, end it or end the text as it is read back; a white-space
// character at either end is escaped too, so a trimming reader keeps it.
QString escapeText(const QString& text, bool edges)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '\\' || c == ';')
            out += QString(QChar('\\')) + c;
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == QChar(0))
            out += "\\0";
        else if (edges && c.isSpace() && (i == 0 || i + 1 == text.size()))
            out += QString(QChar('\\')) + c;
        else
            out += c;
    }
    return out;
}

QChar unescaped(QChar c)
{
    if (c == 'n')
        return '\n';
    if (c == 'r')
        return '\r';
    if (c == '0')
        return QChar(0);
    return c;
}

// The pilot's name line: escapes undone, white space the writer did not escape cut.
QString unescapeName(const QString& text)
{
    QString out;
    int kept = 0; // characters that no trimming may take
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            out += unescaped(text[++i]);
            kept = out.size();
        } else {
            out += text[i];
            if (!text[i].isSpace())
                kept = out.size();
        }
    }
    return out.left(kept);
}

} // namespace

QString LogBook::formatRow(const QStringList& texts)
{
    QStringList fields;
    for (const QString& text : texts)
        fields << escapeText(text, false);
    return fields.join(';');
}

QStringList LogBook::splitRow(const QString& line)
{
    QStringList fields;
    QString field;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == '\\' && i + 1 < line.size()) {
            field += unescaped(line[++i]);
        } else if (c == ';') {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

bool LogBook::load()
{
    const QString path = filePath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        logError() << "error: Couldn't load log book file \"" << path << "\"!";
        return false;
    }
    static const QRegularExpression comment("^\\s*#");
    // Only a line whose key is "name": a row that merely holds "name =" stays a row.
    static const QRegularExpression nameLine("^\\s*name\\s*=\\s*(.*)$");
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        // A row first: its first text may begin with "#" or "name =".
        const QStringList fields = splitRow(line);
        if (fields.size() == ColumnCount) {
            appendRow(fields);
            continue;
        }
        if (line.trimmed().isEmpty() || comment.match(line).hasMatch())
            continue;
        const QRegularExpressionMatch name = nameLine.match(line);
        if (name.hasMatch()) {
            pilotName_->setText(unescapeName(name.captured(1)));
            continue;
        }
        logError() << "warning: Illegal line in log book: " << line;
    }
    // Once: per row these would cost the square of the rows.
    updateTotals();
    fitColumns();
    return true;
}

bool LogBook::save()
{
    logDebug() << "Save logbook";
    QString text = QString("# Ventora Log Book. (") + LauncherVersion::text + ")\n";
    text += "# This file is autogenerated, do not edit!\n\n";
    text += "name = " + escapeText(pilotName_->text(), true) + "\n";
    for (int r = 0; r < rowCount(); ++r)
        text += formatRow(row(r)) + "\n";
    if (!Btk::writeFileAtomic(filePath().toStdString(), text.toUtf8().toStdString())) {
        logError() << "error: couldn't open log book for writng!";
        return false;
    }
    return true;
}

void LogBook::updateTotals()
{
    static const QRegularExpression hoursMinutesPattern("(\\d+):(\\d+)");
    static const QRegularExpression kilometres("(.+) km");
    int minutes = 0;
    double km = 0;
    for (int r = 0; r < rowCount(); ++r) {
        const QTreeWidgetItem* item = tree_->topLevelItem(r);
        const QRegularExpressionMatch time = hoursMinutesPattern.match(item->text(FlightTime));
        if (time.hasMatch())
            minutes += time.captured(1).toInt() * 60 + time.captured(2).toInt();
        const QRegularExpressionMatch distance = kilometres.match(item->text(Distance));
        if (distance.hasMatch())
            km += distance.captured(1).toDouble(); // 0 when not a number
    }
    char hours[32], dist[64];
    snprintf(hours, sizeof hours, "%d:%02d", minutes / 60, minutes % 60);
    snprintf(dist, sizeof dist, "%.1f km", km);
    totalHours_->setText(QString::fromLatin1(hours));
    totalDistance_->setText(QString::fromLatin1(dist));
}

int LogBook::selectedRow() const
{
    for (int r = 0; r < rowCount(); ++r)
        if (tree_->topLevelItem(r)->isSelected())
            return r;
    return -1;
}

void LogBook::selectionChanged()
{
    analyzeButton_->setEnabled(selectedRow() >= 0);
}

bool LogBook::deleteKey(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Delete && event->key() != Qt::Key_Backspace)
        return false;
    const int r = selectedRow();
    if (r < 0)
        return true;
    const QMessageBox::StandardButton answer =
        LauncherPrompts::question(this, tr("Really delete log entry?"),
                                  tr("Are you sure you want to delete this log entry?"), QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return true;
    delete tree_->takeTopLevelItem(r);
    tree_->clearSelection();
    updateTotals();
    save();
    return true;
}

void LogBook::keyPressEvent(QKeyEvent* event)
{
    if (!deleteKey(event))
        QWidget::keyPressEvent(event);
}

bool LogBook::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tree_ && event->type() == QEvent::KeyPress)
        return deleteKey(static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

void LogBook::analyzeRow(QTreeWidgetItem* item, bool wholePath)
{
    const QString name = item->text(IgcFile);
    const QString path = userDir() + "/IGC/" + name;
    if (QFileInfo::exists(path)) {
        emit analyzeIGC(path);
        return;
    }
    LauncherPrompts::warning(this, tr("error"),
                             tr("Couldn't find IGC file <tt>") + (wholePath ? path : name) + tr("</tt>\n"));
}

void LogBook::analyzeFlight(int row)
{
    if (QTreeWidgetItem* item = tree_->topLevelItem(row))
        analyzeRow(item, false);
}

void LogBook::analyzeSelected()
{
    const int r = selectedRow();
    if (r >= 0)
        analyzeFlight(r);
}

void LogBook::itemDoubleClicked(QTreeWidgetItem* item, int)
{
    if (item)
        analyzeRow(item, true);
}

QString LogBook::nextCopyName(const QString& igcFolder, const QDate& day)
{
    const QString date = day.toString("yyyyMMdd");
    static const QRegularExpression numbered("VT\\d{8}_(\\d+).igc$");
    int highest = 0;
    const QStringList names = QDir(igcFolder).entryList({"VT" + date + "_*.igc"}, QDir::Files);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = numbered.match(name);
        if (match.hasMatch())
            highest = std::max(highest, match.captured(1).toInt());
    }
    char text[64];
    snprintf(text, sizeof text, "VT%s_%04d.igc", date.toLatin1().constData(), highest + 1);
    return QString::fromLatin1(text);
}
