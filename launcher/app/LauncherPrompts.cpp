/*
 * Sends the launcher's dialogs through one switch: with a handler installed, a request goes to it,
 * otherwise to Qt's own dialog. Message boxes pass through ask and single-path choosers through
 * chooseFile, which pack their arguments into a LauncherPrompt for the handler. The remaining
 * functions test the same installed pointer themselves, so setHandler affects every later request.
 */
#include "launcher/app/LauncherPrompts.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QUrl>

namespace {
// Null means Qt's own dialogs. The handler is not owned or deleted here, so it must stay alive
// until it is replaced.
LauncherPromptHandler* installed = nullptr;

// The launcher's dark look, whatever page the box opens over.
const char* const boxStyle = "QMessageBox { background-color: #333; }\n"
                             "QMessageBox QLabel { color: white; }\n"
                             "QMessageBox QPushButton { color: white; background-color: #555; border: 1px solid #777; "
                             "padding: 4px 14px; min-width: 60px; }\n"
                             "QMessageBox QPushButton:default { border-color: #0078bd; }\n"
                             "QMessageBox QPushButton:pressed { background-color: #0078bd; }\n";

QMessageBox::StandardButton ask(LauncherPrompt::Kind kind, QWidget* parent, const QString& title,
                                const QString& text, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    if (installed) {
        LauncherPrompt prompt;
        prompt.kind = kind;
        prompt.parent = parent;
        prompt.title = title;
        prompt.text = text;
        prompt.buttons = buttons;
        prompt.defaultButton = defaultButton;
        // No QMessageBox is built on this path; the handler's return value stands for the pressed
        // button.
        return installed->answer(prompt);
    }
    std::unique_ptr<QMessageBox> box = LauncherPrompts::messageBox(kind, parent, title, text, buttons, defaultButton);
    // exec blocks until the box is closed and returns the pressed standard button as an int, hence
    // the cast.
    return QMessageBox::StandardButton(box->exec());
}

} // namespace

// Builds the box without showing it and ignores the handler. The caller owns it even when it has a
// parent: deleting it first detaches it from the parent.
std::unique_ptr<QMessageBox> LauncherPrompts::messageBox(LauncherPrompt::Kind kind, QWidget* parent,
                                                         const QString& title, const QString& text,
                                                         QMessageBox::StandardButtons buttons,
                                                         QMessageBox::StandardButton defaultButton)
{
    // Kinds other than the three named here get the question icon.
    const QMessageBox::Icon icon = kind == LauncherPrompt::Information ? QMessageBox::Information
                                   : kind == LauncherPrompt::Warning   ? QMessageBox::Warning
                                   : kind == LauncherPrompt::Critical  ? QMessageBox::Critical
                                                                       : QMessageBox::Question;
    auto box = std::make_unique<QMessageBox>(icon, title, text, buttons, parent);
    // NoButton leaves the choice of the default button to Qt.
    if (defaultButton != QMessageBox::NoButton)
        box->setDefaultButton(defaultButton);
    // Escape or closing the window counts as No, even where Yes is the default button.
    if (kind == LauncherPrompt::Question)
        box->setEscapeButton(QMessageBox::No);
    // The pages' white text would otherwise reach a box of the system's light colours.
    box->setStyleSheet(boxStyle);
    return box;
}

namespace {

QString chooseFile(LauncherPrompt::Kind kind, QWidget* parent, const QString& caption, const QString& folder,
                   const QString& filter)
{
    if (installed) {
        LauncherPrompt prompt;
        prompt.kind = kind;
        prompt.parent = parent;
        prompt.title = caption;
        // The starting folder travels in the text field, so a handler must read it there for the
        // file kinds.
        prompt.text = folder;
        prompt.filter = filter;
        return installed->fileName(prompt);
    }
    // A folder chooser takes no name filter, so filter goes unused here. All three Qt calls return
    // an empty string when the user cancels.
    if (kind == LauncherPrompt::Directory)
        return QFileDialog::getExistingDirectory(parent, caption, folder, QFileDialog::ShowDirsOnly);
    return kind == LauncherPrompt::OpenFile ? QFileDialog::getOpenFileName(parent, caption, folder, filter)
                                            : QFileDialog::getSaveFileName(parent, caption, folder, filter);
}
} // namespace

namespace LauncherPrompts {

// Returns the handler it replaces, so a caller can put that one back afterwards; null returns to
// Qt's dialogs.
LauncherPromptHandler* setHandler(LauncherPromptHandler* handler)
{
    LauncherPromptHandler* previous = installed;
    installed = handler;
    return previous;
}

QMessageBox::StandardButton information(QWidget* parent, const QString& title, const QString& text)
{
    return ask(LauncherPrompt::Information, parent, title, text, QMessageBox::Ok);
}

// The caller picks the buttons, so the result must be compared with those it passed.
QMessageBox::StandardButton warning(QWidget* parent, const QString& title, const QString& text,
                                    QMessageBox::StandardButtons buttons)
{
    return ask(LauncherPrompt::Warning, parent, title, text, buttons);
}

QMessageBox::StandardButton critical(QWidget* parent, const QString& title, const QString& text)
{
    return ask(LauncherPrompt::Critical, parent, title, text, QMessageBox::Ok);
}

QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                     QMessageBox::StandardButton defaultButton)
{
    return ask(LauncherPrompt::Question, parent, title, text, QMessageBox::Yes | QMessageBox::No, defaultButton);
}

QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& folder)
{
    return chooseFile(LauncherPrompt::Directory, parent, caption, folder, QString());
}

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return chooseFile(LauncherPrompt::OpenFile, parent, caption, folder, filter);
}

// Several paths do not fit chooseFile's single string, so this one fills the prompt itself and
// calls fileNames.
QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    if (installed) {
        LauncherPrompt prompt;
        prompt.kind = LauncherPrompt::OpenFiles;
        prompt.parent = parent;
        prompt.title = caption;
        prompt.text = folder;
        prompt.filter = filter;
        return installed->fileNames(prompt);
    }
    return QFileDialog::getOpenFileNames(parent, caption, folder, filter);
}

QString getSaveFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return chooseFile(LauncherPrompt::SaveFile, parent, caption, folder, filter);
}

// The dialog stays the caller's, which can still read its fields after either path returns.
int exec(QDialog& dialog)
{
    return installed ? installed->run(dialog) : dialog.exec();
}

bool openUrl(const QUrl& url)
{
    if (!installed)
        return QDesktopServices::openUrl(url);
    // The handler's call gives no result to pass on, so with one installed the answer is true;
    // without one it is Qt's report of whether the URL was opened.
    installed->openUrl(url);
    return true;
}

QColor getColor(const QColor& initial, QWidget* parent)
{
    if (installed)
        return installed->color(initial, parent);
    // Cancelling gives an invalid colour, so callers need to check isValid() before using it.
    return QColorDialog::getColor(initial, parent, QString());
}

} // namespace LauncherPrompts
