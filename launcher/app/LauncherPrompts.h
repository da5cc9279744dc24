// Every message box, file dialog, modal dialog run and URL open of the launcher goes
// through here, so that a test can answer them instead of a person. Without a handler
// they are the plain Qt calls.
#pragma once

#include <QColor>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <memory>

class QDialog;
class QUrl;
class QWidget;

struct LauncherPrompt
{
    enum Kind { Information, Warning, Critical, Question, OpenFile, SaveFile, Directory, OpenFiles };
    Kind kind = Information;
    QWidget* parent = nullptr;
    QString title;  // box title or dialog caption
    QString text;   // box text; for file dialogs the folder
    QString filter; // file dialogs only
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton; // questions only
};

class LauncherPromptHandler
{
public:
    virtual ~LauncherPromptHandler() = default;
    // The button pressed for a box; ignored for file dialogs.
    virtual QMessageBox::StandardButton answer(const LauncherPrompt& prompt) = 0;
    // The name chosen in a file or folder dialog; "" cancels.
    virtual QString fileName(const LauncherPrompt& prompt) { return QString(); }
    // The names chosen in a dialog that takes several files; by default the one name.
    virtual QStringList fileNames(const LauncherPrompt& prompt)
    {
        const QString name = fileName(prompt);
        return name.isEmpty() ? QStringList() : QStringList{name};
    }
    // Runs a modal dialog in place of exec(); the dialog's result code.
    virtual int run(QDialog& dialog) = 0;
    virtual void openUrl(const QUrl& url) {}
    // The colour chosen in the colour dialog; an invalid colour cancels.
    virtual QColor color(const QColor& initial, QWidget* parent) { return QColor(); }
};

namespace LauncherPrompts {
// Installs a handler (null restores the Qt calls); returns the one it replaces.
LauncherPromptHandler* setHandler(LauncherPromptHandler* handler);

// The box the calls below open when no handler is installed: the launcher's dark look
// over any page, the escape button No for questions.
std::unique_ptr<QMessageBox> messageBox(LauncherPrompt::Kind kind, QWidget* parent, const QString& title,
                                        const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
QMessageBox::StandardButton information(QWidget* parent, const QString& title, const QString& text);
QMessageBox::StandardButton warning(QWidget* parent, const QString& title, const QString& text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok);
QMessageBox::StandardButton critical(QWidget* parent, const QString& title, const QString& text);
// Yes and No; No is also the escape button.
QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                     QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
// A folder chooser (folders only); "" when cancelled.
QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& folder);
QString getOpenFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
QString getSaveFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
int exec(QDialog& dialog);
// False when no browser or viewer could be opened.
bool openUrl(const QUrl& url);
// QColorDialog::getColor with no title and no options.
QColor getColor(const QColor& initial, QWidget* parent);
} // namespace LauncherPrompts
